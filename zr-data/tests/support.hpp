// Temporary folders, whole files and a log capture for the data folder tests, from the shared
// test kit.
#pragma once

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

}  // namespace zr_data::testing
