#include "zr_auth/history.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "text.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_auth/skins.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"

namespace zr_auth::history {
namespace fs = std::filesystem;
using model::SkinVariant;
using model::Time;
using model::Uuid;

namespace {

constexpr const char* target = "zr_auth::history";
constexpr std::uint64_t history_limit = 1'048'576;
constexpr std::uint64_t picture_limit = 2'097'152;
constexpr std::size_t read_elements = 500;
constexpr std::uint8_t png_signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::error_code last_error() { return {errno, std::system_category()}; }

bool starts_with_png(const Bytes& bytes) {
    return bytes.size() >= 8 && std::equal(std::begin(png_signature), std::end(png_signature), bytes.begin());
}

using mojang_lookup::is_texture_id;

constexpr std::string_view source_words[] = {"launcher", "profile"};
constexpr std::string_view variant_words[] = {"classic", "slim"};
constexpr std::string_view entry_keys[] = {"textureId", "variant", "firstSeen", "lastWorn", "source", "favorite"};

std::optional<HistoryEntry> read_entry(const zr_json::Json& value, const zr_json::RepeatedKeyLog& log) {
    std::vector<const zr_json::Json*> fields(6, nullptr);
    if (value.is_object()) {
        for (auto key : log.repeated_in(value))
            if (std::ranges::find(entry_keys, key) != std::end(entry_keys)) return std::nullopt;
        for (std::size_t i = 0; i < 6; ++i)
            if (auto found = value.find(std::string(entry_keys[i])); found != value.end()) fields[i] = &*found;
    } else if (value.is_array()) {
        if (value.size() != 5 && value.size() != 6) return std::nullopt;
        for (std::size_t i = 0; i < value.size(); ++i) fields[i] = &value[i];
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 5; ++i)
        if (!fields[i] || !fields[i]->is_string()) return std::nullopt;
    HistoryEntry entry;
    entry.texture_id = detail::lower_ascii(fields[0]->get_ref<const std::string&>());
    auto variant = model::skin_variant_from(fields[1]->get_ref<const std::string&>());
    auto first_seen = model::parse_time(fields[2]->get_ref<const std::string&>());
    auto last_worn = model::parse_time(fields[3]->get_ref<const std::string&>());
    const auto& source = fields[4]->get_ref<const std::string&>();
    if (!variant || !first_seen || !last_worn) return std::nullopt;
    if (source == "launcher")
        entry.source = HistorySource::Launcher;
    else if (source == "profile")
        entry.source = HistorySource::Profile;
    else
        return std::nullopt;
    if (fields[5]) {
        if (!fields[5]->is_boolean()) return std::nullopt;
        entry.favorite = fields[5]->get<bool>();
    }
    entry.variant = *variant;
    entry.first_seen = *first_seen;
    entry.last_worn = *last_worn;
    if (!is_texture_id(entry.texture_id)) return std::nullopt;
    return entry;
}

void set_aside_damaged(const fs::path& path) {
    ZR_WARN(target, "skin history damaged, starting a new one", {"path", path.string()});
    std::error_code error;
    fs::rename(path, fs::path(path.string() + ".corrupt"), error);
    if (error) ZR_WARN(target, "could not move the damaged skin history aside", {"error", error.message()});
}

// Merges a removed or moved entry into the one that now holds its id.
void merge_into(HistoryEntry& kept, const HistoryEntry& earlier) {
    kept.favorite = kept.favorite || earlier.favorite;
    kept.first_seen = std::min(kept.first_seen, earlier.first_seen);
    kept.source = earlier.source;
}

std::optional<std::chrono::seconds> age_of(const fs::path& path, std::chrono::system_clock::time_point now) {
    std::error_code error;
    auto written = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    auto at = std::chrono::file_clock::to_sys(written);
    if (at > now) return std::nullopt;
    return std::chrono::duration_cast<std::chrono::seconds>(now - at);
}

bool ends_with(std::string_view name, std::string_view suffix) { return name.size() >= suffix.size() && name.ends_with(suffix); }

}  // namespace

// ---- Files ----------------------------------------------------------------------------------

std::expected<void, std::error_code> write_file_atomic(const fs::path& path, std::string_view bytes, Flush flush) {
    if (auto parent = path.parent_path(); !parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) return std::unexpected(error);
    }
    const fs::path temporary = path.string() + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(last_error());
    auto fail = [&](std::error_code cause) -> std::expected<void, std::error_code> {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(cause);
    };
    std::string_view rest = bytes;
    while (!rest.empty()) {
        auto written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(last_error());
        if (written == 0) return fail(std::make_error_code(std::errc::io_error));
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (flush == Flush::Yes) {
        int synced;
        do synced = ::fsync(fd); while (synced != 0 && errno == EINTR);
        if (synced != 0) return fail(last_error());
    }
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) return fail(last_error());
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(last_error());
    return {};
}

