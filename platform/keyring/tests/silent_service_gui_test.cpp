// A Secret Service that owns its name on the bus but never answers: the probe must give up
// within its limit, cancel the pending call and report the keyring as unusable. This is what
// a desktop bus that starts a keyring daemon waiting on an unlock prompt looks like.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <chrono>

#include "zr_keyring/keyring.hpp"
#include "zr_testkit/display.hpp"

namespace {

// Drops every method call addressed to this connection, so that callers wait for ever.
GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return nullptr;
    }
    return message;
}

class SilentSecretService {
public:
    SilentSecretService() {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!address) {
            failure_ = error ? error->message : "no session bus address";
            g_clear_error(&error);
            return;
        }
        connection_ = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        if (!connection_) {
            failure_ = error ? error->message : "no connection";
            g_clear_error(&error);
            return;
        }
        g_dbus_connection_add_filter(connection_, drop_calls, nullptr, nullptr);
        // DBUS_NAME_FLAG_DO_NOT_QUEUE; 1 means this connection is the primary owner.
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, &error);
        if (!reply) {
            failure_ = error ? error->message : "RequestName failed";
            g_clear_error(&error);
            return;
        }
        guint32 outcome = 0;
        g_variant_get(reply, "(u)", &outcome);
        g_variant_unref(reply);
        if (outcome != 1)
            failure_ = "the name is owned already (" + std::to_string(outcome) + ")";
    }
    ~SilentSecretService() {
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }
    const std::string& failure() const { return failure_; }

private:
    GDBusConnection* connection_ = nullptr;
    std::string failure_;
};

TEST(KeyringProbe, ASecretServiceThatNeverAnswersIsGivenUpWithinTheLimit) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    SilentSecretService service;
    ASSERT_EQ(service.failure(), "");

    const auto started = std::chrono::steady_clock::now();
    auto probe = zr_keyring::probe_desktop_keyring(std::chrono::milliseconds(700));
    const auto waited = std::chrono::steady_clock::now() - started;

    EXPECT_FALSE(probe.available);
    EXPECT_NE(probe.reason.find("did not answer within 700 ms"), std::string::npos) << probe.reason;
    // The limit plus the short grace for the cancelled call, never the bus's own time-outs.
    EXPECT_LT(waited, std::chrono::milliseconds(700) + std::chrono::seconds(2) + std::chrono::milliseconds(500));
    EXPECT_GE(waited, std::chrono::milliseconds(650));
}

}  // namespace
