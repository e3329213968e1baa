#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"
#include "../text.hpp"

namespace zr_mc::instance::keys {
namespace fs = std::filesystem;
namespace {

constexpr const char* log_target = "zr_mc::instance::keys";

bool all_digits(std::string_view text, std::size_t min, std::size_t max) {
    if (text.size() < min || text.size() > max) return false;
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string current_stamp() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &parts);
    return buffer;
}

std::string file_name(const BackupName& name) {
    return "options-" + name.stamp + (name.number == 1 ? "" : "-" + std::to_string(name.number)) + ".txt";
}

// Decodes a folder entry's name as UTF-8 with invalid bytes replaced.
}  // namespace

// A file's bytes; none when it does not exist.
std::expected<std::optional<std::string>, std::error_code> read_if_present(const fs::path& path) {
    auto bytes = text::read_file(path);
    if (bytes) return std::optional(std::move(*bytes));
    if (bytes.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>();
    return std::unexpected(bytes.error());
}

std::expected<fs::path, Error> backups_dir(const fs::path& game_dir) {
    auto parent = game_dir.parent_path();
    if (game_dir.empty() || parent.empty() || game_dir == game_dir.root_path())
        return std::unexpected(Error::io(game_dir, game_dir.string() + " has no parent"));
    return parent / ".launcher" / "options-backups";
}

std::optional<BackupName> parse_backup_name(std::string_view name) {
    if (!name.starts_with("options-") || !name.ends_with(".txt") || name.size() < 12) return std::nullopt;
    auto middle = name.substr(8, name.size() - 12);
    std::vector<std::string_view> pieces;
    while (true) {
        auto dash = middle.find('-');
        pieces.push_back(middle.substr(0, dash));
        if (dash == std::string_view::npos) break;
        middle.remove_prefix(dash + 1);
        if (pieces.size() == 3) return std::nullopt;
    }
    if (pieces.size() < 2 || !all_digits(pieces[0], 8, 8) || !all_digits(pieces[1], 6, 6)) return std::nullopt;
    BackupName parsed{std::string(pieces[0]) + "-" + std::string(pieces[1]), 1};
    if (pieces.size() == 3) {
        if (!all_digits(pieces[2], 1, 3)) return std::nullopt;
        parsed.number = static_cast<std::uint32_t>(std::stoul(std::string(pieces[2])));
    }
    return parsed;
}

std::vector<std::string> list_options_backups_blocking(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator walk(folder, error);
    if (error) return names;
    for (auto end = fs::directory_iterator(); walk != end; walk.increment(error)) {
        if (error) break;
        auto name = text::replace_invalid_utf8(walk->path().filename().native());
        if (parse_backup_name(name)) names.push_back(std::move(name));
    }
    return names;
}

std::expected<std::string, Error> backup_options_txt_blocking(const fs::path& game_dir, std::string_view text, std::string stamp) {
    auto folder = backups_dir(game_dir);
    if (!folder) return std::unexpected(folder.error());
    if (stamp.empty()) stamp = current_stamp();
    BackupName next{stamp, 1};
    bool taken = false;
    for (const auto& name : list_options_backups_blocking(*folder)) {
        auto parsed = parse_backup_name(name);
        if (parsed->stamp != stamp) continue;
        taken = true;
        next.number = std::max(next.number, parsed->number);
    }
    if (taken) ++next.number;
    auto name = file_name(next);
    if (auto written = paths::write_file_synced(*folder / name, text); !written) return std::unexpected(written.error());

    std::vector<BackupName> present;
    for (const auto& kept : list_options_backups_blocking(*folder)) present.push_back(*parse_backup_name(kept));
    std::sort(present.begin(), present.end());
    for (std::size_t i = 0; i + backups_kept < present.size(); ++i) {
        std::error_code error;
        fs::remove(*folder / file_name(present[i]), error);
        if (error) ZR_WARN(log_target, "could not remove an old options.txt backup", {"error", error.message()});
    }
    return name;
}

asio::awaitable<std::vector<std::string>> list_options_backups(fs::path folder) {
    co_return co_await zr_rt::spawn_blocking([&] { return list_options_backups_blocking(folder); });
}

asio::awaitable<std::expected<std::string, Error>> backup_options_txt(fs::path game_dir, std::string text) {
    co_return co_await zr_rt::spawn_blocking([&] { return backup_options_txt_blocking(game_dir, text); });
}

asio::awaitable<std::expected<std::optional<std::string>, Error>> read_options_backup(fs::path game_dir, std::string name) {
    co_return co_await zr_rt::spawn_blocking([&]() -> std::expected<std::optional<std::string>, Error> {
        // The name comes from the page: no path is built from anything but a backup name.
        if (!parse_backup_name(name)) return std::unexpected(Error::invalid_data("not an options.txt backup: " + name));
        auto folder = backups_dir(game_dir);
        if (!folder) return std::unexpected(folder.error());
        auto path = *folder / name;
        auto read = read_if_present(path);
        if (!read) return std::unexpected(Error::io(path, read.error()));
        return std::move(*read);
    });
}

asio::awaitable<void> drop_options_backup(fs::path game_dir, std::string name) {
    co_await zr_rt::spawn_blocking([&] {
        auto folder = backups_dir(game_dir);
        if (!folder || !parse_backup_name(name)) return;
        std::error_code error;
        if (!fs::remove(*folder / name, error) && !error) error = std::make_error_code(std::errc::no_such_file_or_directory);
        if (error) ZR_WARN(log_target, "could not remove a used options.txt backup", {"error", error.message()});
    });
}

}  // namespace zr_mc::instance::keys