std::expected<std::optional<Bytes>, std::error_code> read_file_limited(const fs::path& path, std::uint64_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_error());
    Bytes bytes;
    std::uint8_t buffer[65536];
    while (true) {
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            auto error = last_error();
            ::close(fd);
            return std::unexpected(error);
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            ::close(fd);
            return std::optional<Bytes>{};
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(fd);
    return std::optional<Bytes>(std::move(bytes));
}

// ---- Entries and the file format ------------------------------------------------------------

std::string_view to_string(HistorySource source) {
    switch (source) {
    case HistorySource::Launcher: return "launcher";
    case HistorySource::Profile: return "profile";
    }
    return "profile";
}

fs::path history_file_path(const fs::path& folder, const Uuid& account) {
    return folder / "history" / (account.simple() + ".json");
}

fs::path texture_file_path(const fs::path& folder, std::string_view texture_id) {
    return folder / "textures" / (std::string(texture_id) + ".png");
}

fs::path thumb_path(const fs::path& folder, std::string_view texture_id, SkinVariant variant) {
    return folder / "thumbs" / (std::string(texture_id) + "-" + std::string(model::to_string(variant)) + ".png");
}

std::optional<std::vector<HistoryEntry>> parse_history_text(std::string_view text) {
    zr_json::RepeatedKeyLog log;
    auto document = zr_json::parse_strict(text, {zr_json::RepeatedKeys::RefuseKnown, 0}, &log);
    if (!document || !document->is_object()) return std::nullopt;
    auto found = document->find("entries");
    if (found == document->end() || !found->is_array()) return std::nullopt;
    std::vector<HistoryEntry> entries;
    std::set<std::string> seen;
    std::size_t looked_at = 0;
    for (const auto& element : *found) {
        if (looked_at++ == read_elements) break;
        auto entry = read_entry(element, log);
        if (!entry || !seen.insert(entry->texture_id).second) continue;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

std::string write_history_text(const Uuid& account, const std::vector<HistoryEntry>& entries) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("profile");
    writer.string(account.simple());
    writer.key("entries");
    writer.begin_array();
    for (const auto& entry : entries) {
        writer.begin_object();
        writer.key("textureId");
        writer.string(entry.texture_id);
        writer.key("variant");
        writer.string(model::to_string(entry.variant));
        writer.key("firstSeen");
        writer.string(model::format_time(entry.first_seen));
        writer.key("lastWorn");
        writer.string(model::format_time(entry.last_worn));
        writer.key("source");
        writer.string(to_string(entry.source));
        writer.key("favorite");
        writer.boolean(entry.favorite);
        writer.end_object();
    }
    writer.end_array();
    writer.end_object();
    std::string text = std::move(writer).text();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::expected<std::vector<HistoryEntry>, AuthError> read_history_file(const fs::path& folder, const Uuid& account) {
    const auto path = history_file_path(folder, account);
    auto read = read_file_limited(path, history_limit);
    if (!read) {
        if (read.error() == std::errc::no_such_file_or_directory) return std::vector<HistoryEntry>{};
        return std::unexpected(AuthError::storage("read", path, read.error()));
    }
    std::optional<std::vector<HistoryEntry>> entries;
    if (*read) entries = parse_history_text(std::string_view(reinterpret_cast<const char*>((*read)->data()), (*read)->size()));
    if (!entries) {
        set_aside_damaged(path);
        return std::vector<HistoryEntry>{};
    }
    return std::move(*entries);
}

std::expected<void, AuthError> write_history_file(const fs::path& folder, const Uuid& account,
                                                  const std::vector<HistoryEntry>& entries) {
    const auto path = history_file_path(folder, account);
    if (auto written = write_file_atomic(path, write_history_text(account, entries), Flush::Yes); !written)
        return std::unexpected(AuthError::storage("write", path, written.error()));
    return {};
}

void sort_for_display(std::vector<HistoryEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const HistoryEntry& left, const HistoryEntry& right) {
        if (left.favorite != right.favorite) return left.favorite;
        if (left.last_worn != right.last_worn) return left.last_worn > right.last_worn;
        if (left.first_seen != right.first_seen) return left.first_seen > right.first_seen;
        return left.texture_id < right.texture_id;
    });
}

