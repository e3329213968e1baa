#include "zr_mc/instance/options.hpp"

#include <sched.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <variant>

#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"
#include "../text.hpp"

namespace zr_mc::instance::options {
namespace fs = std::filesystem;
namespace {

constexpr const char* log_target = "zr_mc::instance::options";

struct Text {
    std::string_view text;
};
using OptionValue = std::variant<std::int32_t, bool, double, Text>;

struct PresetKey {
    std::string_view key;
    std::array<OptionValue, 3> values;  // smooth, balanced, quality
    std::optional<VersionFloor> since;
    std::optional<VersionFloor> until;
    bool compared;
};

constexpr VersionFloor floor_of(std::uint32_t year, std::uint32_t week, std::uint32_t minor, std::uint32_t patch = 0) {
    return {year, week, minor, patch};
}

const std::array<PresetKey, 16>& preset_keys() {
    static const std::array<PresetKey, 16> keys{{
        {"renderDistance", {8, 12, 16}, {}, {}, true},
        {"simulationDistance", {6, 8, 10}, floor_of(21, 38, 18), {}, true},
        {"fancyGraphics", {false, true, true}, {}, floor_of(20, 27, 16), true},
        {"graphicsMode", {0, 1, 1}, floor_of(20, 27, 16), floor_of(25, 41, 21, 11), true},
        {"graphicsPreset", {Text{"custom"}, Text{"custom"}, Text{"custom"}}, floor_of(25, 41, 21, 11), {}, false},
        {"cutoutLeaves", {false, true, true}, floor_of(25, 44, 21, 11), {}, true},
        {"improvedTransparency", {false, false, false}, floor_of(25, 41, 21, 11), {}, true},
        {"weatherRadius", {5, 10, 10}, floor_of(25, 41, 21, 11), {}, true},
        {"particles", {1, 0, 0}, {}, {}, true},
        {"clouds", {false, true, true}, {}, floor_of(14, 25, 8), true},
        {"renderClouds", {Text{"false"}, Text{"fast"}, Text{"true"}}, floor_of(14, 25, 8), {}, true},
        {"cloudRange", {32, 64, 64}, floor_of(25, 17, 21, 6), {}, true},
        {"entityShadows", {false, true, true}, floor_of(15, 31, 8, 1), {}, true},
        {"entityDistanceScaling", {0.75, 1.0, 1.0}, floor_of(20, 17, 16), {}, true},
        {"biomeBlendRadius", {1, 2, 3}, floor_of(18, 15, 13), {}, true},
        {"mipmapLevels", {2, 4, 4}, {}, {}, true},
    }};
    return keys;
}

bool meets_since(const PresetKey& entry, std::string_view version) {
    return !entry.since || mc_version_at_least(version, *entry.since);
}
bool before_until(const PresetKey& entry, std::string_view version) {
    return !entry.until || !mc_version_at_least(version, *entry.until);
}

// The first entry of `key` whose lower bound the version meets.
const PresetKey* entry_for(std::string_view key, std::string_view version) {
    for (const auto& entry : preset_keys())
        if (entry.key == key && meets_since(entry, version)) return &entry;
    return nullptr;
}

std::string format_value(const OptionValue& value, bool quote) {
    if (auto integer = std::get_if<std::int32_t>(&value)) return std::to_string(*integer);
    if (auto boolean = std::get_if<bool>(&value)) return *boolean ? "true" : "false";
    if (auto number = std::get_if<double>(&value)) {
        char buffer[64];
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *number);
        std::string text(buffer, end);
        if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
        return text;
    }
    auto text = std::get<Text>(value).text;
    return quote ? "\"" + std::string(text) + "\"" : std::string(text);
}

// Decodes as UTF-8 with invalid bytes replaced, then trims.
bool value_matches(std::string_view value, const OptionValue& wanted) {
    if (auto boolean = std::get_if<bool>(&wanted)) return value == (*boolean ? "true" : "false");
    if (auto integer = std::get_if<std::int32_t>(&wanted)) {
        auto digits = value;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        auto text = value.front() == '+' ? value.substr(1) : value;
        std::int64_t parsed = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        return error == std::errc() && end == text.data() + text.size() && parsed == *integer;
    }
    if (auto number = std::get_if<double>(&wanted)) {
        double parsed = 0;
        auto text = !value.empty() && value.front() == '+' ? value.substr(1) : value;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::fabs(parsed - *number) <= 1e-6;
    }
    auto text = std::get<Text>(wanted).text;
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        if (!value.empty() && value.back() == '"') value.remove_suffix(1);
    }
    return value == text;
}

