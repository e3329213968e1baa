#include "startup/shell.hpp"

#include "support.hpp"

namespace {

using namespace zorvanta_launcher_lib::shell;
using Step = QuitWatch::Step;

TEST(CloseDecisions, ByActivity) {
    struct Case { Activity activity; bool choice; CloseAction close; };
    const Case cases[] = {
        {{false, false, false}, false, CloseAction::Quit},
        {{false, false, true}, false, CloseAction::Finish},
        {{false, false, true}, true, CloseAction::Tray},
        {{true, false, false}, false, CloseAction::Tray},
        {{true, true, true}, true, CloseAction::Diz},
    };
    for (const auto& c : cases) EXPECT_EQ(close_action(c.activity, c.choice), c.close);

    EXPECT_EQ(leave_action({true, false, false}, false, false), CloseAction::Quit);  // the game itself does not count
    EXPECT_EQ(leave_action({false, true, false}, false, false), CloseAction::Diz);
    EXPECT_EQ(leave_action({false, false, true}, false, false), CloseAction::Finish);
    EXPECT_EQ(leave_action({false, true, false}, false, true), CloseAction::Tray);
    EXPECT_EQ(leave_action({false, false, false}, true, false), CloseAction::Tray);

    EXPECT_EQ(window_closed_payload(CloseAction::Tray), R"({"hint":"tray"})");
    EXPECT_EQ(window_closed_payload(CloseAction::Diz), R"({"hint":"diz"})");
    EXPECT_EQ(window_closed_payload(CloseAction::Finish), R"({"hint":null})");
}

TEST(CloseChoice, ReadsOnlyTheObject) {
    EXPECT_EQ(read_close_choice(R"({"choice":true})"), true);
    EXPECT_EQ(read_close_choice(R"({"choice":"yes"})"), std::nullopt);
    EXPECT_EQ(read_close_choice("true"), std::nullopt);
    EXPECT_EQ(read_close_choice("{"), std::nullopt);
}

TEST(QuitWatch, QuitsOnTheThirdIdleTickAfterWork) {
    using namespace std::chrono;
    auto t = steady_clock::now();
    QuitWatch watch(begin_quit_watch(), false);
    EXPECT_EQ(watch.tick(false, {false, false, true}, t), Step::Continue);
    EXPECT_EQ(watch.tick(false, {}, t + 1s), Step::Continue);   // idle from here
    EXPECT_EQ(watch.tick(false, {}, t + 2s), Step::Continue);
    EXPECT_EQ(watch.tick(false, {}, t + 3s), Step::Quit);
    EXPECT_FALSE(quit_watch_active(watch.generation()));
}

TEST(QuitWatch, StaysWhenTheWindowComesBackOrAGameStarts) {
    using namespace std::chrono;
    auto t = steady_clock::now();
    QuitWatch visible(begin_quit_watch(), false);
    EXPECT_EQ(visible.tick(true, {}, t), Step::Stay);

    QuitWatch game(begin_quit_watch(), false);
    EXPECT_EQ(game.tick(false, {true, false, false}, t), Step::Stay);

    // Started for a game on screen: the game does not keep the launcher.
    QuitWatch for_game(begin_quit_watch(), true);
    EXPECT_EQ(for_game.tick(false, {true, false, false}, t), Step::Continue);
    EXPECT_EQ(for_game.tick(false, {true, false, false}, t + 2s), Step::Quit);
}

TEST(QuitWatch, ANewerWatcherOrBringingForwardCancels) {
    auto t = std::chrono::steady_clock::now();
    QuitWatch older(begin_quit_watch(), false);
    QuitWatch newer(begin_quit_watch(), false);
    EXPECT_EQ(older.tick(false, {}, t), Step::Replaced);
    cancel_quit_watch();
    EXPECT_EQ(newer.tick(false, {}, t), Step::Replaced);
}

TEST(StartsHidden, MinimizedUnlessOverridden) {
    EXPECT_FALSE(starts_hidden({"launcher"}));
    EXPECT_TRUE(starts_hidden({"launcher", "--minimized"}));
    EXPECT_FALSE(starts_hidden({"launcher", "--minimized=1"}));
    set_show_at_start();
    EXPECT_FALSE(starts_hidden({"launcher", "--minimized"}));
}

TEST(Sizing, SavedOrFirstStart) {
    struct Case { const char* json; Sizing sizing; };
    const Case cases[] = {
        {R"({"main":{"width":512,"height":320}})", Sizing::ApplySaved},
        {R"({"main":{"width":511,"height":900,"maximized":false}})", Sizing::FirstStart},
        {R"({"main":{"width":100,"height":100,"maximized":true}})", Sizing::LeaveMaximized},
        {R"({"main":{"width":-5,"height":900}})", Sizing::FirstStart},
        {R"({"main":{"width":4294967296,"height":900}})", Sizing::FirstStart},
        {R"({"voice":{"width":900,"height":900}})", Sizing::FirstStart},
        {"not json", Sizing::FirstStart},
    };
    for (const auto& c : cases) EXPECT_EQ(decide_sizing(read_saved_main(c.json)), c.sizing) << c.json;
    EXPECT_EQ(read_saved_main(R"({"main":{"width":512,"height":320}})")->width, 512u);

    EXPECT_EQ(first_start_physical(std::nullopt, 2.0), std::make_pair(1200u, 712u));
    EXPECT_EQ(first_start_physical(std::make_pair(3840.0, 2160.0), 2.0), std::make_pair(2400u, 1424u));
    EXPECT_EQ(first_start_physical(std::make_pair(1920.0, 1080.0), 1.0), std::make_pair(1200u, 712u));
}

}  // namespace
