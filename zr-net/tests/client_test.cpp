#include "zr_net/client.hpp"

#include "test_support.hpp"
#include "zr_json/json.hpp"

#include <zr_testkit/stand_in_server.hpp>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

using namespace std::chrono_literals;
using namespace zr_net::client;
using zr_net::error::DownloadErrorKind;
using zr_net::error::TransportClass;
using Answer = zr_testkit::Response;
using zr_testkit::StandInServer;

namespace {

auto elapsed_since(std::chrono::steady_clock::time_point start) { return std::chrono::steady_clock::now() - start; }

// Answers `failures` times with `status` (and the given Retry-After), then with "ok".
zr_testkit::Handler failing_then_ok(std::shared_ptr<std::atomic<int>> calls, int failures, unsigned status,
                                    std::string retry_after = {}) {
    return [=](const zr_testkit::Request&) -> Answer {
        if ((*calls)++ < failures) {
            auto answer = Answer::text("busy", status);
            if (!retry_after.empty())
                answer.with_header("Retry-After", retry_after);
            return answer;
        }
        return Answer::text("ok");
    };
}

}  // namespace

TEST(SendWithRetry, RetriesTransientStatusesWithBackoff) {
    zr_net_test::Runtime rt;
    StandInServer server;
    auto calls = std::make_shared<std::atomic<int>>(0);
    server.route("GET", "/flaky", failing_then_ok(calls, 2, 503));
    auto client = zr_net_test::make_client(3);
    auto start = std::chrono::steady_clock::now();
    auto text = rt.run(fetch_text(client, server.url("/flaky")));
    ASSERT_TRUE(text) << zr_net::error::to_string(text.error());
    EXPECT_EQ(*text, "ok");
    EXPECT_EQ(calls->load(), 3);
    // Two waits: 200-400 ms and 400-800 ms.
    EXPECT_GE(elapsed_since(start), 600ms);
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "ZorvantaLauncher/0.0.0-test (+https://zorvanta.invalid)");
}

TEST(SendWithRetry, StopsAtOnceOnFinalStatusesAndWhenRetriesRunOut) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/missing", Answer::status_only(404));
    server.route("GET", "/busy", Answer::status_only(503));
    struct Case {
        std::string path;
        std::uint32_t retries;
        std::uint16_t status;
        std::size_t requests;
    };
    const Case cases[] = {{"/missing", 3, 404, 1}, {"/busy", 0, 503, 1}, {"/busy", 1, 503, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " retries " + std::to_string(c.retries));
        server.clear_requests();
        auto client = zr_net_test::make_client(c.retries);
        auto result = rt.run(send_with_retry(client, server.url(c.path), c.retries));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, DownloadErrorKind::Status);
        EXPECT_EQ(result.error().status, c.status);
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}

TEST(SendWithRetry, HonoursRetryAfter) {
    zr_net_test::Runtime rt;
    StandInServer server;
    auto calls = std::make_shared<std::atomic<int>>(0);
    server.route("GET", "/limited", failing_then_ok(calls, 1, 429, "1"));
    auto client = zr_net_test::make_client(3);
    auto start = std::chrono::steady_clock::now();
    auto text = rt.run(fetch_text(client, server.url("/limited")));
    ASSERT_TRUE(text);
    // The first backoff is at most 400 ms; the server asked for a whole second.
    EXPECT_GE(elapsed_since(start), 1s);
    EXPECT_EQ(calls->load(), 2);
}

TEST(SendWithRetry, RefusedConnectionsAreRetriedAndOffline) {
    zr_net_test::Runtime rt;
    std::string url;
    {
        StandInServer closed;
        url = closed.url("/x");
    }
    auto client = zr_net_test::make_client(1);
    auto start = std::chrono::steady_clock::now();
    auto result = rt.run(send_with_retry(client, url, 1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DownloadErrorKind::Request);
    EXPECT_EQ(result.error().code(), "connect");
    EXPECT_TRUE(result.error().is_offline());
    EXPECT_GE(elapsed_since(start), 200ms);  // one backoff
}

TEST(SendWithRetry, BadAddressesMakeNoRequest) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route_prefix("*", "/", Answer::text("no"));
    auto client = zr_net_test::make_client(3);
    const std::string bad[] = {
        "127.0.0.1:" + std::to_string(server.port()) + "/x",  // no scheme: never guessed
        "ftp://127.0.0.1:" + std::to_string(server.port()) + "/x",
        "http://[::1",
        "",
    };
    for (const auto& url : bad) {
        SCOPED_TRACE(url);
        auto start = std::chrono::steady_clock::now();
        auto result = rt.run(send_with_retry(client, url, 3));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, DownloadErrorKind::Request);
        EXPECT_EQ(result.error().transport.kind, TransportClass::Invalid);
        EXPECT_LT(elapsed_since(start), 150ms);  // no backoff
    }
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(server.connections(), 0u);
}

