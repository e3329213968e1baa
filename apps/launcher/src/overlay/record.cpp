#include "overlay/record.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "zr_mc/paths.hpp"

namespace zorvanta_launcher_lib::overlay {

namespace fs = std::filesystem;

namespace {

fs::path overlay_record_path(const fs::path& game_folder) { return game_folder / ".zorvanta" / "overlay-mod.json"; }

bool plain_jar_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

std::vector<std::string> parse_overlay_record(std::string_view text) {
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> out;
    if (!doc.is_object()) return out;
    const auto jars = doc.find("jars");
    if (jars == doc.end() || !jars->is_array()) return out;
    for (const auto& name : *jars)
        if (name.is_string() && plain_jar_name(name.get<std::string>())) out.push_back(name.get<std::string>());
    return out;
}

std::vector<std::string> recorded_jars(const fs::path& game_folder) {
    std::ifstream in(overlay_record_path(game_folder), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parse_overlay_record(text.str());
}

std::expected<void, zr_mc::Error> write_overlay_record(const fs::path& game_folder, const std::vector<std::string>& jars) {
    const nlohmann::json doc = {{"jars", jars}};
    return zr_mc::paths::write_file_atomic(overlay_record_path(game_folder), doc.dump());
}

}  // namespace zorvanta_launcher_lib::overlay
