// The launcher's record of the overlay jars it put into a game folder's mods folder:
// .zorvanta/overlay-mod.json, {"jars": [file names]}.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"

namespace zorvanta_launcher_lib::overlay {

// The file names of a record's text; plain names only (a name with a folder in it is left
// out), none when the text is damaged.
std::vector<std::string> parse_overlay_record(std::string_view text);
// The recorded file names; plain names only (a name with a folder in it is left out). A
// missing or damaged record gives none.
std::vector<std::string> recorded_jars(const std::filesystem::path& game_folder);
// Writes the record atomically.
std::expected<void, zr_mc::Error> write_overlay_record(const std::filesystem::path& game_folder,
                                                       const std::vector<std::string>& jars);

}  // namespace zorvanta_launcher_lib::overlay
