#include "zr_data/relocate.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "relocate_files.hpp"
#include "zr_data/files.hpp"
#include "zr_data/identity.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"


namespace zr_data::relocate {

namespace fs = std::filesystem;

namespace {

constexpr const char* relocate_target = "zr_data::relocate";

// The JSON library's own check: dumping refuses text that is not UTF-8.
bool relocate_valid_utf8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

std::expected<std::string, Error> path_text(const fs::path& path) {
    if (!relocate_valid_utf8(path.native())) return std::unexpected(Error::json("path contains invalid UTF-8 characters"));
    return path.native();
}

std::string read_path_text(const nlohmann::json& value) {
    if (!value.is_string()) throw std::runtime_error("expected a path as a string, found " + zr_json::describe_unexpected(value));
    return value.get<std::string>();
}

bool status_readable(const fs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

}  // namespace

// ---- Pointer and marker -------------------------------------------------------------------

std::optional<Pointer> parse_pointer(std::string_view text, std::string* error) {
    auto document = zr_json::parse_strict(text);
    if (!document) {
        if (error) *error = document.error().message;
        return std::nullopt;
    }
    Pointer pointer;
    try {
        const auto& json = *document;
        const nlohmann::json* previous = nullptr;
        if (json.is_array()) {
            if (json.size() != 2) throw std::runtime_error("expected an array of two elements");
            pointer.root = read_path_text(json.at(0));
            previous = &json.at(1);
        } else if (json.is_object()) {
            auto root = json.find("root");
            if (root == json.end()) throw std::runtime_error(zr_json::missing_field("root"));
            pointer.root = read_path_text(*root);
            if (auto found = json.find("previous"); found != json.end()) previous = &*found;
        } else {
            throw std::runtime_error("expected a pointer object, found " + zr_json::describe_unexpected(json));
        }
        if (previous) {
            if (!previous->is_array()) throw std::runtime_error("expected a list of paths, found " + zr_json::describe_unexpected(*previous));
            for (const auto& item : *previous) pointer.previous.emplace_back(read_path_text(item));
        }
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
    return pointer;
}

std::expected<std::string, Error> pointer_text(const Pointer& pointer) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    auto root = path_text(pointer.root);
    if (!root) return std::unexpected(root.error());
    writer.key("root");
    writer.string(*root);
    if (!pointer.previous.empty()) {
        writer.key("previous");
        writer.begin_array();
        for (const auto& folder : pointer.previous) {
            auto text = path_text(folder);
            if (!text) return std::unexpected(text.error());
            writer.string(*text);
        }
        writer.end_array();
    }
    writer.end_object();
    return std::move(writer).text();
}

std::optional<Pointer> read_pointer(const fs::path& pointer_path) {
    auto text = read_text(pointer_path);
    if (!text) return std::nullopt;
    std::string error;
    auto pointer = parse_pointer(*text, &error);
    if (!pointer) {
        ZR_WARN(relocate_target, "ignoring an unreadable data folder pointer", {"path", pointer_path}, {"error", error});
        return std::nullopt;
    }
    if (pointer->root.empty() || !pointer->root.native().starts_with('/')) return std::nullopt;
    return pointer;
}

std::optional<fs::path> resolve_moved_root(const fs::path& pointer_path) {
    auto pointer = read_pointer(pointer_path);
    if (!pointer) return std::nullopt;
    std::error_code error;
    if (fs::is_directory(pointer->root, error)) return pointer->root;
    ZR_WARN(relocate_target, "the moved data folder is missing; using the default one", {"root", pointer->root});
    return std::nullopt;
}

std::expected<void, Error> write_pointer(const fs::path& pointer_path, const Pointer& pointer) {
    auto parent = pointer_path.parent_path();
    if (!parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) return std::unexpected(Error::io(parent, error));
    }
    auto text = pointer_text(pointer);
    if (!text) return std::unexpected(text.error());
    return detail::replace_durably(pointer_path, *text);
}

std::optional<MovedMarker> parse_marker(std::string_view text, std::string* error) {
    auto document = zr_json::parse_strict(text);
    if (!document) {
        if (error) *error = document.error().message;
        return std::nullopt;
    }
    try {
        if (!document->is_object()) throw std::runtime_error("expected a marker object, found " + zr_json::describe_unexpected(*document));
        auto moved_to = document->find("movedTo");
        if (moved_to == document->end()) throw std::runtime_error(zr_json::missing_field("movedTo"));
        return MovedMarker{read_path_text(*moved_to)};
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
}

std::expected<std::string, Error> marker_text(const MovedMarker& marker) {
    auto moved_to = path_text(marker.moved_to);
    if (!moved_to) return std::unexpected(moved_to.error());
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("movedTo");
    writer.string(*moved_to);
    writer.end_object();
    return std::move(writer).text();
}

std::optional<MovedMarker> read_marker(const fs::path& folder) {
    auto text = read_text(folder / marker_file_name);
    if (!text) return std::nullopt;
    return parse_marker(*text);
}

std::expected<void, Error> write_marker(const fs::path& folder, const MovedMarker& marker) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(Error::io(folder, error));
    auto text = marker_text(marker);
    if (!text) return std::unexpected(text.error());
    return detail::replace_durably(folder / marker_file_name, *text);
}

// ---- Path comparison ------------------------------------------------------------------------

fs::path comparable_path(const fs::path& path) {
    fs::path current = path;
    // "/a/b/" names the folder b.
    while (current.has_relative_path() && current.filename().empty()) current = current.parent_path();
    std::vector<fs::path> trailing;
    while (!status_readable(current)) {
        auto name = current.filename();
        if (name.empty() || name == "." || name == ".." || !current.has_relative_path()) break;
        trailing.push_back(name);
        current = current.parent_path();
        if (current.empty()) break;
    }
    std::error_code error;
    auto canonical = current.empty() ? current : fs::canonical(current, error);
    if (error || canonical.empty()) canonical = current;
    for (auto name = trailing.rbegin(); name != trailing.rend(); ++name) canonical /= *name;
    return detail::lexically_cleaned(canonical);
}

bool same_place(const fs::path& a, const fs::path& b) {
    auto left = comparable_path(a), right = comparable_path(b);
    return std::equal(left.begin(), left.end(), right.begin(), right.end());
}

bool strictly_inside(const fs::path& path, const fs::path& folder) {
    auto inner = comparable_path(path), outer = comparable_path(folder);
    if (std::equal(inner.begin(), inner.end(), outer.begin(), outer.end())) return false;
    return detail::starts_with_components(inner, outer);
}

// ---- Checking a pick --------------------------------------------------------------------------

std::expected<fs::path, Error> check_target(const fs::path& current, const fs::path& picked) {
    auto refuse = [](fs::path to, MoveReason reason) {
        Error error;
        error.kind = ErrorKind::Move;
        error.path = std::move(to);
        error.reason = reason;
        return std::unexpected(std::move(error));
    };
    if (picked.empty() || !picked.native().starts_with('/')) return refuse(picked, MoveReason::NotAbsolute);
    if (same_place(picked, current)) return refuse(picked, MoveReason::Same);
    std::error_code error;
    auto picked_status = fs::status(picked, error);
    if (!error && fs::exists(picked_status) && !fs::is_directory(picked_status)) return refuse(picked, MoveReason::NotAFolder);

    fs::path base = picked;
    while (base.has_relative_path() && base.filename().empty()) base = base.parent_path();
    auto name = base.filename().string();
    bool already = name.size() == target_folder_name.size() &&
                   std::equal(name.begin(), name.end(), target_folder_name.begin(), [](char a, char b) {
                       auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
                       return lower(a) == lower(b);
                   });
    fs::path target = already ? base : base / target_folder_name;

    if (same_place(target, current)) return refuse(target, MoveReason::Same);
    if (strictly_inside(target, current)) return refuse(target, MoveReason::InsideCurrent);
    if (strictly_inside(current, target)) return refuse(target, MoveReason::ContainsCurrent);
    auto status = fs::status(target, error);
    if (error || !fs::exists(status)) return target;
    if (!fs::is_directory(status)) return refuse(target, MoveReason::NotAFolder);
    fs::directory_iterator listing(target, error);
    if (error) return std::unexpected(Error::io(target, error));
    if (listing != fs::directory_iterator()) return refuse(target, MoveReason::NotEmpty);
    return target;
}

// ---- Committing -------------------------------------------------------------------------------

std::expected<void, Error> commit_move(const fs::path& pointer_path, const fs::path& old_root, const fs::path& new_root) {
    std::vector<fs::path> pending;
    if (auto pointer = read_pointer(pointer_path); pointer && same_place(pointer->root, old_root)) pending = pointer->previous;
    std::vector<fs::path> kept;
    for (const auto& folder : pending) {
        std::error_code error;
        if (!fs::exists(folder, error)) continue;
        bool overlaps = false;
        for (const auto& root : {old_root, new_root})
            overlaps = overlaps || same_place(folder, root) || strictly_inside(folder, root) || strictly_inside(root, folder);
        if (!overlaps) kept.push_back(folder);
    }
    if (auto marked = write_marker(old_root, MovedMarker{new_root}); !marked) return marked;
    Pointer pointer{new_root, {old_root}};
    pointer.previous.insert(pointer.previous.end(), kept.begin(), kept.end());
    if (auto written = write_pointer(pointer_path, pointer); !written) {
        std::error_code ignored;
        fs::remove(old_root / marker_file_name, ignored);
        return written;
    }
    return {};
}

// ---- Finishing --------------------------------------------------------------------------------

std::map<std::string, fs::path> parse_user_dirs(std::string_view text, const fs::path& home) {
    std::map<std::string, fs::path> folders;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        auto line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? text.size() + 1 : end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string key(line.substr(0, equals));
        auto value = line.substr(equals + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        fs::path folder;
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (home.empty()) continue;
            folder = value == "$HOME" ? home : home / std::string(value.substr(6));
        } else if (value.starts_with('/')) {
            folder = std::string(value);
        } else {
            continue;
        }
        folders[key] = folder;
    }
    return folders;
}

