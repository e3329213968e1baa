// What a new instance gets from the launcher before the player changes anything: its fixed
// memory when the player named a maximum, and the network's own server in its server list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/instance/record.hpp"

namespace zr_mc::instance::defaults {

// The machine's physical memory in bytes, read afresh; 0 when the system does not say.
std::uint64_t total_memory_bytes();

// The maximum memory (MiB) of an instance whose player asked for `requested_mb`: never more
// than the machine's memory less one GiB (counting a remainder of at least one MiB as a
// whole GiB), and never below 1024.
std::uint32_t fixed_max_memory_mb(std::uint32_t requested_mb, std::uint64_t total_bytes);

// The memory range the player set, bounded by the machine: the minimum at least 1024 and at
// most half the memory (but 1024), the maximum at most the memory less one GiB and never
// below the minimum.
MemorySettings bounded_memory(std::uint32_t min_mb, std::uint32_t max_mb, std::uint64_t total_bytes);

// Puts the server at `host` at the top of the instance's servers.dat when the list shows no
// server yet, once per instance: the record comes back with `default_server_seeded` set (and
// saved) unless the server list could not be read or written, so a later call tries again.
// Never fails; troubles are logged.
boost::asio::awaitable<Instance> seed_default_server(std::filesystem::path instances, Instance record,
                                                     std::string host);

}  // namespace zr_mc::instance::defaults
