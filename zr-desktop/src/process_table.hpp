// The system's process table as rows, read from /proc.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zr_desktop {

struct ProcessRow {
    std::uint32_t pid = 0;
    std::string name;  // the command name
    char state = 0;    // 'R', 'S', 'Z', ...
    std::uint32_t parent = 0;
    std::uint32_t group = 0;
};

std::vector<ProcessRow> process_table();

}  // namespace zr_desktop
