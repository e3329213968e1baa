// fast-packs.json: the player's fast-pack switch and the content's flag, {"enabled": …, "flag": …}.
#pragma once

#include <expected>
#include <filesystem>

#include "zr_mc/error.hpp"

namespace zorvanta_launcher_lib::fastpack {

std::expected<void, zr_mc::Error> write_fast_packs_file(const std::filesystem::path& data_dir, bool enabled, bool flag);

}  // namespace zorvanta_launcher_lib::fastpack
