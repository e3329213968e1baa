// The last crash of each instance, kept in meta/last-crashes.json so that the crash dialog
// and the troubleshooter can show it later and tell whether a later start went well.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zr_api/types/zr_mc.launch.crash.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_mc::launch::crash {

struct StoredCrash {
    zr_mc::instance::Instant at;
    CrashDiagnosis diagnosis;
    std::optional<std::uint32_t> java_major;
    std::optional<std::string> suspect;  // the first strongly suspected mod's name
    bool resolved = false;
    bool operator==(const StoredCrash&) const = default;
};

using CrashStore = std::unordered_map<std::string, StoredCrash>;

std::filesystem::path crash_store_path(const std::filesystem::path& data_dir);

// The reader's message carries the line and column of the fault.
std::expected<CrashStore, std::string> read_crash_store(std::string_view bytes);
// Two-space indented JSON.
std::string write_crash_store(const CrashStore& store);

// Reads the file; a missing, unreadable or damaged file gives an empty store (the next write
// replaces it).
CrashStore load_crash_store(const std::filesystem::path& data_dir);
// Written atomically (temporary sibling, flush, rename).
std::expected<void, Error> save_crash_store(const std::filesystem::path& data_dir, const CrashStore& store);

// A new crash of `instance_id` replaces its earlier record, unresolved; records older than
// seven days are dropped.
void record_crash(CrashStore& store, const std::string& instance_id, StoredCrash crash, zr_mc::instance::Instant now);
// A later game of `instance_id` ended well: its record is marked resolved; records older than
// seven days are dropped. False when there was nothing to change.
bool resolve_crash(CrashStore& store, std::string_view instance_id, zr_mc::instance::Instant now);

// The stored last crash of one instance, if any.
std::optional<StoredCrash> latest_crash(const std::filesystem::path& data_dir, std::string_view instance_id);

}  // namespace zr_mc::launch::crash
