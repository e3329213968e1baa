#include "zr_mc/gamefiles.hpp"
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <vector>
#include <utility>

#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zr_mc::gamefiles {
namespace fs = std::filesystem;
namespace {

// The two-byte UTF-8 letters that fold to one ASCII letter in an instance id.
struct Fold {
    char32_t code;
    char ascii;
};
constexpr Fold folds[] = {
    {U'ç', 'c'}, {U'Ç', 'c'}, {U'ğ', 'g'}, {U'Ğ', 'g'}, {U'ı', 'i'}, {U'İ', 'i'}, {U'ö', 'o'}, {U'Ö', 'o'},
    {U'ó', 'o'}, {U'ô', 'o'}, {U'ş', 's'}, {U'Ş', 's'}, {U'ü', 'u'}, {U'Ü', 'u'}, {U'ú', 'u'}, {U'û', 'u'},
    {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ä', 'a'}, {U'Â', 'a'}, {U'è', 'e'}, {U'é', 'e'}, {U'ê', 'e'},
    {U'ë', 'e'}, {U'í', 'i'}, {U'î', 'i'}, {U'ï', 'i'},
};

// Decodes one UTF-8 character at `at`, advancing it; invalid bytes decode as U+FFFD.
char32_t next_char(std::string_view text, std::size_t& at) {
    auto byte = static_cast<unsigned char>(text[at]);
    int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return 0xFFFD;
    }
    char32_t code = length == 1 ? byte : byte & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3F);
    }
    at += length;
    return code;
}

}  // namespace

std::expected<fs::path, Error> child_path(const fs::path& folder, std::string_view name) {
    auto checked = check_component(name);
    if (!checked) return std::unexpected(checked.error());
    return folder / *checked;
}

std::expected<fs::path, Error> instance_game_dir(const fs::path& instances, std::string_view id) {
    auto folder = child_path(instances, id);
    if (!folder) return folder;
    return *folder / "minecraft";
}

std::string unique_instance_id(std::string_view name) {
    std::string id;
    bool pending_dash = false;
    for (std::size_t at = 0; at < name.size() && id.size() < 40;) {
        char32_t code = next_char(name, at);
        char kept = 0;
        if (code < 0x80 && ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')))
            kept = static_cast<char>(code);
        else if (code >= 'A' && code <= 'Z')
            kept = static_cast<char>(code - 'A' + 'a');
        else
            for (const auto& fold : folds)
                if (fold.code == code) kept = fold.ascii;
        if (!kept) {
            pending_dash = true;
            continue;
        }
        if (pending_dash && !id.empty()) {
            id.push_back('-');
            if (id.size() == 40) break;
        }
        pending_dash = false;
        id.push_back(kept);
    }
    while (!id.empty() && id.back() == '-') id.pop_back();
    if (id.empty()) return "instance";
    static constexpr std::array<std::string_view, 4> reserved{"con", "prn", "aux", "nul"};
    bool device = false;
    for (auto word : reserved) device = device || id == word;
    if (id.size() == 4 && (id.starts_with("com") || id.starts_with("lpt")) && id[3] >= '0' && id[3] <= '9') device = true;
    if (device) id += "-instance";
    return id;
}

std::expected<void, Error> copy_dir_skipping_links(const fs::path& source, const fs::path& target) {
    std::error_code error;
    fs::recursive_directory_iterator walk(source, fs::directory_options::none, error);
    if (error) return std::unexpected(Error::io(source, error));
    for (auto end = fs::recursive_directory_iterator(); walk != end; walk.increment(error)) {
        if (error) return std::unexpected(Error::io(source, error));
        const auto& entry = *walk;
        auto relative = entry.path().lexically_relative(source);
        auto destination = target / relative;
        auto status = entry.symlink_status(error);
        if (error) return std::unexpected(Error::io(entry.path(), error));
        if (fs::is_symlink(status)) {
            ZR_INFO("zr_mc::gamefiles", "skipping symlink while duplicating", {"path", entry.path()});
            continue;
        }
        if (fs::is_directory(status)) {
            fs::create_directories(destination, error);
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, error);
        } else {
            continue;  // sockets, pipes and devices are not game files
        }
        if (error) return std::unexpected(Error::io(destination, error));
    }
    if (error) return std::unexpected(Error::io(source, error));
    return {};
}

}  // namespace zr_mc::gamefiles

namespace zr_mc::gamefiles::fsops {

std::expected<void, Error> edit_options_txt_blocking(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    auto target = path;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        target = std::filesystem::canonical(path, error);
        if (error) return std::unexpected(Error::io(path, error));
    }
    return paths::write_file_synced(target, bytes);
}

}  // namespace zr_mc::gamefiles::fsops

namespace zr_mc::gamefiles::fsops {
namespace fs = std::filesystem;

std::optional<fs::path> find_existing_file(const fs::path& folder, std::string_view name) {
    std::vector<std::string> names{std::string(name), std::string(name) + ".disabled"};
    if (name.ends_with(".disabled")) names.emplace_back(name.substr(0, name.size() - 9));
    for (const auto& candidate : names) {
        std::error_code error;
        auto status = fs::symlink_status(folder / candidate, error);
        if (!error && status.type() != fs::file_type::not_found) return folder / candidate;
    }
    return std::nullopt;
}

std::expected<void, Error> move_into_place(const fs::path& folder, std::string_view name, const fs::path& temporary,
                                           const fs::path& final_path) {
    if (auto existing = find_existing_file(folder, name)) return std::unexpected(Error::already_exists(*existing));
    // The check above sees the ".disabled" twin; the rename itself refuses a file that appeared since,
    // so nothing the player put there is ever replaced.
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, final_path.c_str(), RENAME_NOREPLACE) == 0) return {};
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // File systems without the no-replace rename: a hard link fails on an existing name too.
        if (::link(temporary.c_str(), final_path.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return {};
        }
        failure = errno;
    }
    if (failure == EEXIST) return std::unexpected(Error::already_exists(final_path));
    return std::unexpected(Error::io(final_path, std::error_code(failure, std::generic_category())));
}

std::expected<fs::path, Error> copy_in_file(const fs::path& source, const fs::path& folder, std::string_view name) {
    std::error_code error;
    auto status = fs::status(source, error);
    if (error) return std::unexpected(Error::io(source, error));
    if (!fs::is_regular_file(status)) return std::unexpected(Error::invalid_data(source.string() + " is not a file"));
    fs::create_directories(folder, error);
    if (error) return std::unexpected(Error::io(folder, error));
    if (auto existing = find_existing_file(folder, name)) return std::unexpected(Error::already_exists(*existing));
    auto final_path = folder / std::string(name);
    auto temporary = folder / ("." + std::string(name) + ".part");
    auto failed = [&](Error cause) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(std::move(cause));
    };
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
    if (error) return failed(Error::io(temporary, error));
    if (auto moved = move_into_place(folder, name, temporary, final_path); !moved) return failed(moved.error());
    return final_path;
}

}  // namespace zr_mc::gamefiles::fsops
