#include "commands/content/features.hpp"

#include "state/app_state.hpp"
#include "zr_social/minecraft/skins.hpp"

namespace zorvanta_launcher_lib::commands::content {

void apply_content_features(state::AppState& state, const ContentFeatures& features) {
    if (state.zorvanta_skins) zr_social::minecraft::set_entry_points_shown(*state.zorvanta_skins, features.friends && features.skins);
}

}  // namespace zorvanta_launcher_lib::commands::content
