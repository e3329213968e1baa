// Small pieces of the setup step: the installation id, the background preparation switch
// and what a fresh update restart note brings back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zorvanta_launcher_lib.commands.updates.hpp"
#include "zr_data/restart.hpp"

namespace zorvanta_launcher_lib {

// The installation's id from `install-id`, or a new version-4 UUID written there.
std::string install_id(const std::filesystem::path& data_dir);

namespace prepare {
struct PrepareSettings {
    bool enabled = true;
    std::optional<std::string> instance_id;
    bool operator==(const PrepareSettings&) const = default;
};
// `prepare.json`: {"enabled": bool (required), "instanceId": text or null}; unknown keys
// are skipped, a repeated key or any other fault is an error.
std::expected<PrepareSettings, std::string> parse_prepare(std::string_view text);
// The file's settings; a missing, unreadable or damaged file gives the defaults.
PrepareSettings read_prepare(const std::filesystem::path& path);
}  // namespace prepare

namespace commands::updates {
// RestartInfo, what the page learns after an update restart, is a page type declared by the
// command schema.

struct RestartPlan {
    bool show_window = false;
    std::optional<RestartInfo> info;
    std::vector<std::string> diz_accounts;
};

// Judges a note read at start: fresh notes bring back the window, the route and the DIZ
// accounts; notes of the running version bring their release notes.
RestartPlan plan_restart(const zr_data::restart::RestartNote& note, std::int64_t now_ms, std::string_view running_version);

// The values kept for `update_restart_info`.
void keep_restart_info(std::optional<RestartInfo> info);
std::optional<RestartInfo> restart_info();
}  // namespace commands::updates

}  // namespace zorvanta_launcher_lib
