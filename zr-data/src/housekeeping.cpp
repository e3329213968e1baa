#include "zr_data/housekeeping.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "zr_data/files.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/text.hpp"

namespace zr_data::housekeeping {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view TARGET = "zr_data::housekeeping";

// A file's own metadata, links not followed.
struct Meta {
    fs::file_type type = fs::file_type::unknown;
    std::uint64_t length = 0;
    std::optional<TimePoint> modified;
};

std::optional<Meta> own_meta(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    Meta meta;
    meta.type = S_ISREG(status.st_mode)   ? fs::file_type::regular
                : S_ISDIR(status.st_mode) ? fs::file_type::directory
                : S_ISLNK(status.st_mode) ? fs::file_type::symlink
                                          : fs::file_type::unknown;
    meta.length = static_cast<std::uint64_t>(status.st_size);
    meta.modified = TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    return meta;
}

Duration age_of(TimePoint now, TimePoint modified) {
    return modified > now ? Duration(0) : std::chrono::duration_cast<Duration>(now - modified);
}

bool old_enough(const Meta& meta, TimePoint now, Duration threshold) {
    return meta.modified && age_of(now, *meta.modified) >= threshold;
}

bool is_link(const fs::path& path) {
    auto meta = own_meta(path);
    return meta && meta.value().type == fs::file_type::symlink;
}

bool folder_followed(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string lower(std::string_view text) { return zr_mc::text::ascii_lower(text); }

std::string name_of(const fs::path& path) { return zr_mc::text::replace_invalid_utf8(path.filename().native()); }

// The regular files of a walk with their metadata; a root that is a link gives nothing.
template <class Visit>
void walk_files(const fs::path& root, Visit visit) {
    if (is_link(root)) return;
    walk_readable(root, WalkOrder::ParentsFirst, [&](const WalkEntry& entry) {
        if (entry.type == fs::file_type::regular) visit(entry);
    });
}

Leftover file_leftover(const fs::path& path, const Meta& meta, LeftoverKind kind,
                       std::optional<fs::path> prune_base = std::nullopt) {
    const bool link = meta.type == fs::file_type::symlink;
    return Leftover{path, std::move(prune_base), link ? 0 : meta.length, link ? 0u : 1u, false, kind};
}

// Newest first, stable, entries without a readable time last.
template <class T>
void newest_first(std::vector<std::pair<T, Meta>>& items) {
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (a.second.modified && b.second.modified) return *a.second.modified > *b.second.modified;
        return a.second.modified.has_value() && !b.second.modified.has_value();
    });
}

bool ends_with_ci(std::string_view name, std::string_view suffix) { return lower(name).ends_with(suffix); }

}  // namespace

std::string_view to_string(LeftoverKind kind) {
    switch (kind) {
    case LeftoverKind::Cache: return "Cache";
    case LeftoverKind::StartCache: return "StartCache";
    case LeftoverKind::Downloads: return "Downloads";
    case LeftoverKind::Logs: return "Logs";
    case LeftoverKind::CrashReports: return "CrashReports";
    }
    return "Cache";
}

std::vector<ListedEntry> list_folder(const fs::path& folder) {
    std::vector<ListedEntry> entries;
    if (is_link(folder)) return entries;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    while (!error && it != end) {
        std::error_code entry_error;
        auto type = it->symlink_status(entry_error).type();
        if (!entry_error && type != fs::file_type::not_found)
            entries.push_back({name_of(it->path()), it->path(), type});
        it.increment(error);
    }
    return entries;
}

Leftover measure_tree(const fs::path& path, LeftoverKind kind) {
    Leftover leftover{path, std::nullopt, 0, 0, true, kind};
    walk_files(path, [&](const WalkEntry& entry) {
        if (auto meta = own_meta(entry.path)) {
            leftover.bytes += meta->length;
            ++leftover.files;
        }
    });
    return leftover;
}

std::optional<fs::file_time_type> newest_change(const fs::path& folder) {
    std::optional<TimePoint> newest;
    auto consider = [&](const fs::path& path) {
        if (auto meta = own_meta(path); meta && meta->modified && (!newest || *meta->modified > *newest))
            newest = meta->modified;
    };
    consider(folder);
    if (!is_link(folder)) walk_readable(folder, WalkOrder::ParentsFirst, [&](const WalkEntry& entry) { consider(entry.path); });
    if (!newest) return std::nullopt;
    return fs::file_time_type::clock::from_sys(*newest);
}

