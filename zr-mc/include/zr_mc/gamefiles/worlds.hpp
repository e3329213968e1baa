// A world backup as the launcher finds it in an instance's "backups" folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// BackupReason is a page type: declared, with its words, by the command schema.
#include "zr_api/types/zr_mc.gamefiles.worlds.hpp"

namespace zr_mc::gamefiles::worlds {

struct WorldBackup {
    std::string file_name;
    std::uint64_t size = 0;
    std::optional<std::int64_t> created_ms;  // since the Unix epoch
    std::optional<std::string> world_folder;
    std::optional<std::string> world_name;
    bool valid = false;
    std::optional<BackupReason> reason;
    std::filesystem::path path;  // the archive; never shown
};

}  // namespace zr_mc::gamefiles::worlds
