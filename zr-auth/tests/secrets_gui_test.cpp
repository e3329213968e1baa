#include <gtest/gtest.h>

#include "zr_auth/secrets.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_testkit/display.hpp"
#include "zr_testkit/keyring.hpp"

namespace {

using namespace zr_auth;

// The whole road through a real Secret Service: a long session spread over chunks comes
// back whole through a new store, and removal leaves no entry of the account behind.
TEST(KeyringSecretsOnTheDesktop, RoundTripSurviveANewStoreAndAreRemoved) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(keyring) << keyring.error();
    const auto account = model::Uuid::parse("0b7c52b4-54a7-4a3e-9a51-2d3f6c1b9e10").value();
    const std::string head = "account:" + account.to_string();

    secrets::AccountSecrets session{"M.R3_" + std::string(2500, 'r'), "eyJ" + std::string(1500, 'a'),
                                    model::parse_time("2026-12-17T18:00:00.25Z").value(), "2535429"};
    {
        secrets::KeyringSecrets store(zr_keyring::desktop_backend("gg.zorvanta.test"));
        ASSERT_TRUE(store.save(account, session));
        ASSERT_TRUE(store.save(account, session));  // the other slot, the first one cleared
    }
    auto backend = zr_keyring::desktop_backend("gg.zorvanta.test");
    secrets::KeyringSecrets store(backend);
    auto loaded = store.load(account);
    ASSERT_TRUE(loaded) << to_string(loaded.error());
    ASSERT_TRUE(*loaded);
    EXPECT_EQ(**loaded, session);
    EXPECT_FALSE(backend->get(head + ":a:1").value());
    EXPECT_TRUE(backend->get(head + ":b:1").value());

    ASSERT_TRUE(store.remove(account));
    EXPECT_FALSE(store.load(account).value());
    for (const auto& name : {head, head + ":a:1", head + ":b:1", head + ":b:2"})
        EXPECT_FALSE(backend->get(name).value()) << name;
}

}  // namespace
