#include "zr_desktop/process.hpp"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace zr_desktop {
namespace {

std::optional<std::uint64_t> boot_time() {
    std::ifstream in("/proc/stat");
    std::string word;
    while (in >> word) {
        if (word == "btime") {
            std::uint64_t seconds = 0;
            if (in >> seconds) return seconds;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> process_alive(std::uint32_t pid) {
    if (pid == 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name is in parentheses and may hold spaces or ")": read after the last ")".
    auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line.substr(close + 1));
    std::string state;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X") return std::nullopt;
    // Fields 4..21 lie between the state (field 3) and the start time (field 22).
    std::string skipped;
    for (int i = 4; i <= 21; ++i) fields >> skipped;
    std::uint64_t ticks = 0;
    if (!(fields >> ticks)) return std::nullopt;
    auto boot = boot_time();
    long per_second = ::sysconf(_SC_CLK_TCK);
    if (!boot || per_second <= 0) return std::nullopt;
    return *boot + ticks / static_cast<std::uint64_t>(per_second);
}

}  // namespace zr_desktop