namespace {

std::optional<TimePoint> newest_change_time(const fs::path& folder) {
    auto newest = newest_change(folder);
    if (!newest) return std::nullopt;
    return std::chrono::time_point_cast<TimePoint::duration>(fs::file_time_type::clock::to_sys(*newest));
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text) {
    const auto cut = text.find_first_of("-+");
    auto core = zr_mc::text::trim(text.substr(0, cut));
    if (core.empty()) return std::nullopt;
    std::vector<std::uint64_t> pieces;
    while (true) {
        const auto dot = core.find('.');
        auto piece = core.substr(0, dot);
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        if (piece.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : piece) {
            if (!ascii_digit(c)) return std::nullopt;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
        }
        pieces.push_back(value);
        if (dot == std::string_view::npos) break;
        core.remove_prefix(dot + 1);
    }
    return pieces;
}

std::vector<std::pair<fs::path, std::string>> find_updater_folders(const std::vector<ListedEntry>& entries,
                                                                   std::string_view prefix) {
    std::vector<std::pair<fs::path, std::string>> found;
    auto own_type = [](const ListedEntry& entry) {
        if (entry.type != fs::file_type::unknown) return entry.type;
        auto meta = own_meta(entry.path);
        return meta ? meta->type : fs::file_type::unknown;
    };
    for (const auto& entry : entries) {
        if (own_type(entry) != fs::file_type::directory) continue;
        if (!entry.name.starts_with(prefix)) continue;
        const std::string_view rest = std::string_view(entry.name).substr(prefix.size());
        constexpr std::string_view marker = "-updater-";
        const auto at = rest.rfind(marker);
        if (at == std::string_view::npos) continue;
        const auto version = rest.substr(0, at);
        const auto suffix = rest.substr(at + marker.size());
        if (version.empty() || !ascii_digit(version.front())) continue;
        if (suffix.empty() || !std::all_of(suffix.begin(), suffix.end(), ascii_alnum)) continue;
        const auto inside = list_folder(entry.path);
        if (inside.empty()) continue;
        const bool installers_only = std::all_of(inside.begin(), inside.end(), [&](const ListedEntry& file) {
            const auto name = lower(file.name);
            return own_type(file) == fs::file_type::regular && name.size() > 3 &&
                   (name.ends_with(".exe") || name.ends_with(".msi"));
        });
        if (installers_only) found.emplace_back(entry.path, std::string(version));
    }
    return found;
}

std::vector<Leftover> scan_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use,
                                     TimePoint now, ScanScope scope) {
    const auto& data = context.data_dir;
    std::vector<Leftover> out;
    auto idle = [&](const Meta& meta) { return old_enough(meta, now, policy.min_idle); };
    auto at_least = [&](Duration threshold) { return std::max(threshold, policy.min_idle); };

    // 1. Image caches.
    const std::pair<fs::path, std::uint64_t> caches[] = {{data / "cache" / "modrinth" / "icons", policy.icon_cache_cap_bytes},
                                                         {data / "cache" / "thumbs", policy.thumb_cache_cap_bytes}};
    for (const auto& [folder, cap] : caches) {
        if (scope == ScanScope::Light) break;
        std::vector<std::pair<fs::path, Meta>> files;
        walk_files(folder, [&](const WalkEntry& entry) {
            if (auto meta = own_meta(entry.path)) files.emplace_back(entry.path, *meta);
        });
        if (scope == ScanScope::Manual) {
            for (const auto& [path, meta] : files)
                if (idle(meta)) out.push_back(file_leftover(path, meta, LeftoverKind::Cache));
            continue;
        }
        newest_first(files);
        std::uint64_t total = 0;
        for (const auto& [path, meta] : files) {
            if (meta.modified && total + meta.length > cap && idle(meta)) out.push_back(file_leftover(path, meta, LeftoverKind::Cache));
            else total += meta.length;
        }
    }

    // 2. Start caches.
    std::optional<TimePoint> cutoff;
    if (now.time_since_epoch() - std::chrono::duration_cast<TimePoint::duration>(policy.unused_after) >
        TimePoint::min().time_since_epoch())
        cutoff = now - std::chrono::duration_cast<TimePoint::duration>(policy.unused_after);
    for (const auto& entry : list_folder(data / "cache" / "aot")) {
        if (entry.type != fs::file_type::regular) continue;
        auto meta = own_meta(entry.path);
        if (!meta || !meta->modified || !idle(*meta)) continue;
        const auto id = entry.name.substr(0, entry.name.find('.'));
        const bool orphan = !id.empty() && !folder_followed(data / "instances" / id);
        bool recent = true;
        if (scope == ScanScope::Full && !entry.name.ends_with(".tries") && cutoff) {
            TimePoint reference = *meta->modified;
            if (auto played = context.last_played_ms.find(id); played != context.last_played_ms.end() && played->second >= 0)
                reference = TimePoint(std::chrono::milliseconds(played->second));
            recent = reference >= *cutoff;
        }
        const bool busy = std::any_of(in_use.busy_game_dirs.begin(), in_use.busy_game_dirs.end(), [&](const fs::path& dir) {
            return dir.has_parent_path() && name_of(dir.parent_path()) == id;
        });
        if ((!recent && !busy) || scope == ScanScope::Manual || orphan)
            out.push_back(file_leftover(entry.path, *meta, LeftoverKind::StartCache));
    }

    // 3. Thumbnail folders of deleted instances: held back.
    std::vector<Leftover> held_thumbs;
    if (scope != ScanScope::Manual) {
        for (const auto& entry : list_folder(data / "cache" / "thumbs")) {
            auto type = entry.type;
            if (type == fs::file_type::unknown)
                if (auto meta = own_meta(entry.path)) type = meta->type;
            if (type != fs::file_type::directory && type != fs::file_type::symlink) continue;
            if (!folder_followed(data / "instances" / entry.name)) held_thumbs.push_back(measure_tree(entry.path, LeftoverKind::Cache));
        }
    }

    // 4. Unfinished downloads and work files: held back. Names first; metadata only for candidates.
    std::vector<Leftover> held_downloads;
    for (const char* name : {"cache", "meta", "versions", "libraries", "assets", "runtimes", "natives"}) {
        const auto base = data / name;
        walk_files(base, [&](const WalkEntry& entry) {
            const auto file = lower(name_of(entry.path));
            if (!file.ends_with(".part") && !file.ends_with(".tmp")) return;
            auto meta = own_meta(entry.path);
            if (meta && old_enough(*meta, now, at_least(policy.temp_age)))
                held_downloads.push_back(file_leftover(entry.path, *meta, LeftoverKind::Downloads, base));
        });
    }

    // 5. The launcher's log folder.
    std::vector<std::pair<ListedEntry, Meta>> game_logs;
    for (const auto& entry : list_folder(data / "logs")) {
        if (entry.type != fs::file_type::regular) continue;
        const auto& name = entry.name;
        if (name.size() >= 7 && name.starts_with("launch-") && name.ends_with(".args")) {
            auto meta = own_meta(entry.path);
            if (meta && old_enough(*meta, now, at_least(policy.temp_age)))
                out.push_back(file_leftover(entry.path, *meta, LeftoverKind::Downloads));
        } else if (name.starts_with("game-") && name.ends_with(".log")) {
            auto meta = own_meta(entry.path);
            game_logs.emplace_back(entry, meta.value_or(Meta{fs::file_type::regular, 0, std::nullopt}));
        }
    }
    newest_first(game_logs);
    std::uint64_t kept_bytes = 0;
    std::map<std::string, std::uint64_t> per_key;
    for (std::size_t i = 0; i < game_logs.size(); ++i) {
        const auto& [entry, meta] = game_logs[i];
        const auto middle = entry.name.size() >= 9 ? entry.name.substr(5, entry.name.size() - 9) : std::string();
        const auto dash = middle.rfind('-');
        const auto key = dash == std::string::npos ? middle : middle.substr(0, dash);
        const auto seen = per_key[key]++;
        const bool busy = std::find(in_use.busy_files.begin(), in_use.busy_files.end(), entry.path) != in_use.busy_files.end();
        bool leftover = false;
        if (i >= policy.game_logs_keep && !busy && meta.modified && idle(meta)) {
            leftover = kept_bytes + meta.length > policy.game_logs_cap_bytes ||
                       (scope != ScanScope::Light && seen >= policy.game_logs_keep &&
                        old_enough(meta, now, at_least(policy.game_logs_age)));
        }
        if (leftover) out.push_back(file_leftover(entry.path, meta, LeftoverKind::Logs));
        else kept_bytes += meta.length;
    }

    // 6. Per instance: packed old logs, crash reports and Java crash logs.
    if (scope != ScanScope::Light) {
        for (const auto& game : context.game_dirs) {
            if (std::find(in_use.busy_game_dirs.begin(), in_use.busy_game_dirs.end(), game) != in_use.busy_game_dirs.end()) continue;
            if (is_link(game)) continue;
            for (const auto& entry : list_folder(game / "logs")) {
                if (entry.type != fs::file_type::regular || !ends_with_ci(entry.name, ".log.gz")) continue;
                auto meta = own_meta(entry.path);
                if (meta && old_enough(*meta, now, at_least(policy.rotated_logs_age)))
                    out.push_back(file_leftover(entry.path, *meta, LeftoverKind::Logs));
            }
            auto keep_newest = [&](const fs::path& folder, auto matches, std::uint64_t keep, Duration age) {
                std::vector<std::pair<fs::path, Meta>> files;
                for (const auto& entry : list_folder(folder))
                    if (entry.type == fs::file_type::regular && matches(lower(entry.name)))
                        files.emplace_back(entry.path, own_meta(entry.path).value_or(Meta{fs::file_type::regular, 0, std::nullopt}));
                newest_first(files);
                for (std::size_t i = keep; i < files.size(); ++i)
                    if (old_enough(files[i].second, now, at_least(age)))
                        out.push_back(file_leftover(files[i].first, files[i].second, LeftoverKind::CrashReports));
            };
            keep_newest(game / "crash-reports", [](const std::string& name) { return name.ends_with(".txt"); },
                        policy.crash_reports_keep, policy.crash_reports_age);
            keep_newest(game, [](const std::string& name) { return name.starts_with("hs_err_pid") && name.ends_with(".log"); },
                        1, policy.jvm_crash_logs_age);
        }
    }

    // 7. The held-back leftovers.
    out.insert(out.end(), held_downloads.begin(), held_downloads.end());
    out.insert(out.end(), held_thumbs.begin(), held_thumbs.end());

    // 8. Loader installer and pack download leftovers.
    for (const auto& folder : {data / "cache" / "loader-install", data / "cache" / "modrinth" / "packs"}) {
        for (const auto& entry : list_folder(folder)) {
            auto meta = own_meta(entry.path);
            if (!meta) continue;
            if (meta->type == fs::file_type::directory) {
                auto newest = newest_change_time(entry.path);
                if (newest && age_of(now, *newest) >= policy.temp_age)
                    out.push_back(measure_tree(entry.path, LeftoverKind::Downloads));
            } else if (old_enough(*meta, now, at_least(policy.temp_age))) {
                out.push_back(file_leftover(entry.path, *meta, LeftoverKind::Downloads));
            }
        }
    }

    // 9. The updater's work folders in the temporary folder.
    if (context.temp_dir && !zr_mc::text::trim(context.app_name).empty()) {
        const auto running = parse_version(context.app_version);
        for (const auto& [folder, version] : find_updater_folders(list_folder(*context.temp_dir), context.app_name + "-")) {
            const auto found = parse_version(version);
            const Duration threshold = found && running && !(*found > *running) ? policy.min_idle : policy.temp_age;
            auto newest = newest_change_time(folder);
            if (newest && age_of(now, *newest) >= threshold) out.push_back(measure_tree(folder, LeftoverKind::Downloads));
        }
    }
    return out;
}