std::vector<fs::path> personal_folders() {
    fs::path home;
    if (const char* variable = std::getenv("HOME"); variable && *variable == '/') home = variable;
    if (home.empty()) {
        if (auto* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir == '/') home = entry->pw_dir;
    }
    auto data = data_home();
    auto config = config_home();
    std::map<std::string, fs::path> user_dirs;
    if (config)
        if (auto text = read_text(*config / "user-dirs.dirs")) user_dirs = parse_user_dirs(*text, home);
    std::vector<fs::path> folders;
    if (!home.empty()) folders.push_back(home);
    for (const char* key : {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR"})
        if (auto found = user_dirs.find(key); found != user_dirs.end()) folders.push_back(found->second);
    for (const auto& folder : {data, config})
        if (folder) folders.push_back(*folder);
    return folders;
}

std::expected<void, std::error_code> remove_tree(const fs::path& folder) {
    auto attempt = [&]() -> std::error_code {
        std::error_code error;
        fs::remove_all(folder, error);
        if (error == std::errc::no_such_file_or_directory) return {};
        return error;
    };
    auto first = attempt();
    if (!first) return {};
    if (!attempt()) return {};
    return std::unexpected(first);
}

namespace {

// The marker goes last, so that a folder that could be deleted only in part still proves its
// move at the next try.
std::expected<void, std::error_code> remove_old_folder(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator listing(folder, error); !error && listing != fs::directory_iterator(); listing.increment(error))
        if (listing->path().filename() != marker_file_name) entries.push_back(listing->path());
    if (error && error != std::errc::no_such_file_or_directory) return std::unexpected(error);
    for (const auto& entry : entries)
        if (auto removed = remove_tree(entry); !removed) return removed;
    return remove_tree(folder);
}

}  // namespace

std::expected<FinishOutcome, Error> finish_move(const fs::path& pointer_path, const fs::path& in_use,
                                                const std::optional<fs::path>& default_root,
                                                const std::vector<fs::path>& personal) {
    FinishOutcome outcome;
    auto pointer = read_pointer(pointer_path);
    if (!pointer || pointer->previous.empty()) return outcome;
    if (!same_place(pointer->root, in_use)) {
        outcome.kind = FinishOutcome::Kind::NotFromMoved;
        return outcome;
    }
    outcome.kind = FinishOutcome::Kind::Done;

    // A marker proves the move when it names the folder in use, directly or through the
    // markers of later moves among the listed folders.
    auto marker_proves = [&](const fs::path& folder) {
        fs::path looking = folder;
        for (std::size_t step = 0; step < pointer->previous.size(); ++step) {
            auto marker = read_marker(looking);
            if (!marker) return false;
            if (same_place(marker->moved_to, in_use)) return true;
            auto next = std::find_if(pointer->previous.begin(), pointer->previous.end(),
                                     [&](const fs::path& other) { return same_place(marker->moved_to, other); });
            if (next == pointer->previous.end()) return false;
            looking = *next;
        }
        return false;
    };
    auto decide = [&](const fs::path& folder) -> std::optional<std::string_view> {
        if (same_place(folder, in_use) || strictly_inside(folder, in_use) || strictly_inside(in_use, folder)) return kept_overlaps;
        // Whatever the pointer says, a relative path is no place a move left.
        if (!folder.is_absolute()) return kept_no_marker;
        auto comparable = comparable_path(folder);
        if (!comparable.has_relative_path()) return kept_personal;
        for (const auto& own : personal)
            if (same_place(folder, own) || strictly_inside(own, folder)) return kept_personal;
        if (!status_readable(folder)) return kept_gone;
        if (!marker_proves(folder)) return kept_no_marker;
        return std::nullopt;
    };

    // Every folder is decided before any is deleted: an older folder's marker may lead
    // through a later one.
    std::vector<std::optional<std::string_view>> decisions;
    for (const auto& folder : pointer->previous) decisions.push_back(decide(folder));
    std::vector<fs::path> retry;
    for (std::size_t index = 0; index < pointer->previous.size(); ++index) {
        const auto& folder = pointer->previous[index];
        if (auto reason = decisions[index]) {
            outcome.kept.push_back({folder, std::string(*reason)});
            continue;
        }
        if (auto removed = remove_old_folder(folder); !removed) {
            ZR_WARN(relocate_target, "could not delete an old data folder yet", {"previous", folder},
                    {"error", removed.error().message()});
            outcome.kept.push_back({folder, std::string(kept_in_use)});
            retry.push_back(folder);
            continue;
        }
        outcome.deleted.push_back(folder);
    }
    outcome.retry = !retry.empty();

    if (default_root && retry.empty() && same_place(pointer->root, *default_root)) {
        std::error_code error;
        if (!fs::remove(pointer_path, error) && error && error != std::errc::no_such_file_or_directory)
            return std::unexpected(Error::io(pointer_path, error));
    } else if (auto written = write_pointer(pointer_path, Pointer{pointer->root, retry}); !written) {
        return std::unexpected(written.error());
    }
    return outcome;
}

// ---- Sizes ---------------------------------------------------------------------------------------

std::uint64_t folder_size(const fs::path& folder) {
    std::uint64_t total = 0;
    walk_readable(folder, WalkOrder::ParentsFirst, [&](const WalkEntry& entry) {
        if (entry.type == fs::file_type::regular) total += entry.size;
    });
    return total;
}

zr_data::Usage overview_sizes(const fs::path& data_dir) {
    zr_data::Usage usage;
    if (auto free = available_space(data_dir)) usage.free = *free;
    usage.cache = folder_size(data_dir / "cache");
    usage.logs = folder_size(data_dir / "logs");
    return usage;
}

}  // namespace zr_data::relocate
