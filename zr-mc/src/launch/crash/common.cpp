#include "common.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "../../text.hpp"

namespace zr_mc::launch::crash::detail {

const zr_regex::Regex& constant_pattern(std::string_view pattern) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::unique_ptr<const zr_regex::Regex>> compiled;
    std::lock_guard lock(mutex);
    auto found = compiled.find(std::string(pattern));
    if (found != compiled.end()) return *found->second;
    auto made = zr_regex::Regex::compile(pattern, {.match = 50'000'000, .depth = 1'000'000});
    if (!made) throw std::logic_error("valid regex");
    auto& slot = compiled[std::string(pattern)];
    slot = std::make_unique<const zr_regex::Regex>(std::move(*made));
    return *slot;
}

std::string cap_line_lengths(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.size() > line_cap) {
            std::size_t cut = line_cap;
            while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
            line = line.substr(0, cut);
        }
        out += line;
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string_view trim(std::string_view text) { return zr_mc::text::trim(text); }

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

bool ascii_iends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && ascii_iequals(text.substr(text.size() - suffix.size()), suffix);
}

std::string ascii_lower(std::string_view text) { return zr_mc::text::ascii_lower(text); }

bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (auto part : parts)
        if (contains(text, part)) return true;
    return false;
}

}  // namespace zr_mc::launch::crash::detail
