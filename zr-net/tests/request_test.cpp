#include "zr_net/request.hpp"

#include "test_support.hpp"

#include <zr_testkit/stand_in_server.hpp>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zr_net::request;
using zr_net::error::TransportClass;
using Answer = zr_testkit::Response;
using zr_testkit::StandInServer;

namespace {

TEST(Request, SendsMethodsHeadersAndBodiesAsBuilt) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("*", "/echo", [](const zr_testkit::Request& request) {
        return Answer::json(R"({"seen":true})", request.method == "POST" ? 201 : 200).with_header("X-Method", request.method);
    });
    auto client = zr_net_test::make_client(0);

    auto form = Request::post_form(server.url("/echo"), {{"grant_type", "authorization_code"},
                                                         {"redirect_uri", "http://127.0.0.1:5/cb?a=b&c"},
                                                         {"scope", "XboxLive.signin offline_access"},
                                                         {"name", "çağ+1~*"}})
                    .with_header("Accept", "application/json");
    auto reply = rt.run(fetch(client, form));
    ASSERT_TRUE(reply) << reply.error().text;
    EXPECT_EQ(reply->status, 201);
    EXPECT_EQ(reply->body_text(), R"({"seen":true})");
    EXPECT_EQ(reply->header("x-METHOD"), "POST");
    auto seen = server.requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body,
              "grant_type=authorization_code&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcb%3Fa%3Db%26c"
              "&scope=XboxLive.signin+offline_access&name=%C3%A7a%C4%9F%2B1%7E*");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.header("Accept"), "application/json");
    EXPECT_FALSE(seen.header("Expect"));

    auto json = Request::post_json(server.url("/echo"), R"({"Properties":{"AuthMethod":"RPS"}})")
                    .with_header("Authorization", "Bearer abc");
    ASSERT_TRUE(rt.run(fetch(client, json)));
    seen = server.requests().back();
    EXPECT_EQ(seen.body, R"({"Properties":{"AuthMethod":"RPS"}})");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Authorization"), "Bearer abc");

    for (Method method : {Method::Put, Method::Patch, Method::Delete, Method::Get, Method::Head}) {
        SCOPED_TRACE(std::string(to_string(method)));
        Request request = Request::get(server.url("/echo"));
        request.method = method;
        if (method != Method::Get && method != Method::Head)
            request.body = "x";
        auto answered = rt.run(fetch(client, request));
        ASSERT_TRUE(answered) << answered.error().text;
        EXPECT_EQ(server.requests().back().method, to_string(method));
        EXPECT_EQ(server.requests().back().body, method == Method::Get || method == Method::Head ? "" : "x");
        EXPECT_EQ(answered->body.empty(), method == Method::Head);
    }

    // Connection handles are reused: nothing of an earlier request (a bearer token, a body,
    // a method) may ride along with a later plain GET.
    ASSERT_TRUE(rt.run(fetch(client, json)));
    ASSERT_TRUE(rt.run(zr_net::client::fetch_text(client, server.url("/echo"))));
    seen = server.requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, "");
    EXPECT_FALSE(seen.header("Authorization"));
    EXPECT_FALSE(seen.header("Content-Type"));
}

TEST(Request, RefusesWhatCannotBeSentBeforeSendingAnything) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("*", "/x", Answer::text("ok"));
    auto client = zr_net_test::make_client(0);
    Request with_body = Request::get(server.url("/x"));
    with_body.body = "b";
    Request no_match = Request::get(server.url("/x"));
    no_match.if_none_match = "\"v1\"\r\nX-Evil: 1";
    const Request cases[] = {
        Request::get(server.url("/x")).with_header("X-Token", "a\r\nX-Injected: 1"),
        Request::get(server.url("/x")).with_header("Bad Name", "v"),
        Request::get(server.url("/x")).with_header("", "v"),
        with_body,
        no_match,
        Request::get("file:///etc/passwd"),
    };
    for (const auto& request : cases) {
        auto reply = rt.run(fetch(client, request));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().kind, TransportClass::Invalid) << reply.error().text;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(Request, TimeLimitCoversTheWholeAttemptAndConnectFailuresAreTold) {
    zr_net_test::Runtime rt;
    StandInServer server;
    // The head comes at once; the body never finishes within the limit.
    server.route("GET", "/slow", Answer::text("late").with_delay(3s));
    auto client = zr_net_test::make_client(0);
    Request request = Request::get(server.url("/slow"));
    request.timeout = 300ms;
    const auto start = std::chrono::steady_clock::now();
    auto reply = rt.run(fetch(client, request));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, TransportClass::Timeout) << reply.error().text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    const auto closed = server.url("/slow");
    server.stop();
    auto refused = rt.run(fetch(client, Request::get(closed)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, TransportClass::Connect) << refused.error().text;
}

TEST(Request, CapsTheBodyReadIntoMemory) {
    zr_net_test::Runtime rt;
    StandInServer server;
    const std::string body(10'000, 'b');
    server.route("GET", "/big", Answer::text(body));
    auto client = zr_net_test::make_client(0);
    struct Case {
        const char* path;
        std::uint64_t limit;
        bool fits;
    };
    for (const Case c : {Case{"/big", 9'999, false}, Case{"/big", 10'000, true}, Case{"/big", no_body_limit, true}}) {
        SCOPED_TRACE(std::to_string(c.limit));
        Request request = Request::get(server.url(c.path));
        request.body_limit = c.limit;
        auto reply = rt.run(fetch(client, request));
        ASSERT_EQ(bool(reply), c.fits);
        if (c.fits)
            EXPECT_EQ(reply->body.size(), body.size());
        else
            EXPECT_EQ(reply.error().kind, TransportClass::Limit);
    }
}

TEST(Request, ConditionalRequestsAnswerNotModifiedForAKnownETag) {
    zr_net_test::Runtime rt;
    StandInServer server;
    server.route("GET", "/index.json", [](const zr_testkit::Request& request) {
        if (request.header("If-None-Match") == "\"v2\"")
            return Answer::status_only(304).with_header("ETag", "\"v2\"");
        return Answer::json(R"({"sequence":2})").with_header("ETag", "\"v2\"");
    });
    auto client = zr_net_test::make_client(0);
    auto first = rt.run(fetch(client, Request::get(server.url("/index.json"))));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->not_modified());
    ASSERT_EQ(first->etag(), "\"v2\"");

    Request again = Request::get(server.url("/index.json"));
    again.if_none_match = first->etag();
    auto second = rt.run(fetch(client, again));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->not_modified());
    EXPECT_TRUE(second->body.empty());

    again.if_none_match = "\"v1\"";
    auto changed = rt.run(fetch(client, again));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body_text(), R"({"sequence":2})");
}

}  // namespace
