#include "commands/content/recommended.hpp"

namespace zorvanta_launcher_lib::commands::content {

namespace {
constexpr const char* fallback_recommended_version = "26.1.2";
}

std::string recommended_minecraft_version(const std::shared_ptr<state::AppState>&) {
    // FIXME: the launcher keeps no copy of the maker's content index yet; until it does, the
    // configuration cannot be read and the built-in version is the recommended one.
    return fallback_recommended_version;
}

}  // namespace zorvanta_launcher_lib::commands::content
