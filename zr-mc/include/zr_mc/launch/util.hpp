// Small rules of the launch road: the automatic heap of an instance and the mod count it
// grows with, the screenshots already announced for a game folder, and the download context
// every preparation starts from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zr_mc/version/rules.hpp"

namespace zr_mc::instance {
struct Instance;
}

namespace zr_mc::launch::util {

// (minimum, maximum) heap in MiB for an instance set to automatic memory, from the computer's
// total memory in MiB and the enabled mods in its folder; a pack may raise the maximum, never
// lower it.
std::pair<std::uint32_t, std::uint32_t> auto_memory(const instance::Instance& instance, std::uint64_t total_mib,
                                                    std::uint64_t mod_count);

// Regular files directly in `folder` whose names are mod files and not disabled; a folder that
// cannot be listed counts 0. Blocking.
std::uint64_t count_enabled_mods(const std::filesystem::path& folder);

// The screenshot file names already announced, per game folder; one per process, used under
// its lock.
struct AnnouncedScreenshots {
    std::mutex mutex;
    std::map<std::filesystem::path, std::set<std::string>> folders;
};
AnnouncedScreenshots& announced_screenshots();

// The screenshots of `game_dir` not announced before, in their order. With `keep_remembering`
// (another game on the same folder still runs) their names are remembered; otherwise the
// folder is forgotten. The caller holds `registry.mutex`.
std::vector<std::filesystem::path> take_unannounced_screenshots(AnnouncedScreenshots& registry,
                                                                const std::filesystem::path& game_dir,
                                                                std::vector<std::filesystem::path> screenshots,
                                                                bool keep_remembering);

// The record every preparation of the process starts from. The shared handles belong to the
// preparation; a background copy shares them and downloads two files at a time.
struct DownloadContext {
    std::string instances_path;
    std::string kernel_release;
    std::optional<bool> decided;  // undecided until the preparation decides
    version::rules::Arch arch = version::rules::Arch::X86_64;
    std::shared_ptr<void> share;
    std::uint32_t share_number = 0;
    bool first_background = false;
    std::shared_ptr<void> second_share;
    std::uint32_t second_number = 0;
    bool background = false;

    static DownloadContext make(std::shared_ptr<void> share, std::uint32_t number,
                                const std::filesystem::path& instances);
    DownloadContext background_copy() const;
};

}  // namespace zr_mc::launch::util
