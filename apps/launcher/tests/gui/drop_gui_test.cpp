// A file dropped on the real launcher's window: the test is itself a drag source on the test
// display, speaking the X drag-and-drop protocol to the launcher's window with a file of its own,
// and the mod lands in the installation whose card is under the drop.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "../play_e2e/stand_in_versions.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"
// Xlib's macros (None, Status, ...) last, after every header that uses those words.
#include "x_screen.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr_launcher_gui::Clock;
using zr_launcher_gui::keep_screenshot;
using zr_launcher_gui::Launcher;
using zr_launcher_gui::only_log_file;
using zr_launcher_gui::Screen;
using zr_launcher_gui::wait_until;
using zr_launcher_gui::WindowManager;
using zr_testkit::read_file;

// A place on the page at its first-start size: the first card of the library's own section.
struct Point {
    int x, y;
};
constexpr Point first_own_card{232, 558};

// The file's address as a drag carries it: every byte but the unreserved ones and "/" escaped.
std::string file_address(const fs::path& path) {
    std::string address = "file://";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            address += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            address += escaped;
        }
    }
    return address;
}

// A drag source on a connection of its own: a small window that owns the drag's selection and
// answers the target's requests for the dragged files as a list of file addresses.
class DragSource {
public:
    explicit DragSource(std::string uri_list) : display_(XOpenDisplay(nullptr)), uri_list_(std::move(uri_list)) {
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        for (auto& [atom, name] : {std::pair{&enter_, "XdndEnter"}, {&position_, "XdndPosition"}, {&status_, "XdndStatus"},
                                   {&drop_, "XdndDrop"}, {&finished_, "XdndFinished"}, {&selection_, "XdndSelection"},
                                   {&copy_, "XdndActionCopy"}, {&uri_type_, "text/uri-list"}, {&targets_, "TARGETS"},
                                   {&aware_, "XdndAware"}, {&stamp_, "ZR_DRAG_STAMP"}})
            *atom = XInternAtom(display_, name, False);
    }
    ~DragSource() {
        if (!display_) return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    explicit operator bool() const { return display_ != nullptr; }

    // The protocol version the window speaks, 0 when it takes no drops.
    unsigned long drop_version(Window target) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long version = 0;
        if (XGetWindowProperty(display_, target, aware_, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            version = *reinterpret_cast<unsigned long*>(data);
        if (data) XFree(data);
        return version;
    }

    // Enters the window, moves to a point of the screen, waits for the window's answer and drops.
    // What the window said: whether it would take the files, and whether it finished the drop.
    struct Outcome {
        bool accepted = false, finished = false;
        // The window's requests for the files: the web view asks while the drag moves and may
        // not ask again on the drop.
        int asked_moving = 0, asked_dropped = 0;
    };
    Outcome drop_at(Window target, int x, int y) {
        Outcome outcome;
        Time time = server_time();
        XSetSelectionOwner(display_, selection_, window_, time);
        send(target, enter_, {static_cast<long>(window_), 5L << 24, static_cast<long>(uri_type_), 0, 0});
        for (int step = 0; step < 3 && !outcome.accepted; ++step) {
            send(target, position_, {static_cast<long>(window_), 0, (static_cast<long>(x) << 16) | (y - step), static_cast<long>(time),
                                     static_cast<long>(copy_)});
            serve(outcome, 3s, [&](const XClientMessageEvent& message) {
                if (message.message_type != status_) return false;
                outcome.accepted = (message.data.l[1] & 1) != 0;
                return true;
            });
        }
        dropped_ = true;
        send(target, drop_, {static_cast<long>(window_), 0, static_cast<long>(time), 0, 0});
        serve(outcome, 10s, [&](const XClientMessageEvent& message) {
            if (message.message_type != finished_) return false;
            outcome.finished = true;
            return true;
        });
        return outcome;
    }

private:
    // A time stamp of the server: the time of a change to the window's own property.
    Time server_time() {
        unsigned char nothing = 0;
        XChangeProperty(display_, window_, stamp_, XA_STRING, 8, PropModeAppend, &nothing, 0);
        XFlush(display_);
        XEvent event;
        auto deadline = Clock::now() + 2s;
        while (Clock::now() < deadline) {
            if (XCheckTypedWindowEvent(display_, window_, PropertyNotify, &event)) return event.xproperty.time;
            std::this_thread::sleep_for(5ms);
        }
        return CurrentTime;
    }

    void send(Window target, Atom type, std::array<long, 5> values) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display_;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (std::size_t i = 0; i < values.size(); ++i) event.xclient.data.l[i] = values[i];
        XSendEvent(display_, target, False, NoEventMask, &event);
        XFlush(display_);
    }

    // Answers the target's requests for the files until `done` takes a message or time runs out.
    template <typename Done>
    void serve(Outcome& outcome, std::chrono::milliseconds limit, Done done) {
        auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) {
                    ++(dropped_ ? outcome.asked_dropped : outcome.asked_moving);
                    answer(event.xselectionrequest);
                } else if (event.type == ClientMessage && done(event.xclient)) {
                    return;
                }
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    void answer(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display_;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        Atom property = request.property == None ? request.target : request.property;
        if (request.target == uri_type_) {
            XChangeProperty(display_, request.requestor, property, uri_type_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uri_list_.data()), static_cast<int>(uri_list_.size()));
            reply.xselection.property = property;
        } else if (request.target == targets_) {
            Atom offered[] = {targets_, uri_type_};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered), 2);
            reply.xselection.property = property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
    }

    Display* display_;
    Window window_ = 0;
    std::string uri_list_;
    bool dropped_ = false;
    Atom enter_ = 0, position_ = 0, status_ = 0, drop_ = 0, finished_ = 0, selection_ = 0, copy_ = 0, uri_type_ = 0,
         targets_ = 0, aware_ = 0, stamp_ = 0;
};

