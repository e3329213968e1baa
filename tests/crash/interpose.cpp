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

using zr_crash::begin;
using zr_crash::end;
using zr_crash::next;

extern "C" {

ssize_t write(int fd, const void* buffer, size_t size) {
    static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    bool step = begin("write", fd);
    auto result = real(fd, buffer, size);
    end(step);
    return result;
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
    static auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    bool step = begin("write", fd);
    auto result = real(fd, vector, count);
    end(step);
    return result;
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    bool step = begin("write", fd);
    auto result = real(fd, buffer, size, offset);
    end(step);
    return result;
}

int fsync(int fd) {
    static auto real = next<int (*)(int)>("fsync");
    bool step = begin("fsync", fd);
    auto result = real(fd);
    end(step);
    return result;
}

int fdatasync(int fd) {
    static auto real = next<int (*)(int)>("fdatasync");
    bool step = begin("fsync", fd);
    auto result = real(fd);
    end(step);
    return result;
}

int rename(const char* from, const char* to) {
    static auto real = next<int (*)(const char*, const char*)>("rename");
    bool step = begin("rename", -1);
    auto result = real(from, to);
    end(step);
    return result;
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    bool step = begin("rename", -1);
    auto result = real(from_folder, from, to_folder, to);
    end(step);
    return result;
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
    static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    bool step = begin("rename", -1);
    auto result = real(from_folder, from, to_folder, to, flags);
    end(step);
    return result;
}

}  // extern "C"
