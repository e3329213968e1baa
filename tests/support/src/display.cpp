#include "zr_testkit/display.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace zr_testkit {

namespace {

std::string_view env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

void skip(const std::string& reason) {
    [&] { GTEST_SKIP() << reason; }();
}

}  // namespace

std::optional<std::string> display_missing() {
    if (env("DISPLAY").empty())
        return "no DISPLAY: run this test through scripts/with-display (register it with zr_test(... GUI))";
    return std::nullopt;
}

std::optional<std::string> private_session_bus_missing() {
    const std::string address(env("DBUS_SESSION_BUS_ADDRESS"));
    if (address.empty())
        return "no D-Bus session bus: run this test through scripts/with-display (register it with zr_test(... GUI))";
    // scripts/with-display marks the environment it made; the desktop's own bus is never used,
    // since tests there would reach the user's keyring and notifications.
    const std::string desktop_bus = "unix:path=" + std::string(env("XDG_RUNTIME_DIR")) + "/bus";
    if (env("ZR_DISPLAY_READY") != "1" || (!env("XDG_RUNTIME_DIR").empty() && address == desktop_bus))
        return "the D-Bus session bus is not the private one of scripts/with-display (" + address + ")";

    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection) {
        std::string reason = "the private D-Bus session bus does not answer: " + std::string(error->message);
        g_error_free(error);
        return reason;
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return std::nullopt;
}

bool require_display() {
    if (auto reason = display_missing()) {
        skip(*reason);
        return false;
    }
    return true;
}

bool require_private_session_bus() {
    if (auto reason = private_session_bus_missing()) {
        skip(*reason);
        return false;
    }
    return true;
}

}  // namespace zr_testkit