std::vector<KindTotal> measure_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use,
                                         TimePoint now) {
    std::map<LeftoverKind, KindTotal> totals;
    for (const auto& leftover : scan_leftovers(context, policy, in_use, now, ScanScope::Manual)) {
        auto& total = totals.try_emplace(leftover.kind, KindTotal{0, 0, leftover.kind}).first->second;
        total.bytes += leftover.bytes;
        total.files += leftover.files;
    }
    std::vector<KindTotal> out;
    for (const auto& [kind, total] : totals) out.push_back(total);
    return out;
}

void prune_empty_parents(const fs::path& file, const fs::path& base) {
    auto inside = [&base](const fs::path& folder) {
        auto b = base.begin(), f = folder.begin();
        for (; b != base.end(); ++b, ++f)
            if (f == folder.end() || *f != *b) return false;
        return true;
    };
    fs::path folder = file.parent_path();
    while (!folder.empty()) {
        if (folder == base || folder.parent_path() == base || !inside(folder)) return;
        if (::rmdir(folder.c_str()) != 0) return;
        const auto parent = folder.parent_path();
        if (parent == folder) return;
        folder = parent;
    }
}

Removed remove_tree(const fs::path& path) {
    auto root = own_meta(path);
    if (!root) return {};
    if (root->type == fs::file_type::symlink) {
        if (auto removed = remove_link(path); !removed)
            ZR_DEBUG(TARGET, "kept a link", {"path", path}, {"error", removed.error().message()});
        return {};
    }
    std::vector<WalkEntry> entries;
    walk_readable(path, WalkOrder::ContentsFirst, [&](const WalkEntry& entry) { entries.push_back(entry); });
    Removed removed;
    for (const auto& entry : entries) {
        if (entry.type == fs::file_type::symlink) {
            (void)remove_link(entry.path);
        } else if (entry.type == fs::file_type::directory) {
            (void)::rmdir(entry.path.c_str());
        } else {
            const auto meta = own_meta(entry.path);
            if (::unlink(entry.path.c_str()) == 0) {
                removed.bytes += meta ? meta->length : 0;
                ++removed.files;
            }
        }
    }
    if (root->type == fs::file_type::directory) (void)::rmdir(path.c_str());
    return removed;
}

