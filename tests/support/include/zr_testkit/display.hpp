// Guards for tests that need a display or a private D-Bus session bus.
//
//   TEST(MainWindow, OpensWithTheStoredSize) {
//       ZR_REQUIRE_DISPLAY();                  // skipped, with the reason, when there is no DISPLAY
//       ...
//   }
//   TEST(Notifications, ...) {
//       ZR_REQUIRE_PRIVATE_SESSION_BUS();      // skipped unless on the private bus of with-display
//       ...
//   }
//
// Register such tests with zr_test(... GUI): CTest then runs the binary through
// scripts/with-display, which gives it an Xvfb display and a private D-Bus session bus
// (Xvfb on a display it picks itself, dbus-run-session). The functions report through GoogleTest: when they return
// false the test has been marked skipped and should return at once, which the macros do.
#pragma once

#include <optional>
#include <string>

namespace zr_testkit {

// Why there is no display, or nothing when DISPLAY is set.
std::optional<std::string> display_missing();
// Why there is no private session bus, or nothing when the test runs on the bus that
// scripts/with-display started and that bus answers.
std::optional<std::string> private_session_bus_missing();

// Mark the running test skipped with the reason and return false when missing.
[[nodiscard]] bool require_display();
[[nodiscard]] bool require_private_session_bus();

}  // namespace zr_testkit

#define ZR_REQUIRE_DISPLAY()                        \
    do {                                            \
        if (!::zr_testkit::require_display())       \
            return;                                 \
    } while (0)

#define ZR_REQUIRE_PRIVATE_SESSION_BUS()                    \
    do {                                                    \
        if (!::zr_testkit::require_private_session_bus())   \
            return;                                         \
    } while (0)