// ---- Cached pictures --------------------------------------------------------------------------

std::optional<Bytes> read_cached_texture(const fs::path& folder, std::string_view texture_id) {
    if (!is_texture_id(texture_id)) return std::nullopt;
    auto read = read_file_limited(texture_file_path(folder, texture_id), picture_limit);
    if (!read || !*read) return std::nullopt;
    auto& bytes = **read;
    if (!skins::check_skin_file(bytes)) return std::nullopt;
    return std::move(bytes);
}

std::optional<Bytes> read_cached_thumb(const fs::path& folder, std::string_view texture_id, SkinVariant variant) {
    if (!is_texture_id(texture_id)) return std::nullopt;
    auto read = read_file_limited(thumb_path(folder, texture_id, variant), picture_limit);
    if (!read || !*read || !starts_with_png(**read)) return std::nullopt;
    return std::move(**read);
}

std::expected<void, AuthError> write_cached_texture(const fs::path& folder, std::string_view texture_id, const Bytes& bytes) {
    if (!is_texture_id(texture_id)) return std::unexpected(error_with_detail(AuthStep::Texture, "invalid texture id"));
    const auto path = texture_file_path(folder, texture_id);
    auto written = write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Flush::No);
    if (!written) return std::unexpected(AuthError::storage("write", path, written.error()));
    return {};
}

// ---- The store --------------------------------------------------------------------------------

SkinHistory::SkinHistory(fs::path folder, const zr_rt::Clock& clock) : folder_(std::move(folder)), clock_(clock) {}

std::vector<HistoryEntry> SkinHistory::load_history(const Uuid& account) {
    std::lock_guard lock(history_mutex_);
    auto entries = read_history_file(folder_, account);
    if (!entries) {
        ZR_WARN(target, "skin history not readable", {"code", support_code(entries.error())});
        return {};
    }
    sort_for_display(*entries);
    return std::move(*entries);
}

std::optional<HistoryEntry> SkinHistory::find_entry(const Uuid& account, std::string_view texture_id) {
    std::lock_guard lock(history_mutex_);
    auto entries = read_history_file(folder_, account);
    if (!entries) return std::nullopt;
    for (auto& entry : *entries)
        if (entry.texture_id == texture_id) return std::move(entry);
    return std::nullopt;
}

