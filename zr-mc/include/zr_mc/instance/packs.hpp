// Text edits of the files the game and the shader mod keep their pack choices in:
// options.txt's resource pack list and iris.properties' shader pack.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"

namespace zr_mc::instance::packs {

struct ResourcePackEdit {
    enum class Kind : std::uint8_t { Unchanged, UnreadableList, Rewritten };
    Kind kind = Kind::Unchanged;
    std::string text;  // Rewritten
};

ResourcePackEdit enable_resource_packs(std::string_view options_text, const std::vector<std::string>& pack_files);
ResourcePackEdit remove_resource_packs(std::string_view options_text, const std::vector<std::string>& pack_files);
// Appends the strings as a compact JSON array.
void write_json_string_list(const std::vector<std::string>& list, std::string& out);

// A property line as the edits read it (valid UTF-8 only): key and value, trimmed.
std::optional<std::pair<std::string, std::string>> parse_property_line(std::string_view line);

// New text, or none when the file already says so.
std::string write_shader_choice(std::optional<std::string_view> text, std::string_view pack, bool enabled);
std::optional<std::string> choose_shader_pack_if_unset(std::optional<std::string_view> text, std::string_view pack);
std::optional<std::string> choose_shader_pack(std::optional<std::string_view> text, std::string_view pack, bool enabled);

}  // namespace zr_mc::instance::packs

namespace zr_mc::instance::shaders {

struct ShaderSettings {
    std::optional<std::string> pack;
    bool enabled = true;
    bool operator==(const ShaderSettings&) const = default;
};

struct ShaderState {
    std::string pack;
    bool enabled = true;
    bool operator==(const ShaderState&) const = default;
};

// Every byte one character, so any line reads.
std::optional<std::pair<std::string, std::string>> parse_property_line_latin1(std::string_view line);
ShaderSettings read_shader_files(std::optional<std::string_view> text);
std::expected<std::optional<std::string>, Error> read_iris_properties(const std::filesystem::path& game_dir);
std::optional<std::string> set_enable_shaders(std::optional<std::string_view> text, bool enabled);

// Whether the instance's mods folder holds the shader mod; the mod scan answers it.
using ShaderModPresent = std::function<bool(const std::filesystem::path& mods_dir)>;
// A jar whose description declares the mod "iris" or provides it. Blocking.
bool iris_in_mods_folder(const std::filesystem::path& mods_dir);
boost::asio::awaitable<std::expected<std::optional<ShaderState>, Error>> load_shader_state(
    std::filesystem::path game_dir, ShaderModPresent shader_mod_present = iris_in_mods_folder);

}  // namespace zr_mc::instance::shaders
