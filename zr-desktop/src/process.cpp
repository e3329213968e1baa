#include "zr_desktop/process.hpp"

#include "process_table.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace zr_desktop {
namespace {

std::function<std::optional<std::uint64_t>()>& boot_time_source() {
    static std::function<std::optional<std::uint64_t>()> source;
    return source;
}

std::optional<std::uint64_t> boot_time() {
    if (const auto& source = boot_time_source()) return source();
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

// The command name and the fields after it of /proc/<pid>/stat.
std::optional<std::pair<std::string, std::string>> stat_of(std::uint32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    if (!in) return std::nullopt;
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name is in parentheses and may hold spaces or ")": read after the last ")".
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    return std::pair{line.substr(open + 1, close - open - 1), line.substr(close + 1)};
}

// The process's start in clock ticks since boot, when it exists and is not a zombie. Unlike the
// start time in seconds, it never changes while the process lives.
std::optional<std::uint64_t> start_ticks(std::uint32_t pid) {
    if (pid == 0) return std::nullopt;
    auto stat = stat_of(pid);
    if (!stat) return std::nullopt;
    std::istringstream fields(stat->second);
    std::string state;
    fields >> state;
    if (state.empty() || state == "Z" || state == "X") return std::nullopt;
    // Fields 4..21 lie between the state (field 3) and the start time (field 22).
    std::string skipped;
    for (int i = 4; i <= 21; ++i) fields >> skipped;
    std::uint64_t ticks = 0;
    if (!(fields >> ticks)) return std::nullopt;
    return ticks;
}

// Seconds since 1970 of a start in ticks. The boot time comes from the wall clock and moves
// when the clock is set, so two readings may differ by a second for the same process.
std::optional<std::uint64_t> start_seconds(std::uint64_t ticks) {
    auto boot = boot_time();
    long per_second = ::sysconf(_SC_CLK_TCK);
    if (!boot || per_second <= 0) return std::nullopt;
    return *boot + ticks / static_cast<std::uint64_t>(per_second);
}

}  // namespace

void set_boot_time_source_for_test(std::function<std::optional<std::uint64_t>()> source) {
    boot_time_source() = std::move(source);
}

void wait_process_exit(std::uint32_t pid, std::uint64_t start_time, std::chrono::milliseconds interval) {
    // The identity is proved once; from then on the start in ticks is followed, so that a step
    // of the wall clock is never taken for the end of the process.
    const auto ticks = start_ticks(pid);
    if (!ticks || start_seconds(*ticks) != start_time) return;
    do {
        std::this_thread::sleep_for(interval);
    } while (start_ticks(pid) == ticks);
}

bool kill_process(std::uint32_t pid, std::uint64_t start_time) {
    if (pid == 0) return false;
    // glibc 2.36 declares pidfd_open without C linkage: call the system directly.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u));
    if (pidfd < 0) return false;
    // Checked after the descriptor is open: from here on the id cannot pass to another process.
    bool delivered = false;
    if (process_alive(pid) == start_time) {
        if (::getpgid(static_cast<pid_t>(pid)) == static_cast<pid_t>(pid)) ::kill(-static_cast<pid_t>(pid), SIGKILL);
        delivered = ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0u) == 0;
    }
    ::close(pidfd);
    return delivered;
}

std::vector<ProcessRow> process_table() {
    std::vector<ProcessRow> rows;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return rows;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || pid == 0) continue;
        auto stat = stat_of(static_cast<std::uint32_t>(pid));
        if (!stat) continue;
        ProcessRow row;
        row.pid = static_cast<std::uint32_t>(pid);
        row.name = std::move(stat->first);
        unsigned long parent = 0, group = 0;
        if (std::sscanf(stat->second.c_str(), " %c %lu %lu", &row.state, &parent, &group) != 3) continue;
        row.parent = static_cast<std::uint32_t>(parent);
        row.group = static_cast<std::uint32_t>(group);
        rows.push_back(std::move(row));
    }
    ::closedir(proc);
    return rows;
}

std::vector<GroupMember> process_group_members(std::uint32_t group) {
    std::vector<GroupMember> members;
    for (auto& row : process_table())
        if (row.group == group && row.state != 'Z' && row.state != 'X') members.push_back({row.pid, std::move(row.name)});
    return members;
}

std::optional<std::uint64_t> process_alive(std::uint32_t pid) {
    const auto ticks = start_ticks(pid);
    if (!ticks) return std::nullopt;
    return start_seconds(*ticks);
}

}  // namespace zr_desktop
