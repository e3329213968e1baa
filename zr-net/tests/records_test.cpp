#include "zr_net/client.hpp"
#include "zr_net/download.hpp"

#include "test_support.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using namespace zr_net::client;
using namespace zr_net::download;

TEST(Backoff, GrowsAndCaps) {
    struct Case {
        std::uint32_t attempt;
        std::chrono::milliseconds low, high;
    };
    const Case cases[] = {{0, 200ms, 400ms},   {1, 400ms, 800ms},   {2, 800ms, 1600ms}, {3, 1600ms, 3200ms},
                          {4, 3200ms, 6400ms}, {5, 4000ms, 8000ms}, {40, 4000ms, 8000ms}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attempt);
        EXPECT_EQ(backoff_delay(c.attempt, 0.0), c.low);
        EXPECT_EQ(backoff_delay(c.attempt, 1.0), c.high);
        EXPECT_EQ(backoff_delay(c.attempt, -3.0), c.low);
        EXPECT_EQ(backoff_delay(c.attempt, std::nan("")), c.high);
        auto drawn = backoff_delay(c.attempt, jitter());
        EXPECT_GE(drawn, c.low);
        EXPECT_LE(drawn, c.high);
    }
}

TEST(RetryAfter, SecondsDatesAndRefusals) {
    // Sun, 06 Nov 1994 08:49:37 GMT
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(784111777));
    struct Case {
        std::uint16_t status;
        std::optional<std::string_view> value;
        std::optional<std::chrono::seconds> wait;
    };
    const Case cases[] = {
        {429, "120", 120s},
        {503, "  7 ", 7s},
        {500, "7", std::nullopt},
        {429, std::nullopt, std::nullopt},
        {429, "+5", std::nullopt},
        {429, "99999999999999999999999", std::nullopt},
        {503, "Sun, 06 Nov 1994 08:50:37 GMT", 60s},
        {503, "Sun, 06 Nov 1994 08:00:00 GMT", 0s},
        {503, "Sun, 06 Nov 1994 08:50:37 UTC", std::nullopt},
        {503, "Sun, 06 nov 1994 08:50:37 GMT", std::nullopt},
        {503, "Sun, 06 Nov 1994 08:50:37 GMT extra", std::nullopt},
        {503, "Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {503, "7\x01", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value.value_or("<none>")));
        EXPECT_EQ(parse_retry_after(c.status, c.value, now), c.wait);
    }
    // A server asking for two minutes gets 30 s; a longer backoff wins over a shorter ask.
    EXPECT_EQ(retry_wait(0, 0.5, 120s), 30s);
    EXPECT_EQ(retry_wait(0, 1.0, 0s), 400ms);
    EXPECT_EQ(retry_wait(5, 1.0, 2s), 8s);
    EXPECT_EQ(retry_wait(1, 0.0, std::nullopt), 400ms);
}

TEST(Resume, ContentRangeMustStartAtTheOffset) {
    struct Case {
        std::uint16_t status;
        std::optional<std::string_view> range;
        bool accepted;
    };
    const Case cases[] = {
        {206, "bytes 1000-1999/2000", true},
        {206, "  bytes    1000-1999/2000 ", true},
        {206, "bytes +1000-1999/2000", true},
        {206, "bytes 999-1999/2000", false},
        {206, "bytes 0-1999/2000", false},
        {206, std::nullopt, false},
        {206, "bytes 1000\x01-1999/2000", false},
        {206, "bytes -1000-1999/2000", false},
        {200, "bytes 1000-1999/2000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.range.value_or("<none>")));
        EXPECT_EQ(accepts_resume(c.status, c.range, 1000), c.accepted);
    }
}

TEST(Records, EntriesAndPartialNames) {
    auto entry = Download::with_sha1("http://h/a", "/d/y.jar", "  A9993E364706816ABA3E25717850C26C9CD0D89D \n");
    ASSERT_TRUE(entry.expected);
    EXPECT_EQ(entry.expected->hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(entry.expected->kind, zr_net::hash::HashKind::Sha1);
    EXPECT_FALSE(entry.size);
    EXPECT_FALSE(entry.executable);
    // A blank digest is no digest, not the digest of empty text.
    EXPECT_FALSE(Download::with_sha1("http://h/a", "/d/y.jar", "  ").expected);
    EXPECT_EQ(part_path("/d/y.jar"), std::filesystem::path("/d/y.jar.part"));
    EXPECT_EQ(part_path("/d/"), std::filesystem::path("/d/.part"));
    DownloadOptions options;
    EXPECT_EQ(options.progress_interval, 120ms);
    EXPECT_EQ(options.concurrency, 16u);
    EXPECT_EQ(options.verify, VerifyMode::Full);
    EXPECT_FALSE(options.cancel.is_cancelled());
}

TEST(CancelTokens, ChildrenFollowTheirParentOnly) {
    CancelToken parent;
    auto first = parent.child();
    auto second = parent.child();
    auto grandchild = first.child();
    first.cancel();
    EXPECT_TRUE(first.is_cancelled());
    EXPECT_TRUE(grandchild.is_cancelled());
    EXPECT_FALSE(parent.is_cancelled());
    EXPECT_FALSE(second.is_cancelled());
    parent.cancel();
    parent.cancel();
    EXPECT_TRUE(second.is_cancelled());
    EXPECT_TRUE(parent.child().is_cancelled());
}

TEST(CancelTokens, WaitersWakeAndCancellableStopsWork) {
    zr_net_test::Runtime rt;
    CancelToken token;
    auto started = std::make_shared<std::atomic<bool>>(false);
    // A token that has already fired never starts the operation.
    token.cancel();
    auto never = [started]() -> boost::asio::awaitable<std::expected<int, DownloadError>> {
        *started = true;
        co_return 1;
    };
    auto result = rt.run(cancellable<int>(token, never()));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, zr_net::error::DownloadErrorKind::Cancelled);
    EXPECT_FALSE(*started);

    // A token fired while the work waits ends it promptly.
    CancelToken later;
    auto slow = []() -> boost::asio::awaitable<std::expected<int, DownloadError>> {
        boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 30s);
        co_await timer.async_wait(boost::asio::use_awaitable);
        co_return 1;
    };
    std::thread firer([later] {
        std::this_thread::sleep_for(50ms);
        later.cancel();
    });
    auto begin = std::chrono::steady_clock::now();
    auto stopped = rt.run(cancellable<int>(later, slow()));
    firer.join();
    EXPECT_FALSE(stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 5s);
    auto quick = []() -> boost::asio::awaitable<std::expected<int, DownloadError>> { co_return 7; };
    EXPECT_EQ(rt.run(cancellable<int>(CancelToken{}, quick())).value(), 7);
}