TEST(Redirects, LimitedChainAndNoFollowClient) {
    zr_net_test::Runtime rt;
    StandInServer server;
    // /r/N redirects to /r/N-1; /r/0 answers.
    server.route_prefix("GET", "/r/", [&server](const zr_testkit::Request& request) -> Answer {
        auto n = std::stoi(request.path().substr(3));
        if (n == 0)
            return Answer::text("end");
        return Answer::status_only(302).with_header("Location", server.url("/r/" + std::to_string(n - 1)));
    });
    auto client = zr_net_test::make_client(3);
    auto ten = rt.run(fetch_text(client, server.url("/r/10")));
    ASSERT_TRUE(ten);
    EXPECT_EQ(*ten, "end");

    server.clear_requests();
    auto eleven = rt.run(fetch_text(client, server.url("/r/11")));
    ASSERT_FALSE(eleven);
    EXPECT_EQ(eleven.error().kind, DownloadErrorKind::Request);
    EXPECT_EQ(eleven.error().transport.kind, TransportClass::Redirect);
    EXPECT_EQ(server.requests().size(), 11u);  // not retried

    auto faces = zr_net_test::make_client(1, RedirectPolicy::none());
    auto unfollowed = rt.run(send_with_retry(faces, server.url("/r/1"), 1));
    ASSERT_FALSE(unfollowed);
    EXPECT_EQ(unfollowed.error().kind, DownloadErrorKind::Status);
    EXPECT_EQ(unfollowed.error().status, 302);
}

TEST(Redirects, NeverFromHttpsToHttp) {
    zr_net_test::Runtime rt;
    StandInServer plain;
    plain.route("GET", "/target", Answer::text("plain"));
    StandInServer secure{{.scheme = zr_testkit::Scheme::Https}};
    secure.route("GET", "/down", Answer::status_only(302).with_header("Location", plain.url("/target")));
    secure.route("GET", "/hello", Answer::text("secure"));
    auto client = zr_net_test::make_client(0, RedirectPolicy::limited(10), secure.ca_file());
    auto hello = rt.run(fetch_text(client, secure.url("/hello")));
    ASSERT_TRUE(hello) << zr_net::error::to_string(hello.error());
    EXPECT_EQ(*hello, "secure");
    auto down = rt.run(fetch_text(client, secure.url("/down")));
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error().kind, DownloadErrorKind::Request);
    EXPECT_EQ(plain.requests().size(), 0u);
}

TEST(Tls, UnknownAuthorityIsRefused) {
    zr_net_test::Runtime rt;
    StandInServer secure{{.scheme = zr_testkit::Scheme::Https}};
    secure.route("GET", "/hello", Answer::text("secure"));
    auto client = zr_net_test::make_client(0);
    auto result = rt.run(fetch_text(client, secure.url("/hello")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DownloadErrorKind::Request);
    EXPECT_EQ(result.error().code(), "connect");
    EXPECT_EQ(secure.requests().size(), 0u);
}

TEST(FetchText, CharsetsAndBrokenSequences) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/latin", Answer::text("Istanbul \xFC").with_header("Content-Type", "text/plain; charset=ISO-8859-1"));
    server.route("GET", "/broken", Answer::text("a\xFF" "b"));
    auto client = zr_net_test::make_client(0);
    EXPECT_EQ(rt.run(fetch_text(client, server.url("/latin"))).value(), "Istanbul \xC3\xBC");
    EXPECT_EQ(rt.run(fetch_text(client, server.url("/broken"))).value(), "a\xEF\xBF\xBD" "b");
}

