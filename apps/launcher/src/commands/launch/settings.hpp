// What the page's launch settings decide beyond their own fields.
#pragma once

#include <cstdint>

namespace zorvanta_launcher_lib::commands::launch {

struct LaunchSettings;

// Files one preparation downloads at the same time: the player's count held to 4..48, or two
// for a preparation without launch settings or marked as background work.
std::uint32_t download_concurrency(const LaunchSettings* settings, bool background);

}  // namespace zorvanta_launcher_lib::commands::launch