namespace {

Removed remove_one(const Leftover& leftover) {
    if (leftover.whole_tree) return remove_tree(leftover.path);
    if (::unlink(leftover.path.c_str()) != 0) {
        ZR_DEBUG(TARGET, "kept a file in use", {"path", leftover.path},
                 {"error", std::error_code(errno, std::system_category()).message()});
        return {};
    }
    if (leftover.prune_base) prune_empty_parents(leftover.path, *leftover.prune_base);
    return {leftover.bytes, leftover.files};
}

std::string kind_list(const std::vector<LeftoverKind>& kinds) {
    std::string out = "[";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) out += ", ";
        out += to_string(kinds[i]);
    }
    return out + "]";
}

}  // namespace

Removed clean_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use, TimePoint now,
                        const std::vector<LeftoverKind>& kinds) {
    Removed total;
    for (const auto& leftover : scan_leftovers(context, policy, in_use, now, ScanScope::Manual)) {
        if (std::find(kinds.begin(), kinds.end(), leftover.kind) == kinds.end()) continue;
        const auto removed = remove_one(leftover);
        total.bytes += removed.bytes;
        total.files += removed.files;
    }
    ZR_INFO(TARGET, "cleaned leftovers", {"freed", total.bytes}, {"files", total.files}, {"kinds", kind_list(kinds)});
    return total;
}

