// The skins each Microsoft account wore while the launcher knew it, kept on this computer
// only: one history file per account, the cached textures and front-view pictures, removal
// with a short undo, and the housekeeping that drops what no history names any more.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/model.hpp"

namespace zr_rt {
class Clock;
}

namespace zr_auth::history {

using Bytes = std::vector<std::uint8_t>;

// ---- Files ----------------------------------------------------------------------------------

enum class Flush { No, Yes };

// Writes through "<target>.tmp" in the same folder and renames it over the target (creating
// missing folders); the temporary file is removed on failure and the old target stays.
std::expected<void, std::error_code> write_file_atomic(const std::filesystem::path& target, std::string_view bytes, Flush flush);
// The whole file; none when it is longer than `limit`.
std::expected<std::optional<Bytes>, std::error_code> read_file_limited(const std::filesystem::path& path, std::uint64_t limit);

// ---- Entries and the file format ------------------------------------------------------------

enum class HistorySource { Launcher, Profile };
std::string_view to_string(HistorySource source);  // "launcher", "profile"

struct HistoryEntry {
    std::string texture_id;
    model::SkinVariant variant = model::SkinVariant::Classic;
    model::Time first_seen{};
    model::Time last_worn{};
    HistorySource source = HistorySource::Profile;
    bool favorite = false;
    bool operator==(const HistoryEntry&) const = default;
};

std::filesystem::path history_file_path(const std::filesystem::path& folder, const model::Uuid& account);
std::filesystem::path texture_file_path(const std::filesystem::path& folder, std::string_view texture_id);
std::filesystem::path thumb_path(const std::filesystem::path& folder, std::string_view texture_id, model::SkinVariant variant);

// The entries of a history file's text, or none when the file as a whole is damaged (not
// JSON, no object, no `entries` array). Bad elements are skipped; at most 500 are looked at.
std::optional<std::vector<HistoryEntry>> parse_history_text(std::string_view text);
std::string write_history_text(const model::Uuid& account, const std::vector<HistoryEntry>& entries);

// A missing file is an empty history; a damaged one is set aside as ".corrupt" and reads as
// empty; only a file that cannot be read is an error.
std::expected<std::vector<HistoryEntry>, AuthError> read_history_file(const std::filesystem::path& folder,
                                                                      const model::Uuid& account);
std::expected<void, AuthError> write_history_file(const std::filesystem::path& folder, const model::Uuid& account,
                                                  const std::vector<HistoryEntry>& entries);

// Favourites first, then newest lastWorn, newest firstSeen, texture id.
void sort_for_display(std::vector<HistoryEntry>& entries);

// ---- Cached pictures --------------------------------------------------------------------------

// A cached skin texture (64 wide, 32 or 64 high), or none.
std::optional<Bytes> read_cached_texture(const std::filesystem::path& folder, std::string_view texture_id);
std::optional<Bytes> read_cached_thumb(const std::filesystem::path& folder, std::string_view texture_id,
                                       model::SkinVariant variant);
std::expected<void, AuthError> write_cached_texture(const std::filesystem::path& folder, std::string_view texture_id,
                                                    const Bytes& bytes);

// ---- The store --------------------------------------------------------------------------------

struct CleanCounts {
    std::uint64_t histories_removed = 0;
    std::uint64_t files_removed = 0;
    std::uint64_t bytes_freed = 0;
    bool operator==(const CleanCounts&) const = default;
};

class SkinHistory {
public:
    // `clock` times the undo list (its steady time).
    SkinHistory(std::filesystem::path folder, const zr_rt::Clock& clock);

    const std::filesystem::path& folder() const { return folder_; }

    std::vector<HistoryEntry> load_history(const model::Uuid& account);
    std::optional<HistoryEntry> find_entry(const model::Uuid& account, std::string_view texture_id);
    // Does nothing for a default skin (one with an alias) or an address off the texture host.
    std::expected<void, AuthError> record_skin(const model::Uuid& account, const model::Skin& skin, HistorySource source,
                                               model::Time now);
    std::expected<bool, AuthError> set_favorite(const model::Uuid& account, std::string_view texture_id, bool favorite);
    std::expected<bool, AuthError> remove_entry(const model::Uuid& account, std::string_view texture_id);
    std::expected<bool, AuthError> restore_entry(const model::Uuid& account, std::string_view texture_id);
    std::expected<void, AuthError> move_entry(const model::Uuid& account, std::string_view old_id, std::string_view new_id);
    CleanCounts clean_history_folder(const std::vector<model::Uuid>& accounts, std::chrono::system_clock::time_point now);

    static constexpr std::chrono::seconds undo_window{300};
    static constexpr std::size_t kept_entries = 60;

private:
    struct Undo {
        HistoryEntry entry;
        std::chrono::steady_clock::time_point removed_at;
    };

    std::filesystem::path folder_;
    const zr_rt::Clock& clock_;
    std::mutex history_mutex_;  // taken before undo_mutex_
    std::mutex undo_mutex_;
    std::map<std::pair<model::Uuid, std::string>, Undo> undo_;
};

// The front view of a cached texture, drawn and cached beside it; none when the texture is not
// cached, and a cached texture that cannot be drawn is dropped so that it is fetched again.
std::optional<Bytes> cache_thumb(const SkinHistory& history, std::string_view texture_id, model::SkinVariant variant);

}  // namespace zr_auth::history
