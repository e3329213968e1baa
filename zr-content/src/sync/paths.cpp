#include "zr_content/sync/paths.hpp"

#include <array>
#include <set>

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "text.hpp"

namespace zr_content::sync {
namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_reserved_device(std::string_view component) {
    auto stem = text::trim_unicode_end(component.substr(0, component.find('.')));
    if (stem.empty()) return false;
    std::string upper;
    for (char c : stem) upper += ascii_upper(c);
    for (std::string_view name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == name) return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
           upper[3] <= '9';
}

bool is_launcher_folder(std::string_view component) {
    constexpr std::string_view folder = ".zorvanta";
    if (component.size() != folder.size()) return false;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        char c = component[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != folder[i]) return false;
    }
    return true;
}

const char* component_fault(std::string_view component, bool first) {
    if (component == "." || component == "..") return "relative path component";
    if (component.empty()) return "empty path component";
    if (component.back() == '.' || component.back() == ' ') return "component ends with a dot or space";
    if (component.find_first_of("\"*<>?|") != std::string_view::npos) return "character not allowed on Windows";
    if (is_reserved_device(component)) return "reserved device name";
    if (first && is_launcher_folder(component)) return "launcher-owned folder";
    return nullptr;
}

const char* path_fault(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.size() > max_relative_path_bytes) return "path is too long";
    if (path.front() == '/') return "absolute path";
    if (path.find('\\') != std::string_view::npos) return "backslash separator";
    if (path.find(':') != std::string_view::npos) return "drive letter or stream separator";
    if (text::has_control(path)) return "control character";
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        auto slash = path.find('/', start);
        auto component = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (auto fault = component_fault(component, first)) return fault;
        if (slash == std::string_view::npos) return nullptr;
        start = slash + 1;
    }
}

bool is_mirror_byte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '/';
}

bool mirror_path_ok(std::string_view path) {
    if (path_fault(path) != nullptr) return false;
    for (char c : path)
        if (!is_mirror_byte(c)) return false;
    return true;
}

bool has_download_location(const FileRef& file) {
    if (file.path && mirror_path_ok(*file.path)) return true;
    for (const auto& url : file.urls)
        if (text::is_web_url(url, true)) return true;
    return false;
}

}  // namespace

std::expected<void, Error> check_relative_path(std::string_view path) {
    if (auto fault = path_fault(path)) return std::unexpected(Error::unsafe_path(std::string(path), fault));
    return {};
}

std::expected<std::filesystem::path, Error> join_relative(const std::filesystem::path& root, std::string_view path) {
    if (auto checked = check_relative_path(path); !checked) return std::unexpected(std::move(checked).error());
    auto joined = root;
    std::size_t start = 0;
    while (true) {
        auto slash = path.find('/', start);
        joined /= std::string(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return joined;
        start = slash + 1;
    }
}

std::expected<void, Error> check_mirror_path(std::string_view path) {
    if (auto checked = check_relative_path(path); !checked) return checked;
    for (char c : path)
        if (!is_mirror_byte(c))
            return std::unexpected(Error::unsafe_path(std::string(path), "character not allowed in a mirror path"));
    return {};
}

std::optional<std::string> folded_name(std::string_view text, std::size_t length) { return text::folded_hex(text, length); }

std::vector<std::string> mirror_url(const FileRef& file, std::span<const std::string> mirror_bases) {
    std::vector<std::string> candidates;
    if (file.path && mirror_path_ok(*file.path)) {
        auto reference = boost::urls::parse_relative_ref(*file.path);
        for (const auto& base_text : mirror_bases) {
            auto base = boost::urls::parse_uri(base_text);
            if (!base || !reference) continue;
            boost::urls::url resolved;
            if (boost::urls::resolve(*base, *reference, resolved)) candidates.emplace_back(resolved.buffer());
        }
    }
    for (const auto& url : file.urls)
        if (text::is_web_url(url, true)) candidates.push_back(url);
    return candidates;
}

std::string_view to_string(OverlayJarFault fault) {
    switch (fault) {
        case OverlayJarFault::Minecraft: return "minecraft is not a Minecraft version";
        case OverlayJarFault::Range: return "range is not a Fabric version range";
        case OverlayJarFault::Version: return "version is not 1-64 characters of A-Z, a-z, 0-9, ., +, _ and -";
        case OverlayJarFault::Proto: return "proto is not a bridge protocol version";
        case OverlayJarFault::File: return "file has no valid size, SHA-256, SHA-1 or download location";
    }
    return "overlay jar fault";
}

std::optional<OverlayJarFault> check_mirror_file(const OverlayJar& jar) {
    auto short_text = [](std::string_view value) {
        if (value.empty() || value.size() > 32) return false;
        for (std::size_t at = 0; at < value.size();) {
            char32_t c = text::next_scalar(value, at);
            if (text::is_unicode_space(c) || text::is_control(c)) return false;
        }
        return true;
    };
    if (!short_text(jar.minecraft)) return OverlayJarFault::Minecraft;
    if (jar.range.empty() || jar.range.size() > 64 || text::trim_unicode(jar.range) != jar.range ||
        text::has_control(jar.range))
        return OverlayJarFault::Range;
    if (jar.version.empty() || jar.version.size() > 64 || jar.version.front() == '.') return OverlayJarFault::Version;
    for (char c : jar.version)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
              c == '.' || c == '_'))
            return OverlayJarFault::Version;
    if (jar.proto == 0) return OverlayJarFault::Proto;
    const auto& file = jar.file;
    if (!has_download_location(file) || !text::folded_hex(file.sha256, 64) || !file.sha1 ||
        !text::folded_hex(*file.sha1, 40) || file.size < 1 || file.size > 33554432)
        return OverlayJarFault::File;
    return std::nullopt;
}

std::vector<const OverlayJar*> usable_overlay_jars(std::span<const OverlayJar> jars, std::uint32_t proto) {
    std::vector<const OverlayJar*> usable;
    std::set<std::string_view> versions;
    for (const auto& jar : jars.first(std::min<std::size_t>(jars.size(), 32))) {
        if (jar.proto != proto || check_mirror_file(jar)) continue;
        if (versions.insert(jar.minecraft).second) usable.push_back(&jar);
    }
    return usable;
}

}  // namespace zr_content::sync
