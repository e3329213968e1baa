#include "interpose.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace zr_crash {
namespace {

std::atomic<bool> counting{false};
int die_at_step = 0;
Moment die_moment = Moment::Before;
int steps = 0;
// Fixed storage: a step may happen where allocating is unwelcome.
constexpr int most_steps = 256;
const char* names[most_steps];

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// True when this call is a step: it is counted, and the process may end before it.
bool begin(const char* name, int fd) {
    if (!counting.load(std::memory_order_relaxed) || (fd >= 0 && fd <= 2)) return false;
    if (steps < most_steps) names[steps] = name;
    ++steps;
    if (steps == die_at_step && die_moment == Moment::Before) ::_exit(died_status);
    return true;
}

void end(bool step) {
    if (step && steps == die_at_step && die_moment == Moment::After) ::_exit(died_status);
}

}  // namespace

void arm(int die_at, Moment moment) {
    steps = 0;
    die_at_step = die_at;
    die_moment = moment;
    counting.store(true);
}

std::vector<std::string> disarm() {
    counting.store(false);
    std::vector<std::string> seen;
    for (int i = 0; i < steps && i < most_steps; ++i) seen.emplace_back(names[i]);
    return seen;
}

}  // namespace zr_crash

namespace {

// One step around the C library's own function `name`.
template <class Result, class... Arguments>
Result step(const char* name, int fd, const char* step_name, Arguments... arguments) {
    using Real = Result (*)(Arguments...);
    auto real = zr_crash::next<Real>(name);
    bool counted = zr_crash::begin(step_name, fd);
    Result result = real(arguments...);
    zr_crash::end(counted);
    return result;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) { return step<ssize_t>("write", fd, "write", fd, buffer, size); }
ssize_t writev(int fd, const struct iovec* vector, int count) { return step<ssize_t>("writev", fd, "write", fd, vector, count); }
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    return step<ssize_t>("pwrite", fd, "write", fd, buffer, size, offset);
}
int fsync(int fd) { return step<int>("fsync", fd, "fsync", fd); }
int fdatasync(int fd) { return step<int>("fdatasync", fd, "fsync", fd); }
int rename(const char* from, const char* to) { return step<int>("rename", -1, "rename", from, to); }
int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    return step<int>("renameat", -1, "rename", from_folder, from, to_folder, to);
}
int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    return step<int>("renameat2", -1, "rename", from_folder, from, to_folder, to, flags);
}

}  // extern "C"
