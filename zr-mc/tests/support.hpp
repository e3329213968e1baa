// Helpers of the game library's tests: fixtures of real files, a runtime, small zip files.
#pragma once

#include <zr_mc/game_paths.hpp>
#include <zr_rt/runtime.hpp>
#include <zr_testkit/runtime.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zr_mc_test {

// The shared folder of real files written by others (ZR_FIXTURES_DIR, else a "shared/fixtures"
// folder beside one of the source folder's ancestors).
std::filesystem::path fixtures_dir();
std::vector<std::filesystem::path> fixture_files(const std::string& folder, const std::string& extension = ".json");
std::string read_text(const std::filesystem::path& path);

using Runtime = zr_testkit::TestRuntime;

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = true;
};
// A zip archive holding the entries in order.
std::string make_zip(const std::vector<ZipEntry>& entries);

std::string sha1_hex(std::string_view bytes);

// Game paths under `root` with a client that gives up at once (no retries, short time-outs),
// for stand-ins that are stopped or fail on purpose.
zr_mc::paths::GamePaths quick_game_paths(const std::filesystem::path& root);

}  // namespace zr_mc_test