std::expected<void, AuthError> SkinHistory::record_skin(const Uuid& account, const model::Skin& skin, HistorySource source,
                                                        Time now) {
    if (skin.alias) return {};
    auto texture_id = mojang_lookup::texture_id_from_url(skin.url);
    if (!texture_id) return {};

    std::lock_guard lock(history_mutex_);
    auto read = read_history_file(folder_, account);
    if (!read) return std::unexpected(std::move(read.error()));
    auto& entries = *read;

    std::optional<std::size_t> newest;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!newest || entries[i].last_worn >= entries[*newest].last_worn) newest = i;

    auto existing = std::ranges::find(entries, *texture_id, &HistoryEntry::texture_id);
    std::size_t recorded;
    if (existing != entries.end()) {
        recorded = static_cast<std::size_t>(existing - entries.begin());
        const bool recent = existing->last_worn > now || now - existing->last_worn < std::chrono::hours(1);
        const bool is_newest = newest == recorded;
        const bool variant_changed = existing->variant != skin.variant;
        existing->variant = skin.variant;
        if (!(is_newest && recent)) existing->last_worn = std::max(existing->last_worn, now);
        if (is_newest && recent && !variant_changed) return {};
    } else {
        recorded = entries.size();
        entries.push_back({*texture_id, skin.variant, now, now, source, false});
    }

    // Beyond the kept number of non-favourites the oldest go; never the skin just recorded.
    const auto plain = static_cast<std::size_t>(std::ranges::count(entries, false, &HistoryEntry::favorite));
    if (plain > kept_entries) {
        std::vector<std::size_t> candidates;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].favorite && i != recorded) candidates.push_back(i);
        std::ranges::sort(candidates, [&](std::size_t left, std::size_t right) {
            const auto& a = entries[left];
            const auto& b = entries[right];
            return std::tie(a.last_worn, a.first_seen, a.texture_id) < std::tie(b.last_worn, b.first_seen, b.texture_id);
        });
        candidates.resize(std::min(candidates.size(), plain - kept_entries));
        std::set<std::size_t> dropped(candidates.begin(), candidates.end());
        std::vector<HistoryEntry> kept;
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!dropped.contains(i)) kept.push_back(std::move(entries[i]));
        entries = std::move(kept);
    }
    return write_history_file(folder_, account, entries);
}

std::expected<bool, AuthError> SkinHistory::set_favorite(const Uuid& account, std::string_view texture_id, bool favorite) {
    std::lock_guard lock(history_mutex_);
    auto read = read_history_file(folder_, account);
    if (!read) return std::unexpected(std::move(read.error()));
    auto found = std::ranges::find(*read, texture_id, &HistoryEntry::texture_id);
    if (found == read->end()) return false;
    if (found->favorite != favorite) {
        found->favorite = favorite;
        if (auto written = write_history_file(folder_, account, *read); !written) return std::unexpected(std::move(written.error()));
    }
    return true;
}

std::expected<bool, AuthError> SkinHistory::remove_entry(const Uuid& account, std::string_view texture_id) {
    std::lock_guard lock(history_mutex_);
    auto read = read_history_file(folder_, account);
    if (!read) return std::unexpected(std::move(read.error()));
    auto found = std::ranges::find(*read, texture_id, &HistoryEntry::texture_id);
    if (found == read->end()) return false;
    HistoryEntry removed = std::move(*found);
    read->erase(found);
    if (auto written = write_history_file(folder_, account, *read); !written) return std::unexpected(std::move(written.error()));
    const auto now = clock_.steady_now();
    std::lock_guard undo_lock(undo_mutex_);
    std::erase_if(undo_, [&](const auto& record) { return now - record.second.removed_at >= undo_window; });
    undo_[{account, std::string(texture_id)}] = {std::move(removed), now};
    return true;
}

std::expected<bool, AuthError> SkinHistory::restore_entry(const Uuid& account, std::string_view texture_id) {
    std::lock_guard lock(history_mutex_);
    std::optional<Undo> record;
    {
        std::lock_guard undo_lock(undo_mutex_);
        auto found = undo_.find({account, std::string(texture_id)});
        if (found == undo_.end()) return false;
        record = std::move(found->second);
        undo_.erase(found);
    }
    // A removal stamped later than now (a clock that went back) still counts as recent.
    const auto now = clock_.steady_now();
    if (now > record->removed_at && now - record->removed_at >= undo_window) return false;

    auto put_back = [&] {
        std::lock_guard undo_lock(undo_mutex_);
        undo_.try_emplace({account, std::string(texture_id)}, *record);
    };
    auto read = read_history_file(folder_, account);
    if (!read) {
        put_back();
        return std::unexpected(std::move(read.error()));
    }
    auto found = std::ranges::find(*read, texture_id, &HistoryEntry::texture_id);
    if (found != read->end())
        merge_into(*found, record->entry);
    else
        read->push_back(record->entry);
    if (auto written = write_history_file(folder_, account, *read); !written) {
        put_back();
        return std::unexpected(std::move(written.error()));
    }
    return true;
}

