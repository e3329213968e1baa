// How much room an instance's folder takes: a quick signature of its top three levels, which
// tells an unchanged folder without a walk, and the full measurement.
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>

#include "zr_mc/error.hpp"

namespace zr_mc::instance::usage {

struct Usage {
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    bool operator==(const Usage&) const = default;
};

// SipHash-1-3 (both keys zero) over each entry of the folder's first three levels, in name order:
// its relative path, whether it is a folder, whether it is a link, its size and modification
// time. Folders are entered without following links; unreadable entries add nothing. Blocking.
std::uint64_t signature(const std::filesystem::path& folder);

// The regular files below the folder (links not followed), each hard-linked file once per device
// and inode; unreadable entries are passed over and the byte sum stops at the largest value.
// `stop` is looked at every 256th entry and at the end: set, the answer is "operation cancelled".
// A missing folder measures 0 bytes and 0 files. Blocking.
std::expected<Usage, Error> measure(const std::filesystem::path& folder, const std::atomic<bool>& stop);

}  // namespace zr_mc::instance::usage
