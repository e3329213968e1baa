// The blocking file work of the game folder: trash, add-on listing, the launcher's trash items.
#include <gio/gio.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>

#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "text.hpp"

namespace zr_mc::gamefiles::fsops {
namespace fs = std::filesystem;
namespace {

bool valid_utf8(std::string_view text) { return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr); }

bool passes(std::string_view name, AddonKind kind) {
    auto lower = text::ascii_lower(name);
    if (lower.ends_with(".disabled")) lower.resize(lower.size() - 9);
    if (lower.empty()) return false;
    if (kind == AddonKind::Packs) return lower.ends_with(".zip");
    return lower.ends_with(".jar") || lower.ends_with(".zip") || lower.ends_with(".litemod");
}

// Moves a path to the freedesktop trash; the trash's error text on failure.
std::optional<std::string> move_to_trash(const fs::path& path) {
    std::unique_ptr<GFile, decltype(&g_object_unref)> file(g_file_new_for_path(path.c_str()), &g_object_unref);
    GError* error = nullptr;
    if (g_file_trash(file.get(), nullptr, &error)) return std::nullopt;
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

bool is_mod_file_name(std::string_view name) { return passes(name, AddonKind::Mods); }

std::expected<bool, Error> trash_or_delete(const fs::path& path, PermanentDeletion permanent) {
    std::error_code error;
    auto status = fs::symlink_status(path, error);
    if (error) return std::unexpected(Error::io(path, error));
    if (status.type() == fs::file_type::not_found)
        return std::unexpected(Error::io(path, std::make_error_code(std::errc::no_such_file_or_directory)));
    auto trash_error = move_to_trash(path);
    if (!trash_error) return false;
    if (permanent == PermanentDeletion::Refused)
        return std::unexpected(Error::trash(path, *trash_error));
    ZR_INFO("zr_mc::gamefiles::fsops", "trash unavailable, deleting permanently", {"path", path}, {"error", *trash_error});
    if (fs::is_directory(status)) fs::remove_all(path, error);
    else fs::remove(path, error);
    if (error) return std::unexpected(Error::io(path, error));
    return true;
}

std::expected<std::vector<AddonFile>, Error> list_addon_files(const fs::path& folder, AddonKind kind) {
    std::vector<AddonFile> files;
    std::error_code error;
    fs::directory_iterator walk(folder, error);
    if (error == std::errc::no_such_file_or_directory) return files;
    if (error) return std::unexpected(Error::io(folder, error));
    for (auto end = fs::directory_iterator(); walk != end; walk.increment(error)) {
        if (error) break;
        std::error_code entry_error;
        if (!walk->is_regular_file(entry_error) || walk->is_symlink(entry_error)) continue;
        auto name = walk->path().filename().string();
        if (!valid_utf8(name) || name.starts_with(".") || !passes(name, kind)) continue;
        struct stat info {};
        if (::lstat(walk->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        std::optional<std::int64_t> modified;
        if (info.st_mtim.tv_sec >= 0 && info.st_mtim.tv_sec < INT64_MAX / 1000)
            modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
        files.push_back({name, folder / name, static_cast<std::uint64_t>(info.st_size), modified});
    }
    return files;
}

std::expected<void, Error> delete_trash_item(const fs::path& item_folder) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(item_folder / "trash.json", error)))
        return std::unexpected(Error::not_found("trash item " + item_folder.string()));
    for (int attempt = 0; attempt < 2; ++attempt) {
        error.clear();
        fs::remove_all(item_folder, error);
        if (!error || error == std::errc::no_such_file_or_directory) return {};
    }
    return std::unexpected(Error::io(item_folder, error));
}

}  // namespace zr_mc::gamefiles::fsops
