// Temporary folders, environment changes, whole files and a log capture for the application's
// tests, from the shared test kit.
#pragma once

#include <gtest/gtest.h>

#include "zr_testkit/env.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace zorvanta_launcher_lib::testing {

namespace fs = std::filesystem;

using zr_testkit::LogCapture;
using zr_testkit::read_file;
using zr_testkit::ScopedEnv;
using zr_testkit::TempDir;
using zr_testkit::write_file;

}  // namespace zorvanta_launcher_lib::testing
