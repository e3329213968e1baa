// The application state of a page-road test binary: one per binary, managed by the page
// road's app the first time a test asks, over the given data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "state/app_state.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/page_road.hpp"

namespace zr_road_test {

inline std::shared_ptr<zorvanta_launcher_lib::state::AppState> managed_state(const std::filesystem::path& data_dir) {
    namespace state = zorvanta_launcher_lib::state;
    auto app = zr_testkit::page_road_app();
    if (auto existing = app->state<state::AppState>()) return existing;
    auto built = state::AppState::create(data_dir, {"0.0.0", {}});
    EXPECT_TRUE(built) << built.error();
    app->manage(*built);
    return app->state<state::AppState>();
}

}  // namespace zr_road_test
