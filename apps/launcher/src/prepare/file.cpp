#include "prepare/prepare.hpp"

#include "zr_json/strict.hpp"
#include "zr_mc/paths.hpp"

namespace zorvanta_launcher_lib::prepare {

std::expected<void, std::string> write_prepare_file(const std::filesystem::path& folder, const PrepareSettings& settings) {
    std::string text = "{\n  \"enabled\": ";
    text += settings.enabled ? "true" : "false";
    text += ",\n  \"instanceId\": ";
    if (settings.instance_id) zr_json::append_quoted(text, *settings.instance_id);
    else text += "null";
    text += "\n}\n";
    auto written = zr_mc::paths::write_file_atomic(folder / "prepare.json", text);
    if (!written) return std::unexpected(zr_mc::to_string(written.error()));
    return std::expected<void, std::string>{};
}

}  // namespace zorvanta_launcher_lib::prepare
