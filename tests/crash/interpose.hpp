// Steps of file writing, counted and cut short. The test binary defines write, writev,
// pwrite, fsync, fdatasync, rename, renameat and renameat2 itself; every call, from our code
// or from the C++ library's streams and file system calls, passes through here on its way to
// the C library. While counting is on, each call on a descriptor other than the standard
// three is a step; a process told to die at step N ends with _exit before or after it.
#pragma once

#include <string>
#include <vector>

namespace zr_crash {

enum class Moment { Before, After };

// Starts counting from zero; `die_at` 0 never dies.
void arm(int die_at, Moment moment);
// Stops counting and gives the names of the steps seen ("write", "fsync", "rename", ...).
std::vector<std::string> disarm();

// The status a process that died at its step ends with.
inline constexpr int died_status = 77;

}  // namespace zr_crash
