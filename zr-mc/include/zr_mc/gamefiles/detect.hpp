// Files dragged onto the launcher's window: what each one is, told from its ZIP layout without
// unpacking anything, and how the dropped files are copied into an instance's game folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zr_mc.gamefiles.detect.hpp"  // DroppedKind

namespace zr_mc::gamefiles::detect {

struct DroppedFile {
    std::string path;  // as given
    std::string name;  // its file name, invalid UTF-8 replaced; empty when it has none
    DroppedKind kind = DroppedKind::Unknown;
};

// The paths a drop keeps: blank ones left out, the others unchanged, at most 64.
std::vector<std::string> kept_drop_paths(const std::vector<std::string>& paths);

// Whether any entry name is a loader installer's or the game's own jar marker.
bool is_installer_or_game_jar(const std::vector<std::string>& names);

// What one path is; never fails: anything unreadable is Unknown. Blocking.
DroppedFile classify_dropped_file(const std::string& path);
std::vector<DroppedFile> classify_dropped_files(const std::vector<std::string>& paths);

// The name a dropped file gets in its kind's folder: the accepted ending kept, otherwise the
// kind's ending appended ("mymod" becomes "mymod.jar", a resource pack "pack.jar" "pack.jar.zip").
std::string dropped_file_name(std::string_view name, DroppedKind kind);

// The folder of the game folder that a kind's files go into; empty for modpacks and unknown files.
std::string_view dropped_kind_folder(DroppedKind kind);

}  // namespace zr_mc::gamefiles::detect

namespace zr_mc::gamefiles::detect {

enum class CopyOutcome : std::uint8_t { Added, Existing, Failed };

struct DroppedCopy {
    CopyOutcome outcome = CopyOutcome::Failed;
    std::filesystem::path to;  // Added: where the file is now
    std::string error;         // Failed: why
};

// Copies a mod, resource pack or shader pack into its kind's folder of `game_dir`, never
// replacing a file of the same name. Blocking.
DroppedCopy copy_dropped_file(const std::filesystem::path& game_dir, const DroppedFile& file);

}  // namespace zr_mc::gamefiles::detect