TEST(FetchBytes, BodiesAreCappedInMemory) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/big", Answer::file(std::string(5000, 'x')));
    zr_net::client::ClientConfig config;
    config.user_agent = "test";
    config.retries = 0;
    config.body_limit = 4096;
    auto client = HttpClient::create(config, RedirectPolicy::limited(10)).value();
    auto result = rt.run(fetch_bytes(client, server.url("/big")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DownloadErrorKind::Request);
    EXPECT_EQ(result.error().transport.kind, TransportClass::Limit);
    config.body_limit = 5000;
    auto roomy = HttpClient::create(config, RedirectPolicy::limited(10)).value();
    EXPECT_EQ(rt.run(fetch_bytes(roomy, server.url("/big"))).value().size(), 5000u);
}

TEST(FetchJsonMirrored, WalksMirrorsButStopsAtBrokenJson) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/down.json", Answer::status_only(500));
    server.route("GET", "/good.json", Answer::json(R"({"latest":"1.21"})"));
    server.route("GET", "/broken.json", Answer::json(R"({"latest":)"));
    auto client = zr_net_test::make_client(0);

    auto second = rt.run(fetch_json_mirrored(client, {server.url("/down.json"), server.url("/good.json")}));
    ASSERT_TRUE(second);
    EXPECT_EQ((*second)["latest"], "1.21");

    server.clear_requests();
    auto broken = rt.run(fetch_json_mirrored(client, {server.url("/broken.json"), server.url("/good.json")}));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, DownloadErrorKind::Json);
    EXPECT_EQ(broken.error().url, server.url("/broken.json"));
    EXPECT_NE(broken.error().detail.find("line 1 column"), std::string::npos);
    EXPECT_EQ(server.requests().size(), 1u);

    auto all_down = rt.run(fetch_json_mirrored(client, {server.url("/down.json")}));
    ASSERT_FALSE(all_down);
    EXPECT_EQ(all_down.error().kind, DownloadErrorKind::AllMirrorsFailed);
    EXPECT_EQ(all_down.error().code(), "http5xx");

    auto none = rt.run(fetch_json_mirrored(client, {}));
    ASSERT_FALSE(none);
    EXPECT_EQ(zr_net::error::to_string(none.error()), "all sources failed for : no URLs given");
}

TEST(Timeouts, SilenceEndsTheRequest) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/slow", Answer::text("late").with_delay(4s));
    auto client = zr_net_test::make_client(0, RedirectPolicy::limited(10), {}, 1s);
    auto start = std::chrono::steady_clock::now();
    auto result = rt.run(fetch_text(client, server.url("/slow")));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), "timeout");
    EXPECT_LT(elapsed_since(start), 3500ms);
}

TEST(ClientSetup, RefusesControlCharactersInTheUserAgent) {
    ClientConfig config;
    config.user_agent = "bad\nagent";
    auto client = HttpClient::create(config, RedirectPolicy::limited(10));
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().code(), "setup");
    config.user_agent = "tab\tis fine";
    EXPECT_TRUE(HttpClient::create(config, RedirectPolicy::limited(10)));
}

namespace {

// "zorvanta " 5,000 times, gzip-compressed (made with Python's gzip module, mtime 0).
const std::string packed_text("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xed\xc6\x31\x0d\x00\x30\x08\x00\x30\x2b\x58\xc3\x00\x24\xcb\xb2\x03\xf5\x53\xc1\xd7\x5e\x9d\x3e\x2f\xeb\x66\x8c\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\x88\xc8\x7e\x3e\x37\xb1\xba\xcf\xc8\xaf\x00\x00", 135);

}  // namespace

