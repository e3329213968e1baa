#include "zr_testkit/stand_in_server.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "http_client.hpp"

namespace {

using namespace std::chrono_literals;
using zr_testkit::Request;
using zr_testkit::Response;
using zr_testkit::StandInServer;
using zr_testkit::test::fetch;
using zr_testkit::test::FetchOptions;
using zr_testkit::test::HttpClient;

std::string sample_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

TEST(StandInRanges, AnswersSingleRangesAndRefusesThoseBeyondTheEnd) {
    StandInServer server;
    server.route("GET", "/file", Response::file("0123456789").with_header("ETag", "\"v1\""));
    struct Case {
        std::vector<std::string> headers;
        long status;
        std::string body;
        std::optional<std::string> content_range;
    };
    const Case cases[] = {
        {{}, 200, "0123456789", std::nullopt},
        {{"Range: bytes=4-"}, 206, "456789", "bytes 4-9/10"},
        {{"Range: bytes=2-5"}, 206, "2345", "bytes 2-5/10"},
        {{"Range: bytes=-3"}, 206, "789", "bytes 7-9/10"},
        {{"Range: bytes=-30"}, 206, "0123456789", "bytes 0-9/10"},
        {{"Range: bytes=5-100"}, 206, "56789", "bytes 5-9/10"},
        {{"Range: bytes=9-9"}, 206, "9", "bytes 9-9/10"},
        {{"Range: bytes=10-"}, 416, "", "bytes */10"},
        {{"Range: bytes=-0"}, 416, "", "bytes */10"},
        {{"Range: bytes=5-2"}, 200, "0123456789", std::nullopt},
        {{"Range: bytes=0-1,4-5"}, 200, "0123456789", std::nullopt},
        {{"Range: lines=1-2"}, 200, "0123456789", std::nullopt},
        {{"Range: bytes=4-", "If-Range: \"v1\""}, 206, "456789", "bytes 4-9/10"},
        {{"Range: bytes=4-", "If-Range: \"v0\""}, 200, "0123456789", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.empty() ? "no range" : c.headers.back());
        auto fetched = fetch(server.url("/file"), {.headers = c.headers});
        ASSERT_EQ(fetched.code, CURLE_OK) << fetched.error;
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.body, c.body);
        EXPECT_EQ(fetched.header("Content-Range"), c.content_range);
    }
}

TEST(StandInRanges, ResumeAfterACutBodyRebuildsTheFile) {
    const std::string file = sample_bytes(64 * 1024 + 17);
    StandInServer server;
    std::atomic<int> calls{0};
    server.route("GET", "/game.jar", [&](const Request&) {
        return ++calls == 1 ? Response::cut(file, 40000) : Response::file(file);
    });

    auto first = fetch(server.url("/game.jar"));
    EXPECT_EQ(first.code, CURLE_PARTIAL_FILE) << first.error;
    ASSERT_EQ(first.body.size(), 40000u);
    EXPECT_EQ(first.header("Content-Length"), std::to_string(file.size()));

    auto rest = fetch(server.url("/game.jar"), {.headers = {"Range: bytes=" + std::to_string(first.body.size()) + "-"}});
    ASSERT_EQ(rest.code, CURLE_OK) << rest.error;
    EXPECT_EQ(rest.status, 206);
    EXPECT_EQ(rest.header("Content-Range"), "bytes 40000-" + std::to_string(file.size() - 1) + "/" +
                                                std::to_string(file.size()));
    EXPECT_TRUE(first.body + rest.body == file);
}

