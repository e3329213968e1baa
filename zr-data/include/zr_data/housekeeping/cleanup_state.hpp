// The two small records of automatic cleanup in the data folder: `cleanup-state.json` (the
// switch, the last round and the use history of game items) and `cleanup-kept.json` (the
// version sets the player put back from the trash).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "zr_mc/error.hpp"

namespace zr_data::housekeeping {

inline constexpr const char* cleanup_state_file_name = "cleanup-state.json";
inline constexpr const char* kept_sets_file_name = "cleanup-kept.json";

// How long a launch's mark of a version or runtime is remembered: 365 days.
inline constexpr std::int64_t used_memory_ms = 31'536'000'000;

// Item keys: "version:<id>", "runtime:<component>", "libraries", "assets". Times are
// milliseconds since the Unix epoch.
struct CleanupState {
    bool auto_cleanup = true;  // "auto"
    std::int64_t last_round_ms = 0;
    std::map<std::string, std::int64_t> used;
    std::map<std::string, std::int64_t> unused;

    // Two-space pretty JSON, keys "auto", "lastRoundMs", "used", "unused", no final newline.
    std::string serialize() const;
    bool operator==(const CleanupState&) const = default;
};

// The record a broken file reads as: automatic cleanup off, nothing remembered.
CleanupState broken_cleanup_state();

// Reads the record's text: missing keys take their defaults, unknown keys are ignored; a
// repeated key, a value of the wrong type or anything after the object is an error text.
std::expected<CleanupState, std::string> parse_cleanup_state(std::string_view text);

// The data folder's record: the default when there is no file, the broken form (logged at
// warn) when it does not read, the reading error when the file cannot be read. Blocking.
std::expected<CleanupState, std::error_code> load_cleanup_state(const std::filesystem::path& data_dir);

// Forgets marks 365 days old or older (future ones stay), then marks the version and the
// runtime (when given) as used at `now_ms`; blank names mark nothing.
void mark_used(CleanupState& record, std::string_view version, const std::optional<std::string>& runtime,
               std::int64_t now_ms);

// Takes the round's `unused` map into a record read afresh, leaving its other fields alone.
void take_unused(CleanupState& fresh, const CleanupState& round);

// Version sets put back from the trash ("<instance id>/<game version>") and when each came back.
struct KeptSets {
    std::map<std::string, std::int64_t> sets;
    std::string serialize() const;
    bool operator==(const KeptSets&) const = default;
};

std::expected<KeptSets, std::string> parse_kept_sets(std::string_view text);
// A missing, unreadable or broken file reads as no kept sets. Blocking.
KeptSets load_kept_sets(const std::filesystem::path& data_dir);
std::expected<void, zr_mc::Error> save_kept_sets(const KeptSets& kept, const std::filesystem::path& data_dir);

}  // namespace zr_data::housekeeping
