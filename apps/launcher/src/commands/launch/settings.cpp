#include "commands/launch/settings.hpp"

#include <algorithm>

#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"

namespace zorvanta_launcher_lib::commands::launch {

std::uint32_t download_concurrency(const LaunchSettings* settings, bool background) {
    // Background work leaves the connection to the player.
    if (settings == nullptr || background)
        return 2;
    return std::clamp<std::uint32_t>(settings->concurrent_downloads, 4, 48);
}

}  // namespace zorvanta_launcher_lib::commands::launch