TEST(StandInDelivery, ShortBodiesAndClosedConnectionsReachTheClientAsSuch) {
    StandInServer server;
    server.route("GET", "/cut", Response::cut(sample_bytes(1000), 100));
    server.route("GET", "/cut-at-zero", Response::cut(sample_bytes(1000), 0));
    server.route("GET", "/closed", Response::close_connection());
    struct Case {
        std::string target;
        CURLcode code;
        std::size_t received;
    };
    const Case cases[] = {
        {"/cut", CURLE_PARTIAL_FILE, 100},
        {"/cut-at-zero", CURLE_PARTIAL_FILE, 0},
        {"/closed", CURLE_GOT_NOTHING, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto fetched = fetch(server.url(c.target));
        EXPECT_EQ(fetched.code, c.code) << fetched.error;
        EXPECT_EQ(fetched.body.size(), c.received);
    }
}

TEST(StandInRouting, ExactRoutesWinOverPrefixesAndTheLongestPrefixWins) {
    StandInServer server;
    server.route_prefix("GET", "/assets/", Response::text("assets"));
    server.route_prefix("GET", "/assets/icons/", Response::text("icons"));
    server.route("GET", "/assets/icons/special.png", Response::text("special"));
    server.route("*", "/any", Response::text("any method"));
    server.route("GET", "/replaced", Response::text("first"));
    server.route("GET", "/replaced", Response::text("second"));
    server.route("GET", "/thrown", [](const Request&) -> Response { throw std::runtime_error("boom"); });
    server.route("HEAD", "/head", Response::text("twelve bytes"));
    struct Case {
        std::string method;
        std::string target;
        long status;
        std::string body;
    };
    const Case cases[] = {
        {"GET", "/assets/logo.png", 200, "assets"},
        {"GET", "/assets/icons/a.png?size=2", 200, "icons"},
        {"GET", "/assets/icons/special.png", 200, "special"},
        {"POST", "/assets/logo.png", 404, "no route for POST /assets/logo.png"},
        {"DELETE", "/any", 200, "any method"},
        {"GET", "/replaced", 200, "second"},
        {"GET", "/missing", 404, "no route for GET /missing"},
        {"GET", "/thrown", 500, "route handler threw: boom"},
        {"HEAD", "/head", 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        auto fetched = fetch(server.url(c.target), {.method = c.method});
        ASSERT_EQ(fetched.code, CURLE_OK) << fetched.error;
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.body, c.body);
    }
    auto head = fetch(server.url("/head"), {.method = "HEAD"});
    EXPECT_EQ(head.header("Content-Length"), "12");
}

TEST(StandInHeaders, WithHeaderReplacesAHeaderOfTheSameName) {
    StandInServer server;
    server.route("GET", "/a.jar", Response::file("PK").with_header("content-type", "application/java-archive"));
    auto fetched = fetch(server.url("/a.jar"));
    ASSERT_EQ(fetched.code, CURLE_OK) << fetched.error;
    EXPECT_EQ(fetched.header("Content-Type"), "application/java-archive");
    EXPECT_EQ(std::ranges::count_if(fetched.headers, [](const std::string& line) {
                  return strncasecmp(line.c_str(), "content-type:", 13) == 0;
              }),
              1);
    EXPECT_EQ(fetched.header("Accept-Ranges"), "bytes");
}

TEST(StandInRecord, KeepsMethodTargetHeadersAndBodyInOrder) {
    StandInServer server;
    server.route("POST", "/token", [](const Request& request) { return Response::json(request.body, 201); });
    server.route("GET", "/profile", Response::json("{}"));

    HttpClient client;
    auto posted = client.fetch(server.url("/token?grant=refresh"),
                               {.method = "POST", .headers = {"Content-Type: application/json", "X-Trace: one"},
                                .body = R"({"refresh_token":"r"})"});
    ASSERT_EQ(posted.code, CURLE_OK) << posted.error;
    EXPECT_EQ(posted.status, 201);
    EXPECT_EQ(posted.body, R"({"refresh_token":"r"})");
    ASSERT_EQ(client.fetch(server.url("/profile")).code, CURLE_OK);

    ASSERT_TRUE(server.wait_for_requests(2));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/token?grant=refresh");
    EXPECT_EQ(requests[0].path(), "/token");
    EXPECT_EQ(requests[0].header("x-trace"), "one");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization"), std::nullopt);
    EXPECT_EQ(requests[0].body, R"({"refresh_token":"r"})");
    EXPECT_EQ(requests[1].target, "/profile");
    // One client handle keeps its connection alive.
    EXPECT_EQ(requests[0].connection, 1u);
    EXPECT_EQ(requests[1].connection, 1u);
    EXPECT_EQ(server.connections(), 1u);

    server.clear_requests();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(server.wait_for_requests(1, 50ms));
}

TEST(StandInRecord, LargeUploadsThatAskToContinueAreNotHeldBack) {
    StandInServer server;
    server.route("PUT", "/upload", Response::status_only(204));
    const std::string upload = sample_bytes(300 * 1024);
    const auto start = std::chrono::steady_clock::now();
    auto put = fetch(server.url("/upload"), {.method = "PUT", .headers = {"Expect: 100-continue"}, .body = upload});
    ASSERT_EQ(put.code, CURLE_OK) << put.error;
    EXPECT_EQ(put.status, 204);
    EXPECT_LT(elapsed_since(start), 800ms);  // curl gives up waiting for 100 Continue after 1 s
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].body == upload);
}

