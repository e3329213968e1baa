// The real launcher's window under a window manager, driven as a player would with the
// mouse and keyboard: it shows at the page's first frame, its title bar moves, maximises,
// restores, minimises and closes it, and a language picked on the page survives a restart.
#include <gtest/gtest.h>

#include "zr_testkit/stand_in_server.hpp"
#include "x_screen.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr_launcher_gui::Launcher;
using zr_launcher_gui::only_log_file;
using zr_launcher_gui::wait_for_log;
using zr_launcher_gui::keep_screenshot;
using zr_launcher_gui::Rect;
using zr_launcher_gui::Screen;
using zr_launcher_gui::wait_until;
using zr_launcher_gui::WindowManager;
using zr_testkit::read_file;
using zr_testkit::TempDir;
using zr_launcher_gui::Clock;

// The title bar's layout on the page: 34 pixels high, three 46-pixel buttons at the right.
constexpr int title_bar_middle = 17;
constexpr int minimise_from_right = 115, maximise_from_right = 69, close_from_right = 23;
constexpr int title_from_left = 420;  // past the navigation rail, on the title text
struct Point {
    int x, y;
};
constexpr Point settings_item{48, 608}, english_choice{771, 189};

class LauncherWindowGui : public zr_launcher_gui::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        servers_.route("GET", "/mc/game/version_manifest_v2.json",
                       zr_testkit::Response::json(R"({"latest":{"release":"26.1.2","snapshot":"26.1.2"},"versions":[)"
                                                  R"({"id":"26.1.2","type":"release","url":"u",)"
                                                  R"("time":"2026-04-01T10:00:00+00:00","releaseTime":"2026-04-01T10:00:00+00:00",)"
                                                  R"("sha1":"s","complianceLevel":1}]})"));
    }

    // Starts the launcher and waits for its window; checks that the page, not the late
    // fallback, showed it soon after its first frame.
    // A restart writes on into the same day's log: only what this start wrote counts.
    Window start_and_see(Launcher& launcher, std::size_t log_offset = 0) {
        std::optional<Clock::time_point> first_frame, shown;
        Window window = 0;
        wait_until(30s, [&] {
            if (!first_frame) {
                auto log = only_log_file(data_ / "logs");
                if (!log.empty() && read_file(log).find("listed the instances", log_offset) != std::string::npos)
                    first_frame = Clock::now();
            }
            if (!window) window = screen_.launcher_window(launcher.pid());
            if (window && !shown && screen_.viewable(window)) shown = Clock::now();
            return first_frame && shown;
        });
        EXPECT_TRUE(first_frame) << "the page never drew its first screen\n" << launcher.error_output();
        EXPECT_TRUE(shown) << "the window never became viewable";
        if (first_frame && shown) {
            auto late = std::chrono::duration_cast<std::chrono::milliseconds>(*shown - *first_frame).count();
            // The late show comes 4 s after start; a loaded test machine may take a moment more
            // than a second to map the window after the first frame.
            EXPECT_LE(late, 2500) << "viewable " << late << " ms after the first frame";
        }
        EXPECT_EQ(read_file(only_log_file(data_ / "logs")).find("shown late", log_offset), std::string::npos);
        return window;
    }

    // The version list the launcher asks for (skipping the onboarding makes the official
    // instance) comes from a loopback stand-in, never from the internet.
    zr_testkit::StandInServer servers_;
    std::vector<std::string> turkish_ = {"ZORVANTA_LAUNCHER_DATA_DIR=" + data_.string(), "LANG=tr_TR.UTF-8", "LANGUAGE=",
                                         "LC_ALL=", "LC_MESSAGES=", "TZ=UTC",
                                         "ZORVANTA_LAUNCHER_STAND_IN_GAME_SERVERS=" + servers_.origin()};
};

