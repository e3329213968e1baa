// Facts of the system's process table.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zr_desktop {

// The start time (seconds since 1970) of the process with this id when it exists and is
// not a zombie; none otherwise.
std::optional<std::uint64_t> process_alive(std::uint32_t pid);

// Blocks until the process with this id no longer has this start time (it ended, became a
// zombie or the id was reused), checking at once and then every `interval`.
void wait_process_exit(std::uint32_t pid, std::uint64_t start_time,
                       std::chrono::milliseconds interval = std::chrono::seconds(5));

// Replaces the source of the boot time (seconds since 1970) for tests; empty restores the
// system's own.
void set_boot_time_source_for_test(std::function<std::optional<std::uint64_t>()> source);

// Sends SIGKILL to the process, and to the process group it leads, only when it still runs with
// this start time; whether the process was signalled. The identity is pinned through a process
// descriptor, so a reused id is never hit.
bool kill_process(std::uint32_t pid, std::uint64_t start_time);

struct GroupMember {
    std::uint32_t pid = 0;
    std::string name;  // the command name the process table shows ("java")
};

// The live processes of a process group.
std::vector<GroupMember> process_group_members(std::uint32_t group);

// Asks the process and every process descended from it to end (SIGTERM), children found
// before any is signalled. Gives how many the signal reached.
std::size_t close_process_tree(std::uint32_t pid);

}  // namespace zr_desktop