class DropGui : public zr_launcher_gui::DesktopTest {};

TEST_F(DropGui, AModDroppedOnAnInstallationsCardIsCopiedIntoItsMods) {
    const char* fixtures = std::getenv("ZR_FIXTURES_DIR");
    ASSERT_NE(fixtures, nullptr);
    zr_testkit::TempDir desktop("zr-drop-gui-");
    const auto mod = desktop.path() / "Sodium Extra.jar";
    fs::copy_file(fs::path(fixtures) / "mod-metadata" / "jars" / "fabric-sample.jar", mod);
    zr_testkit::write_file(data_ / "instances" / "fab-drop" / "instance.json",
                           R"({"id":"fab-drop","name":"Bırakma Denemesi","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z",)"
                           R"("loader":{"kind":"fabric","version":"0.15.7"}})");
    fs::create_directories(data_ / "instances" / "fab-drop" / "minecraft");

    // Skipping the onboarding makes the official installation from the version list, which a
    // loopback stand-in serves: never the internet, and no wait for retries.
    zr_testkit::StandInServer servers;
    zr_play_stand_in::serve_manifest(servers, {zr_play_stand_in::serve_version(servers, "stand-drop", {"exit:0"})});
    Launcher launcher(home_.path(), {"ZORVANTA_LAUNCHER_DATA_DIR=" + data_.string(), "LANG=tr_TR.UTF-8", "LANGUAGE=", "LC_ALL=",
                                     "LC_MESSAGES=", "TZ=UTC", "ZORVANTA_LAUNCHER_STAND_IN_GAME_SERVERS=" + servers.origin()});
    // past the onboarding (which turns drops off), onto the library
    const auto [window, area] = open_library(launcher);
    ASSERT_NE(window, 0u);

    DragSource source(file_address(mod) + "\r\n");
    ASSERT_TRUE(source);
    ASSERT_GE(source.drop_version(window), 3u) << "the launcher's window takes no drops";
    auto outcome = source.drop_at(window, area.x + first_own_card.x, area.y + first_own_card.y);
    EXPECT_GT(outcome.asked_moving + outcome.asked_dropped, 0) << "the window never asked for the dragged files";
    EXPECT_TRUE(outcome.accepted) << "the window did not take the drag";
    EXPECT_TRUE(outcome.finished) << "the window did not finish the drop";

    const auto copied = data_ / "instances" / "fab-drop" / "minecraft" / "mods" / "Sodium Extra.jar";
    EXPECT_TRUE(wait_until(10s, [&] { return fs::exists(copied); })) << read_file(only_log_file(data_ / "logs"))
                                                                    << launcher.error_output();
    if (fs::exists(copied)) {
        EXPECT_EQ(read_file(copied), read_file(mod));
    }
    std::this_thread::sleep_for(400ms);
    keep_screenshot(area, "drop-tr.png");
    launcher.stop();
}

}  // namespace
