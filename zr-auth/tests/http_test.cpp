#include "zr_auth/http.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zr_auth;
using zr_testkit::StandInServer;
using Clock = std::chrono::steady_clock;

struct Fixture {
    std::shared_ptr<zr_rt::Runtime> runtime = zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2}).value();
    zr_net::client::HttpClient client = [] {
        zr_net::client::ClientConfig config;
        config.user_agent = "ZorvantaLauncher/0.0.0-test";
        config.connect_timeout = 2s;
        return zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(10)).value();
    }();
    ~Fixture() { runtime->shutdown(); }

    std::expected<http::AccountReply, AuthError> send(std::string url, std::chrono::milliseconds timeout,
                                                      std::shared_ptr<zr_rt::CancelSignal> cancel = nullptr) {
        return zr_rt::block_on(*runtime, http::send_account_request(client, zr_net::request::Request::get(url),
                                                                    AuthStep::XboxLive, timeout, 2, cancel));
    }
};

std::string closed_address() {
    StandInServer server;
    auto url = server.url("/user/authenticate");
    server.stop();
    return url;
}

int count_lines(zr_testkit::LogCapture& capture, std::string_view text) {
    int count = 0;
    for (const auto& line : capture.lines())
        if (line.find(text) != std::string::npos) ++count;
    return count;
}

TEST(SendAccountRequest, RetriesConnectionFailuresWithGrowingWaitsThenGivesANetworkError) {
    Fixture fixture;
    auto capture = zr_testkit::LogCapture::install("zr_auth=debug");
    const auto start = Clock::now();
    auto reply = fixture.send(closed_address(), 5s);
    const auto elapsed = Clock::now() - start;
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, AuthErrorKind::Network);
    EXPECT_TRUE(to_string(reply.error()).starts_with("network error at xbox-live: error trying to connect"))
        << to_string(reply.error());
    EXPECT_GE(elapsed, 1200ms);  // 400 ms, then 800 ms
    EXPECT_LT(elapsed, 3s);
    EXPECT_EQ(count_lines(*capture, "could not connect, retrying"), 2);
    EXPECT_TRUE(capture->contains("could not connect, retrying step=xbox-live attempt=0"));
    EXPECT_TRUE(capture->contains("could not connect, retrying step=xbox-live attempt=1"));
    EXPECT_TRUE(capture->contains("account request error step=xbox-live attempt=2"));
}

TEST(SendAccountRequest, AnyStatusIsAnAnswerAndTimeOutsAreNotRetried) {
    Fixture fixture;
    auto capture = zr_testkit::LogCapture::install("zr_auth=debug");
    StandInServer server;
    const std::string page = "<html>\n  <body>  Service   Unavailable " + std::string(500, 'x') + "</body></html>";
    server.route("GET", "/busy", zr_testkit::Response::text(page, 503));
    server.route("GET", "/slow", zr_testkit::Response::text("late").with_delay(3s));

    auto busy = fixture.send(server.url("/busy"), 5s);
    ASSERT_TRUE(busy) << to_string(busy.error());
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(std::string(busy->body.begin(), busy->body.end()), page);
    EXPECT_TRUE(capture->contains("account request failed step=xbox-live status=503 body=\"<html> <body> Service Unavailable [gizlendi]<"));

    const auto start = Clock::now();
    auto slow = fixture.send(server.url("/slow"), 200ms);
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error().kind, AuthErrorKind::Network);
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_EQ(server.requests().size(), 2u);  // one for each call
}

TEST(SendAccountRequest, CancellationEndsTheRequestOrTheWaitAtOnce) {
    Fixture fixture;
    StandInServer server;
    server.route("GET", "/slow", zr_testkit::Response::text("late").with_delay(3s));
    struct Case {
        std::string url;
        std::chrono::milliseconds fire_after;
    };
    // In flight; and during the second wait (after 400 ms and a failed attempt).
    for (const auto& c : {Case{server.url("/slow"), 200ms}, Case{closed_address(), 700ms}}) {
        SCOPED_TRACE(c.url);
        auto cancel = std::make_shared<zr_rt::CancelSignal>();
        std::thread firing([cancel, wait = c.fire_after] {
            std::this_thread::sleep_for(wait);
            cancel->fire();
        });
        const auto start = Clock::now();
        auto reply = fixture.send(c.url, 10s, cancel);
        firing.join();
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().kind, AuthErrorKind::Cancelled);
        EXPECT_EQ(to_string(reply.error()), "operation cancelled");
        EXPECT_LT(Clock::now() - start, c.fire_after + 500ms);
    }
    // Already fired: nothing is sent.
    auto fired = std::make_shared<zr_rt::CancelSignal>();
    fired->fire();
    server.clear_requests();
    EXPECT_FALSE(fixture.send(server.url("/slow"), 1s, fired));
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
