#include "zr_mc/launch/util.hpp"

#include "text.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/record.hpp"

#include <algorithm>
#include <limits>

namespace zr_mc::launch::util {

namespace fs = std::filesystem;

std::pair<std::uint32_t, std::uint32_t> auto_memory(const instance::Instance& instance, std::uint64_t total_mib,
                                                    std::uint64_t mod_count) {
    const std::uint64_t gib = (total_mib + 1023) / 1024;
    const std::uint64_t usable = 1024 * std::max<std::uint64_t>(gib, 1);
    const std::uint64_t half = usable / 2;
    const std::uint64_t roomy = std::max(half, usable > 6144 ? usable - 6144 : 0);
    std::uint64_t cap = 0;
    std::uint64_t budget = 0;
    if (instance.loader.kind != loaders::LoaderKind::Vanilla) {
        cap = mod_count < 16 ? 3072 : mod_count <= 50 ? 4096 : mod_count <= 100 ? 5120 : mod_count <= 160 ? 6144
            : mod_count <= 250 ? 8192 : 10240;
        budget = gib >= 9 ? roomy : half;
    } else if (gib >= 16) {
        cap = 4096;
        budget = roomy;
    } else {
        cap = gib >= 8 ? 3072 : 2048;
        budget = gib >= 9 ? roomy : half;
    }
    const std::uint64_t room = std::min<std::uint64_t>(std::min(usable >= 1024 ? usable - 1024 : 0, budget),
                                                       std::numeric_limits<std::uint32_t>::max());
    std::uint64_t maximum = room < 1024 ? 1024 : std::min(room, cap) / 512 * 512;
    if (instance.pack_memory_mb)
        maximum = std::max(maximum, std::min<std::uint64_t>(room, *instance.pack_memory_mb) / 512 * 512);
    return {static_cast<std::uint32_t>(std::min<std::uint64_t>(maximum, 1024)), static_cast<std::uint32_t>(maximum)};
}

std::uint64_t count_enabled_mods(const fs::path& folder) {
    std::uint64_t count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // The entry's own type: links and folders never count.
        std::error_code status;
        if (it->symlink_status(status).type() != fs::file_type::regular || status)
            continue;
        auto name = text::replace_invalid_utf8(it->path().filename().native());
        // Hidden files are the game's or the system's, never a mod the player added.
        if (!name.starts_with('.') && gamefiles::fsops::is_mod_file_name(name) &&
            !text::ascii_lower(name).ends_with(".disabled"))
            ++count;
    }
    return count;
}

AnnouncedScreenshots& announced_screenshots() {
    static AnnouncedScreenshots registry;
    return registry;
}

std::vector<fs::path> take_unannounced_screenshots(AnnouncedScreenshots& registry, const fs::path& game_dir,
                                                   std::vector<fs::path> screenshots, bool keep_remembering) {
    auto& announced = registry.folders[game_dir];
    std::erase_if(screenshots, [&](const fs::path& shot) { return announced.contains(shot.filename().string()); });
    if (keep_remembering) {
        for (const auto& shot : screenshots)
            announced.insert(shot.filename().string());
    } else {
        registry.folders.erase(game_dir);
    }
    return screenshots;
}

DownloadContext DownloadContext::make(std::shared_ptr<void> share, std::uint32_t number, const fs::path& instances) {
    DownloadContext context;
    context.instances_path = text::replace_invalid_utf8(instances.native());
    context.kernel_release = version::rules::kernel_release();
    context.arch = version::rules::normalize_arch("x86_64");
    context.second_share = share;
    context.share = std::move(share);
    context.share_number = number;
    context.second_number = number;
    return context;
}

DownloadContext DownloadContext::background_copy() const {
    DownloadContext copy = *this;
    copy.first_background = true;
    copy.background = true;
    return copy;
}

}  // namespace zr_mc::launch::util
