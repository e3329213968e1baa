#include <gtest/gtest.h>

#include "zr_keyring/async.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/display.hpp"
#include "zr_testkit/keyring.hpp"

namespace {

namespace asio = boost::asio;

// Binary on purpose: a NUL, bytes above 0x7f and an invalid UTF-8 sequence.
const zr_keyring::Bytes secret{'t', 0x00, 0xff, 0xc3, 0x28, 'k', '\n', 0x80};

TEST(DesktopKeyring, ProbeFindsAnUnlockedKeyringUsable) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(keyring) << keyring.error();
    auto probe = zr_keyring::probe_desktop_keyring();
    EXPECT_TRUE(probe.available) << probe.reason;
    EXPECT_FALSE(zr_keyring::open_store("gg.zorvanta.test").session_only);
}

TEST(DesktopKeyring, BinarySecretsRoundTripSurviveANewBackendAndAreRemoved) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(keyring) << keyring.error();

    auto first = zr_keyring::desktop_backend("gg.zorvanta.test");
    auto missing = first->get("account:1");
    ASSERT_TRUE(missing) << missing.error().message;
    EXPECT_FALSE(*missing);

    ASSERT_TRUE(first->set("account:1", {'o', 'l', 'd'}));
    ASSERT_TRUE(first->set("account:1", secret));  // replaces, never a second entry
    ASSERT_TRUE(first->set("account:1:a:1", {'c'}));

    // A new backend, as after a restart of the launcher's state, finds the same bytes.
    auto second = zr_keyring::desktop_backend("gg.zorvanta.test");
    auto read = second->get("account:1");
    ASSERT_TRUE(read) << read.error().message;
    ASSERT_TRUE(*read);
    EXPECT_EQ(**read, secret);

    // Entries are told apart by service and by the whole name, not a prefix of it.
    auto other_service = zr_keyring::desktop_backend("gg.zorvanta.other")->get("account:1");
    ASSERT_TRUE(other_service);
    EXPECT_FALSE(*other_service);
    auto chunk = second->get("account:1:a:1");
    ASSERT_TRUE(chunk && *chunk);
    EXPECT_EQ(**chunk, zr_keyring::Bytes{'c'});

    ASSERT_TRUE(second->remove("account:1"));
    auto gone = first->get("account:1");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(*gone);
    auto kept = first->get("account:1:a:1");
    ASSERT_TRUE(kept && *kept);
    EXPECT_TRUE(second->remove("account:1"));  // missing counts as removed
}

// Store, read and remove through the awaitables; empty when all went as it should.
asio::awaitable<std::string> round_trip(std::shared_ptr<zr_keyring::Backend> backend,
                                        std::shared_ptr<zr_rt::Runtime> runtime) {
    auto saved = co_await zr_keyring::set_async(backend, "account:async", secret);
    if (!saved)
        co_return "set: " + saved.error().message;
    if (!runtime->on_worker_thread())
        co_return "resumed off the workers";
    auto read = co_await zr_keyring::get_async(backend, "account:async");
    if (!read || !*read || **read != secret)
        co_return "get gave something else";
    auto removed = co_await zr_keyring::remove_async(backend, "account:async");
    if (!removed)
        co_return "remove: " + removed.error().message;
    auto after = co_await zr_keyring::get_async(backend, "account:async");
    if (!after || *after)
        co_return "still there";
    co_return "";
}

TEST(DesktopKeyring, AsyncCallsRunOnTheBlockingPool) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(keyring) << keyring.error();
    auto runtime = zr_rt::Runtime::create({.workers = 1, .blocking_threads = 1});
    ASSERT_TRUE(runtime);
    auto backend = zr_keyring::desktop_backend("gg.zorvanta.test");

    EXPECT_EQ(zr_rt::block_on(**runtime, round_trip(backend, *runtime)), "");
}

}  // namespace
