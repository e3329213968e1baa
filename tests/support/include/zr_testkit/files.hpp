// Whole files in one call, for setting up and checking test folders.
//
//   zr_testkit::write_file(folder.path() / "a/b.json", "{}");   // creates a/ first
//   EXPECT_EQ(zr_testkit::read_file(folder.path() / "a/b.json"), "{}");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zr_testkit {

// Creates the parent folders and replaces the file's bytes with `text`.
void write_file(const std::filesystem::path& path, std::string_view text);

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace zr_testkit
