// Facts of the system's process table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zr_desktop {

// The start time (seconds since 1970) of the process with this id when it exists and is
// not a zombie; none otherwise.
std::optional<std::uint64_t> process_alive(std::uint32_t pid);

// Asks the process and every process descended from it to end (SIGTERM), children found
// before any is signalled. Gives how many the signal reached.
std::size_t close_process_tree(std::uint32_t pid);

}  // namespace zr_desktop
