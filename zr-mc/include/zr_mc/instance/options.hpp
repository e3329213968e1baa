// Graphics presets in an instance's options.txt, and the line reader every options.txt
// edit uses: files are edited line by line, keeping unrelated lines and each line's own
// ending byte for byte.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"
#include "zr_api/types/zr_mc.instance.options.hpp"
#include "zr_mc/instance.hpp"

namespace zr_mc::instance::options {

struct Line {
    std::string_view content;     // without the LF and one CR before it
    std::string_view terminator;  // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> split_options_lines(std::string_view text);

// The key of a setting line (content before the first colon), when it is a usable key.
std::optional<std::string_view> setting_key(std::string_view content);

// GraphicsPreset, GraphicsState and GraphicsSwitch are page types: declared with the schema.
std::optional<GraphicsPreset> preset_from_word(std::string_view word);

inline constexpr VersionFloor presets_floor{13, 38, 7, 2};
inline constexpr VersionFloor quoted_text_floor{22, 11, 19, 0};

std::string apply_preset_to_options(std::string_view text, std::string_view version, GraphicsPreset preset);
std::optional<GraphicsPreset> matching_preset(std::string_view text, std::string_view version);
std::string undo_graphics_switch(std::string_view backup, std::string_view current, std::string_view version);

namespace asio = boost::asio;

asio::awaitable<GraphicsState> read_graphics_state(std::filesystem::path game_dir, std::string version);
asio::awaitable<std::expected<GraphicsState, Error>> switch_graphics_preset(std::filesystem::path game_dir, std::string version,
                                                                           GraphicsPreset preset);

std::optional<std::filesystem::path> picked_preset_path(const std::filesystem::path& game_dir);
asio::awaitable<std::optional<GraphicsPreset>> read_picked_preset(std::filesystem::path game_dir);
asio::awaitable<void> clear_picked_preset(std::filesystem::path game_dir);

// At least 5 usable processors and more than 8.5 GiB of memory.
bool is_capable_computer();
bool is_capable_computer(std::uint64_t processors, std::uint64_t memory_mib);

// The blocking forms, for callers already on the blocking pool.
GraphicsState read_graphics_state_blocking(const std::filesystem::path& game_dir, std::string_view version);
std::expected<GraphicsState, Error> switch_graphics_preset_blocking(const std::filesystem::path& game_dir,
                                                                    std::string_view version, GraphicsPreset preset);

}  // namespace zr_mc::instance::options
