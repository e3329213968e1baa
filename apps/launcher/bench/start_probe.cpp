// Start-up benchmark helper (not a test): starts a program under the current display and
// prints "pid <n>" and "started <ms since the epoch>" at once, then "viewable <ms>" when a
// toplevel window of that process first becomes viewable, timed from just before the start.
// It then waits for the program.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool owned_by(Display* display, Window window, pid_t pid) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &actual,
                           &format, &count, &after, &data) == Success && data && count == 1)
        owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data) XFree(data);
    return owned;
}

// A viewable window of the process big enough to be its main window (GTK's hidden leader
// window carries the same process id).
bool viewable_window(Display* display, Window window, pid_t pid) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable && attributes.width >= 200 &&
        owned_by(display, window, pid))
        return true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i) found = viewable_window(display, children[i], pid);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s program [arguments...]\n", argv[0]);
        return 2;
    }
    // Windows come and go while the tree is walked; Xlib's default handler would end the probe
    // at the first one that vanished.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    auto started = std::chrono::steady_clock::now();
    auto started_wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    pid_t child = 0;
    if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::perror("posix_spawn");
        return 2;
    }
    std::printf("pid %d\nstarted %lld\n", child, static_cast<long long>(started_wall.count()));
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
        if (viewable_window(display, DefaultRootWindow(display), child)) {
            auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            std::printf("viewable %.0f\n", ms);
            std::fflush(stdout);
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);
    int status = 0;
    waitpid(child, &status, 0);
    return 0;
}
