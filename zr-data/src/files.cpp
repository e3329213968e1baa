#include "zr_data/files.hpp"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace zr_data {
namespace fs = std::filesystem;
namespace {

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

std::expected<struct statfs, std::error_code> nearest_statfs(const fs::path& path) {
    fs::path current = path;
    std::error_code last;
    while (true) {
        struct stat status {};
        if (::stat(current.c_str(), &status) == 0) {
            struct statfs facts {};
            if (::statfs(current.c_str(), &facts) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
            return facts;
        }
        last = std::error_code(errno, std::system_category());
        auto parent = current.parent_path();
        if (parent.empty() || parent == current) return std::unexpected(last);
        current = parent;
    }
}

// The refusal of remove_link: compares equal to std::errc::file_exists ("already exists")
// and says in its own words why nothing was removed.
class FolderInPlaceCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "zr_data::folder_in_place"; }
    std::string message(int) const override { return "a folder is where a link belongs"; }
    std::error_condition default_error_condition(int) const noexcept override { return std::errc::file_exists; }
};

std::error_code folder_in_place() {
    static const FolderInPlaceCategory category;
    return {EEXIST, category};
}

std::uint64_t block_unit(const struct statfs& facts) {
    return static_cast<std::uint64_t>(facts.f_frsize != 0 ? facts.f_frsize : facts.f_bsize);
}

}  // namespace

std::expected<void, std::error_code> remove_link(const fs::path& path) {
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return {};
        return std::unexpected(error);
    }
    if (status.type() == fs::file_type::not_found) return {};
    if (status.type() == fs::file_type::directory)
        return std::unexpected(folder_in_place());
    if (::unlink(path.c_str()) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
    return {};
}

std::expected<std::uint64_t, std::error_code> available_space(const fs::path& path) {
    auto facts = nearest_statfs(path);
    if (!facts) return std::unexpected(facts.error());
    return saturating_product(static_cast<std::uint64_t>(facts->f_bavail), block_unit(*facts));
}

std::expected<std::uint64_t, std::error_code> total_space(const fs::path& path) {
    auto facts = nearest_statfs(path);
    if (!facts) return std::unexpected(facts.error());
    return saturating_product(static_cast<std::uint64_t>(facts->f_blocks), block_unit(*facts));
}

std::optional<std::string> read_text(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace zr_data