TEST(Transfers, CompressedBodiesAndConnectionReuse) {
    zr_net_test::Runtime rt;
    StandInServer server;
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "zorvanta ";
    server.route("GET", "/packed", Answer::text(packed_text).with_header("Content-Encoding", "gzip"));
    auto client = zr_net_test::make_client(0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(rt.run(fetch_text(client, server.url("/packed"))).value(), text);
    EXPECT_NE(server.requests()[0].header("Accept-Encoding").value_or("").find("gzip"), std::string::npos);
    // Twenty requests one after another travel over one kept-alive connection.
    EXPECT_EQ(server.connections(), 1u);
}

TEST(Transfers, AnIdleConnectionIsReusedOnlyWithinThePoolTimeLimit) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/a", Answer::text("a"));
    auto client_with = [](std::chrono::seconds idle) {
        zr_net::client::ClientConfig config;
        config.user_agent = "test";
        config.pool_idle_timeout = idle;
        return HttpClient::create(config, RedirectPolicy::limited(10)).value();
    };
    // Kept 60 s: a pause of a second and a half goes over the same connection.
    auto keeping = client_with(std::chrono::seconds(60));
    ASSERT_TRUE(rt.run(fetch_text(keeping, server.url("/a"))));
    std::this_thread::sleep_for(1500ms);
    ASSERT_TRUE(rt.run(fetch_text(keeping, server.url("/a"))));
    EXPECT_EQ(server.connections(), 1u);
    // Kept 1 s: the same pause finds the connection too old, and a new one is opened.
    auto short_lived = client_with(std::chrono::seconds(1));
    ASSERT_TRUE(rt.run(fetch_text(short_lived, server.url("/a"))));
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(rt.run(fetch_text(short_lived, server.url("/a"))));
    EXPECT_EQ(server.connections(), 3u);
}

namespace {

// One GET through `client` with its whole body, or "failed".
boost::asio::awaitable<std::string> limited_get(HttpClient client, std::string url,
                                                const zr_net::download::CancelToken* stop) {
    auto response = co_await client.send(url, 0, stop);
    if (!response)
        co_return "failed";
    std::string body;
    for (;;) {
        auto chunk = co_await response->next_chunk();
        if (!chunk)
            co_return "failed";
        if (!*chunk)
            co_return body;
        body.append((*chunk)->begin(), (*chunk)->end());
    }
}

}  // namespace

// A client copy with a transfer limit runs that many of its requests at once and starts each
// queued one as soon as a place is free; a stop ends the running and the queued ones alike, and
// their places are free again afterwards.
TEST(Transfers, ALimitedClientQueuesItsRequestsAndFreesThePlacesOfStoppedOnes) {
    using namespace boost::asio::experimental::awaitable_operators;
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/slow", Answer::text("slow").with_delay(200ms));
    server.route("GET", "/hang", Answer::text("late").with_delay(10s));
    server.route("GET", "/quick", Answer::text("quick"));
    auto client = zr_net_test::make_client(0);

    auto two = client.with_transfer_limit(2);
    auto url = server.url("/slow");
    auto start = std::chrono::steady_clock::now();
    auto bodies = rt.run([&]() -> boost::asio::awaitable<std::vector<std::string>> {
        auto [a, b, c, d, e, f] = co_await (limited_get(two, url, nullptr) && limited_get(two, url, nullptr) &&
                                            limited_get(two, url, nullptr) && limited_get(two, url, nullptr) &&
                                            limited_get(two, url, nullptr) && limited_get(two, url, nullptr));
        co_return std::vector<std::string>{a, b, c, d, e, f};
    }());
    EXPECT_EQ(bodies, std::vector<std::string>(6, "slow"));
    EXPECT_GE(elapsed_since(start), 550ms);  // three rounds of two
    EXPECT_LE(server.connections(), 2u);

    auto one = client.with_transfer_limit(1);
    // Fires `token` after `wait`, unless the test is over first.
    auto cancel_after = [](zr_net::download::CancelToken& token, std::chrono::milliseconds wait) {
        return std::jthread([&token, wait](std::stop_token over) {
            std::mutex mutex;
            std::condition_variable_any woken;
            std::unique_lock lock(mutex);
            if (!woken.wait_for(lock, over, wait, [] { return false; }))
                token.cancel();
        });
    };
    zr_net::download::CancelToken stop;
    auto stopper = cancel_after(stop, 150ms);
    auto hang = server.url("/hang");
    start = std::chrono::steady_clock::now();
    auto stopped = rt.run([&]() -> boost::asio::awaitable<std::vector<std::string>> {
        auto [a, b, c] = co_await (limited_get(one, hang, &stop) && limited_get(one, hang, &stop) &&
                                   limited_get(one, hang, &stop));
        co_return std::vector<std::string>{a, b, c};
    }());
    EXPECT_EQ(stopped, std::vector<std::string>(3, "failed"));
    EXPECT_LT(elapsed_since(start), 3s);
    // A place left taken would hold this request until the guard fires.
    zr_net::download::CancelToken guard;
    auto guarding = cancel_after(guard, 5s);
    EXPECT_EQ(rt.run(limited_get(one, server.url("/quick"), &guard)), "quick");
}
