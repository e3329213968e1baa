// The content configuration's feature switches as the long-lived services take them, each time
// a content snapshot becomes current.
#pragma once

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::content {

// The switches of the launcher configuration's `features` record that reach the services here.
struct ContentFeatures {
    bool friends = false;
    bool skins = false;
};

// The community skin service's entry points show while both `friends` and `skins` are on.
void apply_content_features(state::AppState& state, const ContentFeatures& features);

}  // namespace zorvanta_launcher_lib::commands::content
