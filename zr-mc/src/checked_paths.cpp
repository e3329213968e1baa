#include "zr_mc/checked_paths.hpp"

namespace zr_mc {

namespace fs = std::filesystem;

std::expected<std::string, Error> check_component(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::unexpected(Error::invalid_data("unsafe path component `" + std::string(name) + "`"));
    return std::string(name);
}

std::expected<fs::path, Error> safe_join_relative(const fs::path& root, std::string_view relative) {
    auto refuse = [&] {
        return std::unexpected(Error::invalid_data("unsafe relative path `" + std::string(relative) + "`"));
    };
    if (relative.find('\0') != std::string_view::npos || relative.starts_with('/') || relative.starts_with('\\'))
        return refuse();
    fs::path out = root;
    std::size_t start = 0;
    while (start <= relative.size()) {
        auto end = relative.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = relative.size();
        auto piece = relative.substr(start, end - start);
        if (piece != ".") {
            if (piece.empty() || piece == "..")
                return refuse();
            out /= std::string(piece);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace zr_mc

namespace zr_mc::gamefiles {

fs::path sibling_with_suffix(const fs::path& path, std::string_view suffix) {
    auto name = path.filename().string();
    auto parent = path.has_filename() ? path.parent_path() : path;
    return parent / (name + std::string(suffix));
}

std::uint64_t dir_size(const fs::path& folder) {
    std::uint64_t total = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec)
        return 0;
    for (fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::error_code status_error;
        if (it->is_regular_file(status_error) && !it->is_symlink(status_error)) {
            auto size = it->file_size(status_error);
            if (!status_error)
                total += size;
        }
    }
    return total;
}

}  // namespace zr_mc::gamefiles
