// Facts of the system's process table.
#pragma once

#include <cstdint>
#include <optional>

namespace zr_desktop {

// The start time (seconds since 1970) of the process with this id when it exists and is
// not a zombie; none otherwise.
std::optional<std::uint64_t> process_alive(std::uint32_t pid);

}  // namespace zr_desktop
