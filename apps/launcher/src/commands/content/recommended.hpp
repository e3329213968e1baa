// The Minecraft version the launcher recommends for new instances.
#pragma once

#include <memory>
#include <string>

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::content {

// The version the maker's content configuration names, else "26.1.2". Never fails.
std::string recommended_minecraft_version(const std::shared_ptr<state::AppState>& state);

}  // namespace zorvanta_launcher_lib::commands::content