std::map<std::string_view, std::string_view> settings_of(std::string_view text) {
    std::map<std::string_view, std::string_view> settings;
    for (const auto& line : split_options_lines(text))
        if (auto key = setting_key(line.content)) settings[*key] = line.content.substr(key->size() + 1);
    return settings;
}

std::optional<GraphicsPreset> read_picked_preset_blocking(const fs::path& game_dir) {
    auto path = picked_preset_path(game_dir);
    if (!path) return std::nullopt;
    auto bytes = text::read_file(*path);
    if (!bytes || !text::valid_utf8(*bytes)) return std::nullopt;
    return preset_from_word(text::trim(*bytes));
}

void clear_picked_preset_blocking(const fs::path& game_dir) {
    auto path = picked_preset_path(game_dir);
    if (!path) return;
    std::error_code error;
    fs::remove(*path, error);
    if (error) ZR_WARN(log_target, "could not remove the picked graphics preset", {"error", error.message()});
}

}  // namespace

std::vector<Line> split_options_lines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        auto lf = text.find('\n');
        if (lf == std::string_view::npos) {
            lines.push_back({text, {}});
            break;
        }
        bool cr = lf > 0 && text[lf - 1] == '\r';
        lines.push_back({text.substr(0, cr ? lf - 1 : lf), text.substr(cr ? lf - 1 : lf, cr ? 2 : 1)});
        text.remove_prefix(lf + 1);
    }
    return lines;
}

std::optional<std::string_view> setting_key(std::string_view content) {
    auto colon = content.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    auto key = content.substr(0, colon);
    if (!text::valid_utf8(key)) return std::nullopt;
    return key;
}

std::optional<GraphicsPreset> preset_from_word(std::string_view word) {
    for (auto preset : {GraphicsPreset::Smooth, GraphicsPreset::Balanced, GraphicsPreset::Quality})
        if (to_word(preset) == word) return preset;
    return std::nullopt;
}

std::string apply_preset_to_options(std::string_view text, std::string_view version, GraphicsPreset preset) {
    if (!mc_version_at_least(version, presets_floor)) return std::string(text);
    bool quote = mc_version_at_least(version, quoted_text_floor);
    auto column = static_cast<std::size_t>(preset);
    std::string out;
    out.reserve(text.size() + 512);
    bool crlf = false;
    std::vector<std::string_view> written;
    for (const auto& line : split_options_lines(text)) {
        if (line.terminator == "\r\n") crlf = true;
        auto key = setting_key(line.content);
        const PresetKey* entry = key ? entry_for(*key, version) : nullptr;
        if (entry) {
            out.append(*key).append(":").append(format_value(entry->values[column], quote)).append(line.terminator);
            written.push_back(entry->key);
        } else {
            out.append(line.content).append(line.terminator);
        }
    }
    std::string_view ending = crlf ? "\r\n" : "\n";
    bool first = true;
    for (const auto& entry : preset_keys()) {
        if (!meets_since(entry, version) || !before_until(entry, version)) continue;
        if (std::find(written.begin(), written.end(), entry.key) != written.end()) continue;
        if (first && !out.empty() && out.back() != '\n') out.append(ending);
        first = false;
        out.append(entry.key).append(":").append(format_value(entry.values[column], quote)).append(ending);
    }
    return out;
}

std::optional<GraphicsPreset> matching_preset(std::string_view text, std::string_view version) {
    if (!mc_version_at_least(version, presets_floor)) return std::nullopt;
    std::map<std::string_view, std::string> values;
    for (const auto& [key, raw] : settings_of(text)) values[key] = std::string(text::trim(text::replace_invalid_utf8(raw)));
    if (values.empty()) return std::nullopt;
    for (auto preset : {GraphicsPreset::Smooth, GraphicsPreset::Balanced, GraphicsPreset::Quality}) {
        bool all = true;
        for (const auto& entry : preset_keys()) {
            if (!entry.compared || !meets_since(entry, version) || !before_until(entry, version)) continue;
            auto found = values.find(entry.key);
            if (found == values.end() || !value_matches(found->second, entry.values[static_cast<std::size_t>(preset)])) {
                all = false;
                break;
            }
        }
        if (all) return preset;
    }
    return std::nullopt;
}

