// The test's own connection to the display and a window manager for it, shared by the tests
// that drive the real launcher's window: finding the window, reading its state, sending input
// through the XTEST extension and keeping screenshots beside the test output.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>

#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include "launcher_process.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace zr_launcher_gui {

using Clock = std::chrono::steady_clock;

inline bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

inline std::optional<fs::path> find_program(std::string_view name) {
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

// A test of the real launcher on the display: its own home and data folder, and a window manager.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen_) << "no display";
        if (!manager_.started()) GTEST_SKIP() << "no window manager (openbox) to test with";
        ASSERT_TRUE(wait_until(std::chrono::seconds(10), [&] { return screen_.window_manager_running(); }));
    }

    // Waits for a first start's first screen, skips the onboarding as a player would (its heading
    // is focused: Tab reaches "Kurulumu geç", Enter takes it) and opens the library from the rail.
    // Answers the window (0 when it never showed) and where it is.
    std::pair<Window, Rect> open_library(Launcher& launcher) {
        using namespace std::chrono_literals;
        Window window = 0;
        const bool shown = wait_until(30s, [&] {
            if (!window) window = screen_.launcher_window(launcher.pid());
            auto log = only_log_file(data_ / "logs");
            return window && screen_.viewable(window) && !log.empty() &&
                   zr_testkit::read_file(log).find("listed the instances") != std::string::npos;
        });
        if (!shown) {
            ADD_FAILURE() << "the window never showed its first screen\n" << launcher.error_output();
            return {0, {}};
        }
        std::this_thread::sleep_for(1s);  // the fonts and the first screen settle
        auto area = screen_.rect(window);
        screen_.key(XK_Tab);
        screen_.key(XK_Return);
        std::this_thread::sleep_for(800ms);
        screen_.click(area.x + 90, area.y + 170);  // the rail's Library item at the first-start size
        std::this_thread::sleep_for(1500ms);
        return {window, area};
    }

    zr_testkit::TempDir home_;
    fs::path data_ = home_.path() / "data";
    Screen screen_;
    WindowManager manager_{home_.path()};
};

// Keeps what the player sees beside the test's output.
inline void keep_screenshot(const Rect& area, const std::string& name) {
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

}  // namespace zr_launcher_gui
