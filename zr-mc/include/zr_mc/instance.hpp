// Small services of the instance module: the game version floor test and memory sizing.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

namespace zr_mc::instance {

// The computer's total physical memory in MiB; 0 when it cannot be read.
std::uint64_t system_memory_mib();

// (minMb, maxMb) for a new instance on a computer with `total_mib` of memory.
std::pair<std::uint32_t, std::uint32_t> recommended_memory(std::uint64_t total_mib, bool has_loader);

}  // namespace zr_mc::instance

namespace zr_mc::instance {

// A version threshold for both kinds of version text: snapshots (25w41a) by year and week,
// releases (1.21.11) by minor and patch.
struct VersionFloor {
    std::uint32_t snapshot_year = 0;
    std::uint32_t snapshot_week = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
};

// True when `version` is the floor or newer; unknown forms (b1.7.3, 0.x) are older.
bool mc_version_at_least(std::string_view version, VersionFloor floor);

}  // namespace zr_mc::instance
