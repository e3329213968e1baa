#include "commands/launch/installed_marker.hpp"

#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/paths.hpp"

namespace zorvanta_launcher_lib::commands::launch {
namespace fs = std::filesystem;

std::optional<InstalledMarker> parse_installed_marker(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::nullopt;
    auto source = zr_json::RecordSource::open(*document, "struct InstalledMarker", 4);
    if (!source) return std::nullopt;
    InstalledMarker marker;
    auto version_id = source->find("versionId", 0);
    auto mc_version = source->find("mcVersion", 1);
    auto loader = source->find("loader", 2);
    if (!version_id || !mc_version || !loader) return std::nullopt;
    auto id = zr_json::read_string(*version_id);
    auto mc = zr_json::read_string(*mc_version);
    auto kind = zr_mc::loaders::read_loader_kind(*loader);
    if (!id || !mc || !kind || !loader->is_string()) return std::nullopt;
    marker.version_id = std::move(*id);
    marker.mc_version = std::move(*mc);
    marker.loader = *kind;
    if (auto version = source->find("loaderVersion", 3); version && !version->is_null()) {
        auto text_value = zr_json::read_string(*version);
        if (!text_value) return std::nullopt;
        marker.loader_version = std::move(*text_value);
    }
    return marker;
}

std::optional<InstalledMarker> read_installed_marker(const fs::path& instance_folder) {
    std::ifstream in(instance_folder / ".launcher" / "installed.json", std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return parse_installed_marker(text);
}

std::expected<void, zr_mc::Error> write_installed_marker(const fs::path& instance_folder, const InstalledMarker& marker) {
    zr_json::Writer out(zr_json::Layout::Pretty);
    out.begin_object();
    out.key("versionId"), out.string(marker.version_id);
    out.key("mcVersion"), out.string(marker.mc_version);
    out.key("loader"), out.string(zr_mc::loaders::to_word(marker.loader));
    out.key("loaderVersion");
    marker.loader_version ? out.string(*marker.loader_version) : out.null();
    out.end_object();
    // Written whole through a temporary file: a marker cut short by a crash would otherwise
    // read as "needs install" only by luck of where it was cut.
    return zr_mc::paths::write_file_atomic(instance_folder / ".launcher" / "installed.json", out.text());
}

bool marker_matches(const InstalledMarker& marker, const zr_mc::instance::Instance& instance) {
    return marker.mc_version == instance.mc_version && marker.loader == instance.loader.kind &&
           marker.loader_version == instance.loader.version;
}

}  // namespace zorvanta_launcher_lib::commands::launch