TEST(StandInRecord, WaitsForARequestThatArrivesLater) {
    StandInServer server;
    server.route("GET", "/late", Response::text("ok"));
    auto client = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(100ms);
        fetch(server.url("/first"));
        return fetch(server.url("/late?n=2"));
    });
    auto found = server.wait_for_request([](const Request& request) { return request.path() == "/late"; });
    ASSERT_TRUE(found);
    EXPECT_EQ(found->target, "/late?n=2");
    EXPECT_EQ(client.get().status, 200);
    EXPECT_FALSE(server.wait_for_request([](const Request& request) { return request.path() == "/never"; }, 50ms));
}

TEST(StandInConnections, ConnectionCloseAnswerEndsTheConnection) {
    StandInServer server;
    server.route("GET", "/once", Response::text("bye").with_header("Connection", "close"));
    HttpClient client;
    EXPECT_EQ(client.fetch(server.url("/once")).status, 200);
    EXPECT_EQ(client.fetch(server.url("/once")).status, 200);
    EXPECT_EQ(server.connections(), 2u);
}

TEST(StandInTiming, DelaysHoldOneAnswerWithoutHoldingOthers) {
    StandInServer server;
    server.route("GET", "/slow", Response::text("slow").with_delay(600ms));
    server.route("GET", "/fast", Response::text("fast"));

    const auto start = std::chrono::steady_clock::now();
    auto slow_a = std::async(std::launch::async, [&] { return fetch(server.url("/slow")); });
    auto slow_b = std::async(std::launch::async, [&] { return fetch(server.url("/slow")); });
    ASSERT_TRUE(server.wait_for_requests(2));
    const auto fast_start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(server.url("/fast")).body, "fast");
    EXPECT_LT(elapsed_since(fast_start), 500ms);
    EXPECT_EQ(slow_a.get().body, "slow");
    EXPECT_EQ(slow_b.get().body, "slow");
    const auto both = elapsed_since(start);
    EXPECT_GE(both, 600ms);
    EXPECT_LT(both, 1150ms);  // the two delays ran side by side
}

TEST(StandInTiming, LatencyIsAddedToEveryAnswer) {
    StandInServer server{{.latency = 200ms}};
    server.route("GET", "/a", Response::text("a"));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(server.url("/a")).status, 200);
    EXPECT_EQ(fetch(server.url("/missing")).status, 404);
    EXPECT_GE(elapsed_since(start), 400ms);

    server.set_latency(0ms);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(server.url("/a")).status, 200);
    EXPECT_LT(elapsed_since(start), 190ms);
}

TEST(StandInStop, ClosesConnectionsThatWaitForADelayedAnswer) {
    StandInServer server;
    server.route("GET", "/forever", Response::text("never").with_delay(60s));
    auto client = std::async(std::launch::async, [&] { return fetch(server.url("/forever")); });
    ASSERT_TRUE(server.wait_for_requests(1));
    const auto start = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(elapsed_since(start), 2s);
    EXPECT_EQ(client.get().code, CURLE_GOT_NOTHING);
    EXPECT_NE(fetch(server.url("/forever")).code, CURLE_OK);
    server.stop();
}

TEST(StandInThreads, ConnectionsSpreadOverThreadsAndStopClosesThemAll) {
    StandInServer server{{.threads = 3}};
    std::mutex mutex;
    std::set<std::thread::id> threads;
    auto bytes = std::make_shared<const std::string>(sample_bytes(50'000));
    server.route("*", "/file", [&](const Request&) {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        return Response::shared_file(bytes);
    });
    server.route("GET", "/forever", Response::text("never").with_delay(60s));

    // One connection per client: the first three land on three threads.
    HttpClient clients[3];
    for (auto& client : clients) {
        auto whole = client.fetch(server.url("/file"));
        EXPECT_EQ(whole.body, *bytes);
        EXPECT_EQ(whole.header("Content-Length"), "50000");
        auto part = client.fetch(server.url("/file"), {.headers = {"Range: bytes=49990-"}});
        EXPECT_EQ(part.status, 206);
        EXPECT_EQ(part.body, bytes->substr(49'990));
        auto head = client.fetch(server.url("/file"), {.method = "HEAD"});
        EXPECT_EQ(head.header("Content-Length"), "50000");
        EXPECT_EQ(head.body, "");
    }
    EXPECT_EQ(server.connections(), 3u);
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(*bytes, sample_bytes(50'000));  // a range is cut from a copy, never from the shared bytes

    std::vector<std::future<zr_testkit::test::Fetched>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.push_back(std::async(std::launch::async, [&] { return fetch(server.url("/forever")); }));
    ASSERT_TRUE(server.wait_for_requests(12));
    const auto start = std::chrono::steady_clock::now();
    server.stop();
    EXPECT_LT(elapsed_since(start), 2s);
    for (auto& answer : waiting)
        EXPECT_EQ(answer.get().code, CURLE_GOT_NOTHING);
}

}  // namespace