std::string undo_graphics_switch(std::string_view backup, std::string_view current, std::string_view version) {
    for (auto preset : {GraphicsPreset::Smooth, GraphicsPreset::Balanced, GraphicsPreset::Quality})
        if (apply_preset_to_options(backup, version, preset) == current) return std::string(backup);
    auto before = settings_of(backup);
    std::string out;
    for (const auto& line : split_options_lines(current)) {
        auto key = setting_key(line.content);
        if (key && entry_for(*key, version)) {
            auto found = before.find(*key);
            if (found != before.end()) out.append(*key).append(":").append(found->second).append(line.terminator);
            continue;
        }
        out.append(line.content).append(line.terminator);
    }
    return out;
}

std::optional<fs::path> picked_preset_path(const fs::path& game_dir) {
    auto parent = game_dir.parent_path();
    if (game_dir.empty() || parent.empty() || game_dir == game_dir.root_path()) return std::nullopt;
    return parent / ".launcher" / "graphics-preset";
}

bool is_capable_computer(std::uint64_t processors, std::uint64_t memory_mib) {
    bool memory_known = memory_mib >= 1;
    bool processors_known = processors >= 1;
    bool enough_memory = memory_mib >= 8705;
    bool enough_processors = processors >= 5;
    if (!memory_known && !processors_known) return true;
    if (!memory_known) return enough_processors;
    if (!processors_known) return enough_memory;
    return enough_memory && enough_processors;
}

bool is_capable_computer() {
    cpu_set_t set;
    std::uint64_t processors = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) processors = static_cast<std::uint64_t>(CPU_COUNT(&set));
    return is_capable_computer(processors, system_memory_mib());
}

GraphicsState read_graphics_state_blocking(const fs::path& game_dir, std::string_view version) {
    if (!mc_version_at_least(version, presets_floor)) return {GraphicsState::Unsupported{}};
    auto bytes = text::read_file(game_dir / "options.txt");
    if (bytes) {
        auto preset = matching_preset(*bytes, version);
        return preset ? GraphicsState{GraphicsState::Preset{*preset}} : GraphicsState{GraphicsState::Custom{}};
    }
    auto error = bytes.error();
    if (error == std::errc::no_such_file_or_directory) {
        auto picked = read_picked_preset_blocking(game_dir);
        auto preset = picked ? *picked : is_capable_computer() ? GraphicsPreset::Balanced : GraphicsPreset::Smooth;
        return {GraphicsState::FirstLaunch{preset}};
    }
    ZR_WARN(log_target, "options.txt unreadable", {"error", error.message()});
    return {GraphicsState::Custom{}};
}

std::expected<GraphicsState, Error> switch_graphics_preset_blocking(const fs::path& game_dir, std::string_view version,
                                                                    GraphicsPreset preset) {
    if (!mc_version_at_least(version, presets_floor))
        return std::unexpected(Error::invalid_data("graphics presets need Minecraft 1.7.2 or newer (got " + std::string(version) + ")"));
    auto options_path = game_dir / "options.txt";
    auto bytes = text::read_file(options_path);
    if (!bytes && bytes.error() == std::errc::no_such_file_or_directory) {
        auto pick = picked_preset_path(game_dir);
        if (!pick) return std::unexpected(Error::io(game_dir, game_dir.string() + " has no parent"));
        if (auto written = paths::write_file_atomic(*pick, to_word(preset)); !written) return std::unexpected(written.error());
        return GraphicsState{GraphicsState::FirstLaunch{preset}};
    }
    if (!bytes) return std::unexpected(Error::io(options_path, bytes.error()));
    auto written = gamefiles::fsops::edit_options_txt_blocking(options_path, apply_preset_to_options(*bytes, version, preset));
    if (!written) return std::unexpected(written.error());
    clear_picked_preset_blocking(game_dir);
    return GraphicsState{GraphicsState::Preset{preset}};
}

asio::awaitable<GraphicsState> read_graphics_state(fs::path game_dir, std::string version) {
    co_return co_await zr_rt::spawn_blocking([&] { return read_graphics_state_blocking(game_dir, version); });
}

asio::awaitable<std::expected<GraphicsState, Error>> switch_graphics_preset(fs::path game_dir, std::string version,
                                                                           GraphicsPreset preset) {
    co_return co_await zr_rt::spawn_blocking([&] { return switch_graphics_preset_blocking(game_dir, version, preset); });
}

asio::awaitable<std::optional<GraphicsPreset>> read_picked_preset(fs::path game_dir) {
    co_return co_await zr_rt::spawn_blocking([&] { return read_picked_preset_blocking(game_dir); });
}

asio::awaitable<void> clear_picked_preset(fs::path game_dir) {
    co_await zr_rt::spawn_blocking([&] { clear_picked_preset_blocking(game_dir); });
}

}  // namespace zr_mc::instance::options
