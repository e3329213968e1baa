#include "commands/content/recommended.hpp"

#include "state/app_state.hpp"
#include "zr_mc/text.hpp"

namespace zorvanta_launcher_lib::commands::content {

namespace {
constexpr const char* fallback_recommended_version = "26.1.2";
}

std::string recommended_minecraft_version(const std::shared_ptr<state::AppState>& state) {
    if (state && state->content) {
        if (auto named = state->content->cached_recommended_version()) {
            const auto trimmed = zr_mc::text::trim(*named);
            if (!trimmed.empty()) return std::string(trimmed);
        }
    }
    return fallback_recommended_version;
}

}  // namespace zorvanta_launcher_lib::commands::content
