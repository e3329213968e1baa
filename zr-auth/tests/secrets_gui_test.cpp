#include <gtest/gtest.h>

#include "services.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/secrets.hpp"
#include "zr_rt/clock.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_testkit/display.hpp"
#include "zr_testkit/keyring.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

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

// Removing a Microsoft account takes its session out of the keyring; undoing the removal puts
// it back.
TEST(KeyringSecretsOnTheDesktop, GoWithTheirAccountAndComeBackWithItsUndo) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(keyring) << keyring.error();
    zr_auth_test::Services services;
    zr_testkit::TempDir data;
    auto store = store::AccountStore::open(data.path() / "accounts.json").value();
    auto backend = zr_keyring::desktop_backend("gg.zorvanta.test");
    auto secrets = std::make_shared<secrets::KeyringSecrets>(backend);
    AuthManager manager(services.client(), store, secrets, zr_rt::system_clock());
    model::Account account;
    account.id = model::Uuid::parse("0b7c52b4-54a7-4a3e-9a51-2d3f6c1b9e11").value();
    account.kind = model::AccountKind::Microsoft;
    account.username = "Oyuncu";
    ASSERT_TRUE(store->upsert_account(account));
    const secrets::AccountSecrets session{"M.R3_refresh", "eyJaccess", model::parse_time("2026-12-17T18:00:00Z").value(), "1"};
    ASSERT_TRUE(secrets->save(account.id, session));

    zr_testkit::TestRuntime rt;
    ASSERT_TRUE(rt.run(manager.remove_account(account.id)));
    EXPECT_FALSE(backend->get("account:" + account.id.to_string()).value());
    auto back = rt.run(manager.restore_removed(account.id));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->first.needs_relogin);
    EXPECT_EQ(secrets->load(account.id).value(), session);
}

}  // namespace