TEST_F(LauncherWindowGui, ShowsAtTheFirstFrameAndItsTitleBarMovesMaximisesMinimisesAndCloses) {
    Launcher launcher(home_.path(), turkish_);
    Window window = start_and_see(launcher);
    ASSERT_NE(window, 0u);
    std::this_thread::sleep_for(1s);  // the fonts and the first screen settle
    auto at_start = screen_.rect(window);
    keep_screenshot(at_start, "launcher-tr.png");

    // Maximise from its button, restore by double-clicking the header.
    screen_.click(at_start.x + at_start.width - maximise_from_right, at_start.y + title_bar_middle);
    ASSERT_TRUE(wait_until(5s, [&] { return screen_.maximised(window); })) << "the maximise button did nothing";
    auto maximised = screen_.rect(window);
    EXPECT_GT(maximised.width, at_start.width);
    screen_.click(maximised.x + title_from_left, maximised.y + title_bar_middle);
    screen_.click(maximised.x + title_from_left, maximised.y + title_bar_middle);
    ASSERT_TRUE(wait_until(5s, [&] { return !screen_.maximised(window); })) << "a double click on the header did not restore";
    ASSERT_TRUE(wait_until(5s, [&] { return screen_.rect(window).width == at_start.width; }));

    // Drag the header by (120, 80); the window follows from where the drag began, (6, 4) on.
    auto before = screen_.rect(window);
    int x = before.x + title_from_left, y = before.y + title_bar_middle;
    screen_.move_to(x, y);
    screen_.button(true);
    // The first small move starts the drag; the window manager takes the pointer only once
    // the page's request has gone through the shell, so the rest waits for that.
    screen_.move_to(x + 6, y + 4);
    std::this_thread::sleep_for(1500ms);
    for (int step = 1; step <= 10; ++step) screen_.move_to(x + 12 * step, y + 8 * step);
    std::this_thread::sleep_for(200ms);
    screen_.button(false);
    ASSERT_TRUE(wait_until(5s, [&] {
        auto now = screen_.rect(window);
        return std::abs(now.x - before.x - 120) <= 12 && std::abs(now.y - before.y - 80) <= 12;
    })) << "the window did not follow the drag: from " << before.x << "," << before.y << " to " << screen_.rect(window).x << ","
        << screen_.rect(window).y;

    // Minimise from its button; a second start brings it back.
    auto moved = screen_.rect(window);
    screen_.click(moved.x + moved.width - minimise_from_right, moved.y + title_bar_middle);
    ASSERT_TRUE(wait_until(5s, [&] { return screen_.iconic(window) && !screen_.viewable(window); })) << "not minimised";
    Launcher second(home_.path(), turkish_);
    EXPECT_EQ(second.wait_exit(20s), 0) << second.error_output();
    ASSERT_TRUE(wait_until(5s, [&] { return screen_.viewable(window); })) << "a second start did not bring the window back";

    // Close from its button: nothing runs, so the launcher quits.
    auto back = screen_.rect(window);
    screen_.click(back.x + back.width - close_from_right, back.y + title_bar_middle);
    EXPECT_EQ(launcher.wait_exit(10s), 0) << "the close button did not quit the idle launcher";
}

TEST_F(LauncherWindowGui, ALanguagePickedOnThePageSurvivesARestartAndTheTrayFollows) {
    {
        Launcher launcher(home_.path(), turkish_);
        Window window = start_and_see(launcher);
        ASSERT_NE(window, 0u);
        auto area = screen_.rect(window);
        // A first start shows the onboarding with its heading focused: Tab reaches "Kurulumu
        // geç" (skip setup) and Enter takes it.
        std::this_thread::sleep_for(800ms);
        screen_.key(XK_Tab);
        screen_.key(XK_Return);
        std::this_thread::sleep_for(800ms);
        // Settings is the rail's last item, at its bottom; its language row's last choice is
        // English (places read from the screenshot of the page at its first-start size).
        screen_.click(area.x + settings_item.x, area.y + settings_item.y);
        std::this_thread::sleep_for(800ms);
        screen_.click(area.x + english_choice.x, area.y + english_choice.y);
        auto log = wait_for_log(launcher, data_, "tray menu rebuilt", 10s);
        EXPECT_NE(log.find("interface language changed lang=en"), std::string::npos) << log;
        EXPECT_NE(log.find(R"(tray menu rebuilt items="Open Zorvanta Launcher | Play | DIZ Accounts | - | Quit")"), std::string::npos) << log;
        EXPECT_EQ(read_file(data_ / "language"), "en");
        launcher.stop();
    }
    const auto written = read_file(only_log_file(data_ / "logs")).size();
    Launcher again(home_.path(), turkish_);
    Window window = start_and_see(again, written);
    ASSERT_NE(window, 0u);
    auto log = read_file(only_log_file(data_ / "logs"));
    EXPECT_NE(log.find("interface language language=en"), std::string::npos) << log;
    EXPECT_NE(log.find(R"(tray menu built items="Open Zorvanta Launcher | Play | DIZ Accounts | - | Quit")"), std::string::npos) << log;
    std::this_thread::sleep_for(1s);
    keep_screenshot(screen_.rect(window), "launcher-en.png");
}

}  // namespace
