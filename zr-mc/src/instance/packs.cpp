#include "zr_mc/instance/packs.hpp"

#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/instance/options.hpp"
#include "zr_mc/mods/scan.hpp"
#include "zr_rt/runtime.hpp"
#include "../text.hpp"

namespace zr_mc::instance::packs {
namespace {

using options::split_options_lines;

std::string_view ending_of(std::string_view text) {
    for (const auto& line : split_options_lines(text))
        if (line.terminator == "\r\n") return "\r\n";
    return "\n";
}

// Copies `text`, and adds `ending` when it is not empty and does not end with a line feed.
std::string closed(std::string text, std::string_view ending) {
    if (!text.empty() && text.back() != '\n') text.append(ending);
    return text;
}

struct ListLine {
    std::optional<std::size_t> index;  // of the last "resourcePacks" line
    std::vector<std::string> list;
    bool readable = true;
};

ListLine find_list(const std::vector<options::Line>& lines) {
    ListLine found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto colon = lines[i].content.find(':');
        if (colon != std::string_view::npos && lines[i].content.substr(0, colon) == "resourcePacks") found.index = i;
    }
    if (!found.index) {
        found.list = {"vanilla"};
        return found;
    }
    auto content = lines[*found.index].content;
    auto value = text::trim(content.substr(content.find(':') + 1));
    if (value.empty()) return found;
    found.readable = false;
    if (!text::valid_utf8(value)) return found;
    auto document = zr_json::parse_strict(value);
    if (!document || !document->is_array()) return found;
    for (const auto& element : *document) {
        if (!element.is_string()) return found;
        found.list.push_back(element.get<std::string>());
    }
    found.readable = true;
    return found;
}

ResourcePackEdit rewrite(std::string_view text, const std::vector<options::Line>& lines, const ListLine& found,
                         const std::vector<std::string>& list) {
    std::string line = "resourcePacks:";
    write_json_string_list(list, line);
    std::string out;
    if (found.index) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            out.append(i == *found.index ? std::string_view(line) : lines[i].content).append(lines[i].terminator);
    } else {
        auto ending = ending_of(text);
        out = closed(std::string(text), ending).append(line).append(ending);
    }
    return {ResourcePackEdit::Kind::Rewritten, std::move(out)};
}

// The escapes of a value written into a properties file.
std::string escape_property(std::string_view name) {
    std::string out;
    std::u16string units;
    for (std::size_t at = 0; at < name.size();) {
        auto byte = static_cast<unsigned char>(name[at]);
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (std::size_t i = 1; i < length && at + i < name.size(); ++i) code = (code << 6) | (static_cast<unsigned char>(name[at + i]) & 0x3F);
        at += length;
        if (code == '\\') {
            out += "\\\\";
        } else if (code >= 0x20 && code <= 0x7E) {
            out.push_back(static_cast<char>(code));
        } else {
            auto unit = [&](unsigned value) {
                char buffer[16];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", value);
                out += buffer;
            };
            if (code > 0xFFFF) {
                code -= 0x10000;
                unit(0xD800 + (code >> 10));
                unit(0xDC00 + (code & 0x3FF));
            } else {
                unit(code);
            }
        }
    }
    return out;
}

}  // namespace

void write_json_string_list(const std::vector<std::string>& list, std::string& out) {
    out.push_back('[');
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out.push_back(',');
        zr_json::append_quoted(out, list[i]);
    }
    out.push_back(']');
}

ResourcePackEdit enable_resource_packs(std::string_view text, const std::vector<std::string>& pack_files) {
    auto lines = split_options_lines(text);
    auto found = find_list(lines);
    if (!found.readable) return {ResourcePackEdit::Kind::UnreadableList, {}};
    auto list = found.list;
    bool appended = false;
    for (auto it = pack_files.rbegin(); it != pack_files.rend(); ++it) {
        auto entry = "file/" + *it;
        if (std::find(list.begin(), list.end(), entry) != list.end()) continue;
        list.push_back(std::move(entry));
        appended = true;
    }
    if (!appended) return {};
    return rewrite(text, lines, found, list);
}

ResourcePackEdit remove_resource_packs(std::string_view text, const std::vector<std::string>& pack_files) {
    auto lines = split_options_lines(text);
    auto found = find_list(lines);
    if (!found.readable) return {ResourcePackEdit::Kind::UnreadableList, {}};
    std::vector<std::string> list;
    for (const auto& entry : found.list) {
        bool removed = std::any_of(pack_files.begin(), pack_files.end(), [&](const std::string& file) { return entry == "file/" + file; });
        if (!removed) list.push_back(entry);
    }
    if (list.size() == found.list.size()) return {};
    return rewrite(text, lines, found, list);
}

std::optional<std::pair<std::string, std::string>> parse_property_line(std::string_view line) {
    if (!text::valid_utf8(line)) return std::nullopt;
    return shaders::parse_property_line_latin1(line);
}

std::string write_shader_choice(std::optional<std::string_view> text, std::string_view pack, bool enabled) {
    std::string_view source = text.value_or("");
    auto ending = ending_of(source);
    std::string out;
    for (const auto& line : split_options_lines(source)) {
        auto property = parse_property_line(line.content);
        if (property && (property->first == "enableShaders" || property->first == "shaderPack")) continue;
        out.append(line.content).append(line.terminator);
    }
    out = closed(std::move(out), ending);
    out.append("enableShaders=").append(enabled ? "true" : "false").append(ending);
    out.append("shaderPack=").append(escape_property(pack)).append(ending);
    return out;
}

