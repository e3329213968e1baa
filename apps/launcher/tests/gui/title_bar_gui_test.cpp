// The real launcher's window under a window manager, driven as a player would with the
// mouse and keyboard: it shows at the page's first frame, its title bar moves, maximises,
// restores, minimises and closes it, and a language picked on the page survives a restart.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>

#include <cstdlib>
#include <functional>

#include "launcher_process.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr_launcher_gui::Launcher;
using zr_launcher_gui::only_log_file;
using zr_launcher_gui::wait_for_log;
using zr_testkit::read_file;
using zr_testkit::TempDir;
using Clock = std::chrono::steady_clock;

// The title bar's layout on the page: 34 pixels high, three 46-pixel buttons at the right.
constexpr int title_bar_middle = 17;
constexpr int minimise_from_right = 115, maximise_from_right = 69, close_from_right = 23;
constexpr int title_from_left = 420;  // past the navigation rail, on the title text
struct Point {
    int x, y;
};
constexpr Point settings_item{48, 608}, english_choice{771, 189};

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

std::optional<fs::path> find_program(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        auto colon = rest.find(':');
        fs::path candidate = fs::path(rest.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
    }
    return std::nullopt;
}

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The test's own connection to the display: finds the launcher's window, reads its state
// and sends input through the XTEST extension.
class Screen {
public:
    Screen() : display_((XSetErrorHandler(ignore_errors), XOpenDisplay(nullptr))) {}
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }

    bool window_manager_running() {
        return !cardinals(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty();
    }

    // The toplevel of the process whose title names the launcher.
    Window launcher_window(pid_t pid) { return search(DefaultRootWindow(display_), pid); }

    bool viewable(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    }
    Rect rect(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        Window child = 0;
        Rect r{0, 0, attributes.width, attributes.height};
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &r.x, &r.y, &child);
        return r;
    }
    bool maximised(Window window) {
        Atom horizontal = XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        for (auto atom : cardinals(window, "_NET_WM_STATE", XA_ATOM))
            if (atom == horizontal) return true;
        return false;
    }
    bool iconic(Window window) {
        auto state = cardinals(window, "WM_STATE", XInternAtom(display_, "WM_STATE", False));
        return !state.empty() && state[0] == IconicState;
    }

    void move_to(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XFlush(display_);
        std::this_thread::sleep_for(30ms);
    }
    void button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XFlush(display_);
        std::this_thread::sleep_for(30ms);
    }
    void click(int x, int y) {
        move_to(x, y);
        button(true);
        button(false);
    }
    void key(KeySym symbol, int times = 1) {
        for (int i = 0; i < times; ++i) {
            KeyCode code = XKeysymToKeycode(display_, symbol);
            XTestFakeKeyEvent(display_, code, True, CurrentTime);
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
            XFlush(display_);
            std::this_thread::sleep_for(60ms);
        }
    }

private:
    // Windows come and go while the tree is walked; Xlib's default handler would end the test
    // process at the first one that vanished.
    static int ignore_errors(Display*, XErrorEvent*) { return 0; }

    std::vector<unsigned long> cardinals(Window window, const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 64, False, type, &actual, &format,
                               &count, &after, &data) == Success && data && format == 32) {
            auto* longs = reinterpret_cast<unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        if (data) XFree(data);
        return values;
    }
    Window search(Window window, pid_t pid) {
        auto owner = cardinals(window, "_NET_WM_PID", XA_CARDINAL);
        XWindowAttributes attributes{};
        // GTK's hidden leader window carries the same title; the toplevel is the big one.
        bool big = XGetWindowAttributes(display_, window, &attributes) && attributes.width >= 200;
        if (big && !owner.empty() && static_cast<pid_t>(owner[0]) == pid) {
            XTextProperty title{};
            bool named = XGetWMName(display_, window, &title) && title.value &&
                         std::string_view(reinterpret_cast<char*>(title.value)).find("Zorvanta") != std::string_view::npos;
            if (title.value) XFree(title.value);
            if (named) return window;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) found = search(children[i], pid);
            if (children) XFree(children);
        }
        return found;
    }

    Display* display_;
};

// A window manager for the test's display, so that minimising and maximising mean something.
class WindowManager {
public:
    explicit WindowManager(const fs::path& home) {
        auto program = find_program("openbox");
        if (!program) return;
        std::string argv0 = program->string(), flag = "--sm-disable";
        char* argv[] = {argv0.data(), flag.data(), nullptr};
        std::string home_env = "HOME=" + home.string();
        std::vector<std::string> env = {home_env};
        for (const char* keep : {"DISPLAY", "XAUTHORITY", "PATH"})
            if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv0.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// Keeps what the player sees beside the test's output.
void keep_screenshot(const Rect& area, const std::string& name) {
    static bool ready = gdk_init_check(nullptr, nullptr);
    ASSERT_TRUE(ready);
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.x, area.y, area.width, area.height);
    ASSERT_NE(picture, nullptr);
    fs::create_directories(ZR_TEST_OUTPUT_DIR);
    auto path = fs::path(ZR_TEST_OUTPUT_DIR) / name;
    GError* error = nullptr;
    EXPECT_TRUE(gdk_pixbuf_save(picture, path.c_str(), "png", &error, nullptr)) << (error ? error->message : "");
    if (error) g_error_free(error);
    g_object_unref(picture);
}

class LauncherWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen_) << "no display";
        if (!manager_.started()) GTEST_SKIP() << "no window manager (openbox) to test with";
        ASSERT_TRUE(wait_until(10s, [&] { return screen_.window_manager_running(); }));
    }

    // Starts the launcher and waits for its window; checks that the page, not the late
    // fallback, showed it soon after its first frame.
    Window start_and_see(Launcher& launcher) {
        std::optional<Clock::time_point> first_frame, shown;
        Window window = 0;
        wait_until(30s, [&] {
            if (!first_frame) {
                auto log = only_log_file(data_ / "logs");
                if (!log.empty() && read_file(log).find("listed the instances") != std::string::npos) first_frame = Clock::now();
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
        EXPECT_EQ(read_file(only_log_file(data_ / "logs")).find("shown late"), std::string::npos);
        return window;
    }

    TempDir home_;
    fs::path data_ = home_.path() / "data";
    Screen screen_;
    WindowManager manager_{home_.path()};
    std::vector<std::string> turkish_ = {"ZORVANTA_LAUNCHER_DATA_DIR=" + data_.string(), "LANG=tr_TR.UTF-8", "LANGUAGE=",
                                         "LC_ALL=", "LC_MESSAGES=", "TZ=UTC"};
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
    std::this_thread::sleep_for(600ms);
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
    Launcher again(home_.path(), turkish_);
    Window window = start_and_see(again);
    ASSERT_NE(window, 0u);
    auto log = read_file(only_log_file(data_ / "logs"));
    EXPECT_NE(log.find("interface language language=en"), std::string::npos) << log;
    EXPECT_NE(log.find(R"(tray menu built items="Open Zorvanta Launcher | Play | DIZ Accounts | - | Quit")"), std::string::npos) << log;
    std::this_thread::sleep_for(1s);
    keep_screenshot(screen_.rect(window), "launcher-en.png");
}

}  // namespace
