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