namespace zr_mc::instance {
namespace {

constexpr const char* log_target = "zr_mc::instance::keys";
using keys::read_if_present;

}  // namespace

keys::KeyFix inspect_key_clashes_blocking(const std::filesystem::path& game_dir) {
    auto read = read_if_present(game_dir / "options.txt");
    if (!read || !*read) return {};
    return keys::plan_key_fix(**read);
}

std::expected<std::optional<KeyFixDone>, Error> fix_key_clashes_in_blocking(const std::filesystem::path& game_dir) {
    auto path = game_dir / "options.txt";
    auto read = read_if_present(path);
    if (!read) return std::unexpected(Error::io(path, read.error()));
    auto& text = *read;
    if (!text) return std::optional<KeyFixDone>();
    auto plan = keys::plan_key_fix(*text);
    if (plan.clashes.empty()) return std::optional<KeyFixDone>();
    auto backup = keys::backup_options_txt_blocking(game_dir, *text);
    if (!backup) return std::unexpected(backup.error());
    if (auto written = gamefiles::fsops::edit_options_txt_blocking(path, keys::apply_key_fix(*text, plan)); !written)
        return std::unexpected(written.error());
    KeyFixDone done{*backup, plan, keys::key_fix_moves(plan)};
    ZR_INFO(log_target, "options.txt key clashes fixed", {"clashes", done.fix.clashes.size()},
            {"binds", done.fix.unbound.size()}, {"backup", done.backup});
    return std::optional(std::move(done));
}

std::expected<bool, Error> undo_key_fix_in_blocking(const std::filesystem::path& game_dir, const std::string& backup) {
    if (!keys::parse_backup_name(backup)) return std::unexpected(Error::invalid_data("not an options.txt backup: " + backup));
    auto folder = keys::backups_dir(game_dir);
    if (!folder) return std::unexpected(folder.error());
    auto saved_read = read_if_present(*folder / backup);
    if (!saved_read) return std::unexpected(Error::io(*folder / backup, saved_read.error()));
    auto& saved = *saved_read;
    if (!saved) return false;
    auto path = game_dir / "options.txt";
    auto current_read = read_if_present(path);
    if (!current_read) return std::unexpected(Error::io(path, current_read.error()));
    auto& current = *current_read;
    auto restored = current ? keys::undo_key_fix(*saved, *current) : *saved;
    if (!current || restored != *current)
        if (auto written = gamefiles::fsops::edit_options_txt_blocking(path, restored); !written) return std::unexpected(written.error());
    std::error_code error;
    std::filesystem::remove(*folder / backup, error);
    if (error) ZR_WARN(log_target, "could not remove a used options.txt backup", {"error", error.message()});
    ZR_INFO(log_target, "options.txt key fix undone", {"backup", backup});
    return true;
}

}  // namespace zr_mc::instance
