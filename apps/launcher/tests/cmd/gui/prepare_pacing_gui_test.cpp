// Nudging the background preparation through the shell's managed state.
#include <gtest/gtest.h>

#include "prepare/pacing.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/page_road.hpp"

namespace {

TEST(PreparePacing, ANudgeBeforeTheStateExistsDoesNothingAndOneAfterMakesAPassDue) {
    auto app = zr_testkit::page_road_app();
    ASSERT_FALSE(app->state<zorvanta_launcher_lib::prepare::Prepare>());
    zorvanta_launcher_lib::prepare::nudge(*app, zr_net::background::Nudge::Startup);

    auto prepare = std::make_shared<zorvanta_launcher_lib::prepare::Prepare>();
    prepare->pacing.tries = 2;
    app->manage(prepare);
    const auto before = zr_net::background::Pacing::Clock::now();
    zorvanta_launcher_lib::prepare::nudge(*app, zr_net::background::Nudge::Startup);
    std::lock_guard hold(prepare->mutex);
    ASSERT_TRUE(prepare->pacing.next_run);
    EXPECT_GE(*prepare->pacing.next_run, before + std::chrono::seconds{45});
    EXPECT_LE(*prepare->pacing.next_run, zr_net::background::Pacing::Clock::now() + std::chrono::seconds{45});
    EXPECT_EQ(prepare->pacing.tries, 0u);
    EXPECT_TRUE(prepare->woken);
}

}  // namespace