std::optional<std::string> choose_shader_pack_if_unset(std::optional<std::string_view> text, std::string_view pack) {
    for (const auto& line : split_options_lines(text.value_or(""))) {
        auto property = parse_property_line(line.content);
        if (property && property->first == "shaderPack" && !property->second.empty()) return std::nullopt;
    }
    return write_shader_choice(text, pack, true);
}

std::optional<std::string> choose_shader_pack(std::optional<std::string_view> text, std::string_view pack, bool enabled) {
    auto settings = shaders::read_shader_files(text);
    if (settings.pack && *settings.pack == pack && settings.enabled == enabled) return std::nullopt;
    return write_shader_choice(text, pack, enabled);
}

}  // namespace zr_mc::instance::packs

namespace zr_mc::instance::shaders {
namespace {

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            out.push_back(static_cast<char>(byte));
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

// Value escapes of a properties file, over text already decoded to UTF-8.
std::string unescape(std::string_view value) {
    std::u32string codes;
    std::vector<char16_t> units;
    std::string out;
    auto flush_units = [&] {
        for (std::size_t i = 0; i < units.size(); ++i) {
            char16_t unit = units[i];
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                zr_mc::text::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
                ++i;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                zr_mc::text::append_utf8(out, 0xFFFD);
            } else {
                zr_mc::text::append_utf8(out, unit);
            }
        }
        units.clear();
    };
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            flush_units();
            out.push_back(c);
            continue;
        }
        char next = value[++i];
        if (next == 'u') {
            if (i + 4 < value.size() + 0 && hex(value[i + 1]) && hex(value[i + 2]) && hex(value[i + 3]) && hex(value[i + 4])) {
                units.push_back(static_cast<char16_t>(std::stoul(std::string(value.substr(i + 1, 4)), nullptr, 16)));
                i += 4;
                continue;
            }
            flush_units();
            out += "\\u";
            continue;
        }
        flush_units();
        switch (next) {
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            default: out.push_back(next);
        }
    }
    flush_units();
    return std::string(text::trim(out));
}

}  // namespace

std::optional<std::pair<std::string, std::string>> parse_property_line_latin1(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t' || line[start] == '\f')) ++start;
    auto rest = line.substr(start);
    if (rest.empty() || rest.front() == '#' || rest.front() == '!') return std::nullopt;
    auto separator = rest.find_first_of("=:");
    if (separator == std::string_view::npos) return std::nullopt;
    return std::pair{latin1_to_utf8(text::trim(rest.substr(0, separator))), latin1_to_utf8(text::trim(rest.substr(separator + 1)))};
}

ShaderSettings read_shader_files(std::optional<std::string_view> text) {
    ShaderSettings settings;
    if (!text) return settings;
    std::optional<std::string> pack, enable;
    for (const auto& line : options::split_options_lines(*text)) {
        auto property = parse_property_line_latin1(line.content);
        if (!property) continue;
        if (property->first == "shaderPack") pack = property->second;
        if (property->first == "enableShaders") enable = property->second;
    }
    if (pack) {
        auto value = unescape(*pack);
        if (!value.empty()) settings.pack = std::move(value);
    }
    settings.enabled = !(enable && *enable == "false");
    return settings;
}

std::expected<std::optional<std::string>, Error> read_iris_properties(const std::filesystem::path& game_dir) {
    auto path = game_dir / "config" / "iris.properties";
    auto bytes = text::read_file(path);
    if (!bytes && bytes.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>();
    if (!bytes) return std::unexpected(Error::io(path, bytes.error()));
    return std::optional(std::move(*bytes));
}

std::optional<std::string> set_enable_shaders(std::optional<std::string_view> text, bool enabled) {
    std::string_view source = text.value_or("");
    std::string line = std::string("enableShaders=") + (enabled ? "true" : "false");
    std::string out;
    bool seen = false, differs = false;
    for (const auto& each : options::split_options_lines(source)) {
        auto property = parse_property_line_latin1(each.content);
        if (property && property->first == "enableShaders") {
            seen = true;
            differs = differs || property->second != (enabled ? "true" : "false");
            out.append(line).append(each.terminator);
        } else {
            out.append(each.content).append(each.terminator);
        }
    }
    if (seen) return differs ? std::optional(out) : std::nullopt;
    std::string_view ending = "\n";
    for (const auto& each : options::split_options_lines(source))
        if (each.terminator == "\r\n") ending = "\r\n";
    if (!out.empty() && out.back() != '\n') out.append(ending);
    return out.append(line).append(ending);
}

bool iris_in_mods_folder(const std::filesystem::path& mods_dir) {
    return mods::scan::declares_mod(mods::scan::scan_mods_folder(mods_dir), "iris");
}

boost::asio::awaitable<std::expected<std::optional<ShaderState>, Error>> load_shader_state(std::filesystem::path game_dir,
                                                                                          ShaderModPresent shader_mod_present) {
    co_return co_await zr_rt::spawn_blocking([&]() -> std::expected<std::optional<ShaderState>, Error> {
        auto text = read_iris_properties(game_dir);
        if (!text) return std::unexpected(text.error());
        auto settings = read_shader_files(*text ? std::optional<std::string_view>(**text) : std::nullopt);
        if (!settings.pack) return std::nullopt;
        const auto& pack = *settings.pack;
        if (pack == "." || pack == ".." || pack.find('/') != std::string::npos || pack.find('\0') != std::string::npos)
            return std::nullopt;
        std::error_code error;
        if (!std::filesystem::exists(game_dir / "shaderpacks" / pack, error) || error) return std::nullopt;
        if (!shader_mod_present || !shader_mod_present(game_dir / "mods")) return std::nullopt;
        return ShaderState{pack, settings.enabled};
    });
}

}  // namespace zr_mc::instance::shaders
