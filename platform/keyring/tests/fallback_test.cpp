#include <gtest/gtest.h>

#include "zr_keyring/keyring.hpp"
#include "zr_testkit/env.hpp"

namespace {

zr_keyring::Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// No bus at all: the probe must say so, quickly, and the store must keep secrets in memory.
TEST(KeyringFallback, WithoutASessionBusSecretsLiveForThisRunOnly) {
    zr_testkit::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zr-keyring-test-bus");
    zr_testkit::ScopedEnv display("DISPLAY", std::nullopt);

    const auto& probe = zr_keyring::desktop_keyring();
    EXPECT_FALSE(probe.available);
    EXPECT_FALSE(probe.reason.empty());
    EXPECT_EQ(&zr_keyring::desktop_keyring(), &probe);  // answered once per process

    auto direct = zr_keyring::desktop_backend("gg.zorvanta.test")->get("account:x");
    ASSERT_FALSE(direct);
    EXPECT_TRUE(direct.error().unavailable) << direct.error().message;

    auto store = zr_keyring::open_store("gg.zorvanta.test");
    EXPECT_TRUE(store.session_only);
    ASSERT_TRUE(store.backend->set("account:x", bytes_of("token-1")));
    ASSERT_TRUE(store.backend->set("account:x", bytes_of("token-2")));
    auto read = store.backend->get("account:x");
    ASSERT_TRUE(read && *read);
    EXPECT_EQ(**read, bytes_of("token-2"));
    ASSERT_TRUE(store.backend->remove("account:x"));
    ASSERT_TRUE(store.backend->remove("account:x"));  // missing counts as removed
    read = store.backend->get("account:x");
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);

    // Each fallback store is its own: nothing is shared through a file or a global.
    auto other = zr_keyring::open_store("gg.zorvanta.test");
    ASSERT_TRUE(store.backend->set("account:y", bytes_of("kept")));
    auto elsewhere = other.backend->get("account:y");
    ASSERT_TRUE(elsewhere);
    EXPECT_FALSE(*elsewhere);
}

}  // namespace