Removed remove_leftovers(const ScanContext& context, const Policy& policy, const InUse& in_use, TimePoint now,
                         ScanScope scope) {
    Removed total;
    for (const auto& leftover : scan_leftovers(context, policy, in_use, now, scope)) {
        const auto removed = remove_one(leftover);
        total.bytes += removed.bytes;
        total.files += removed.files;
    }
    if (total.files > 0) ZR_INFO(TARGET, "removed leftovers", {"freed", total.bytes}, {"files", total.files});
    return total;
}

TidyReport tidy_trash(const ScanContext& context, const Policy& policy, const InUse& in_use, TimePoint now,
                      std::optional<std::uint64_t> trash_cap, ScanScope scope) {
    namespace trash = zr_mc::gamefiles::trash;
    TidyReport report;
    const auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const trash::PurgePolicy rule{.cap = trash_cap,
                                  .ttl = std::chrono::duration_cast<std::chrono::milliseconds>(policy.trash_keep),
                                  .orphan_age = std::chrono::hours(24)};
    if (auto purged = trash::purge_expired(context.data_dir / "trash", rule, since_epoch)) {
        report.trash_removed = purged->removed;
        report.trash_freed = purged->freed;
    } else {
        ZR_WARN(TARGET, "could not tidy the launcher trash", {"error", zr_mc::to_string(purged.error())});
    }
    const auto removed = remove_leftovers(context, policy, in_use, now, scope);
    report.freed = removed.bytes;
    report.files = removed.files;
    return report;
}

}  // namespace zr_data::housekeeping
