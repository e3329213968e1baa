// Temporary folders, whole files and a log capture for the data folder tests, from the shared
// test kit.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace zr_data::testing {

namespace fs = std::filesystem;

using zr_testkit::LogCapture;
using zr_testkit::read_file;
using zr_testkit::TempDir;
using zr_testkit::write_file;

// Root ignores permission bits: a test about them, started as root, runs itself again as an
// unprivileged user, whose outcome becomes its own.
inline void rerun_unprivileged(const char* test_name) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "root ignores permissions, and setpriv is missing";
    auto self = fs::read_symlink("/proc/self/exe");
    auto command = "HOME=/tmp TMPDIR=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups '" + self.string() +
                   "' --gtest_filter=" + test_name + " --gtest_brief=1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace zr_data::testing