std::expected<void, AuthError> SkinHistory::move_entry(const Uuid& account, std::string_view old_id, std::string_view new_id) {
    if (old_id == new_id || !is_texture_id(new_id)) return {};
    std::lock_guard lock(history_mutex_);
    auto read = read_history_file(folder_, account);
    if (!read) return std::unexpected(std::move(read.error()));
    auto found = std::ranges::find(*read, old_id, &HistoryEntry::texture_id);
    if (found == read->end()) return {};
    HistoryEntry moved = std::move(*found);
    read->erase(found);
    if (auto target_entry = std::ranges::find(*read, new_id, &HistoryEntry::texture_id); target_entry != read->end()) {
        merge_into(*target_entry, moved);
    } else {
        moved.texture_id = std::string(new_id);
        read->push_back(std::move(moved));
    }
    return write_history_file(folder_, account, *read);
}

CleanCounts SkinHistory::clean_history_folder(const std::vector<Uuid>& accounts, std::chrono::system_clock::time_point now) {
    using std::chrono::seconds;
    CleanCounts counts;
    std::lock_guard lock(history_mutex_);
    auto remove = [&](const fs::path& path, std::uint64_t& counter) {
        std::error_code error;
        auto size = fs::file_size(path, error);
        if (error) size = 0;
        if (fs::remove(path, error) && !error) {
            ++counter;
            counts.bytes_freed += size;
        }
    };
    auto old_enough = [&](const fs::path& path, seconds limit) {
        auto age = age_of(path, now);
        return age && *age >= limit;
    };
    auto names_in = [](const fs::path& folder) {
        std::vector<fs::path> paths;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) paths.push_back(it->path());
        return paths;
    };

    std::set<std::string> textures, thumbs;
    bool keep_pictures = false;
    for (const auto& path : names_in(folder_ / "history")) {
        const std::string name = path.filename().string();
        if (name.size() < 4) continue;
        if (ends_with(name, ".tmp")) {
            if (old_enough(path, seconds(86'400))) remove(path, counts.files_removed);
        } else if (ends_with(name, ".corrupt")) {
            if (old_enough(path, seconds(2'592'000))) remove(path, counts.files_removed);
        } else if (ends_with(name, ".json")) {
            auto account = Uuid::parse(std::string_view(name).substr(0, name.size() - 5));
            if (!account) continue;
            if (std::ranges::find(accounts, *account) == accounts.end()) {
                if (old_enough(path, seconds(15'552'000))) remove(path, counts.histories_removed);
                continue;
            }
            auto entries = read_history_file(folder_, *account);
            if (!entries) {
                ZR_WARN(target, "skin history not readable, pictures kept", {"error", to_string(entries.error())});
                keep_pictures = true;
                continue;
            }
            for (const auto& entry : *entries) {
                textures.insert(entry.texture_id);
                thumbs.insert(entry.texture_id + "-" + std::string(model::to_string(entry.variant)));
            }
        }
    }
    {
        std::lock_guard undo_lock(undo_mutex_);
        for (const auto& [key, record] : undo_) {
            textures.insert(record.entry.texture_id);
            thumbs.insert(record.entry.texture_id + "-" + std::string(model::to_string(record.entry.variant)));
        }
    }
    auto clean_pictures = [&](const fs::path& folder, const std::set<std::string>& kept) {
        for (const auto& path : names_in(folder)) {
            const std::string name = path.filename().string();
            if (name.size() < 4) continue;
            if (ends_with(name, ".tmp")) {
                if (old_enough(path, seconds(86'400))) remove(path, counts.files_removed);
            } else if (ends_with(name, ".png") && !kept.contains(name.substr(0, name.size() - 4)) && !keep_pictures) {
                if (old_enough(path, seconds(3'600))) remove(path, counts.files_removed);
            }
        }
    };
    clean_pictures(folder_ / "textures", textures);
    clean_pictures(folder_ / "thumbs", thumbs);
    return counts;
}

}  // namespace zr_auth::history
