#include <algorithm>

#include "zr_mc/gamefiles.hpp"

namespace zr_mc::gamefiles::fsops {

namespace fs = std::filesystem;

std::expected<void, Error> set_mod_file_enabled(const fs::path& file, bool enabled) {
    constexpr std::string_view suffix = ".disabled";
    const auto name = file.filename().string();
    const bool off = name.size() >= suffix.size() &&
                     std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                                [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); });
    std::error_code error;
    if (off != enabled) {
        // Already as wanted: only the file's presence is asked for.
        if (!fs::exists(fs::symlink_status(file, error)))
            return std::unexpected(Error::io(file, error ? error : std::make_error_code(std::errc::no_such_file_or_directory)));
        return {};
    }
    auto target = file.parent_path() / (enabled ? name.substr(0, name.size() - suffix.size()) : name + std::string(suffix));
    if (fs::exists(fs::symlink_status(target, error))) return std::unexpected(Error::already_exists(target));
    fs::rename(file, target, error);
    if (error) return std::unexpected(Error::io(file, error));
    return {};
}

}  // namespace zr_mc::gamefiles::fsops
