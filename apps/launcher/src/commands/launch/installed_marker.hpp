// What was last installed for an instance: kept in <instance>/.launcher/installed.json and
// compared with the instance to tell whether it is ready to start.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "zr_mc/error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::commands::launch {

struct InstalledMarker {
    std::string version_id;
    std::string mc_version;
    zr_mc::loaders::LoaderKind loader = zr_mc::loaders::LoaderKind::Vanilla;
    std::optional<std::string> loader_version;
    bool operator==(const InstalledMarker&) const = default;
};

// None when the file is missing, unreadable or not a marker; nothing is logged.
std::optional<InstalledMarker> read_installed_marker(const std::filesystem::path& instance_folder);
std::optional<InstalledMarker> parse_installed_marker(std::string_view text);
std::expected<void, zr_mc::Error> write_installed_marker(const std::filesystem::path& instance_folder, const InstalledMarker& marker);

// The marker matches when game version, loader and loader version are the instance's.
bool marker_matches(const InstalledMarker& marker, const zr_mc::instance::Instance& instance);

}  // namespace zorvanta_launcher_lib::commands::launch
