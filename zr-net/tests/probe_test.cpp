#include "zr_net/probe.hpp"

#include "test_support.hpp"

#include <zr_testkit/stand_in_server.hpp>

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>

namespace {

namespace probe = zr_net::probe;
using probe::ProbeClass;
using probe::ProbeSource;

TEST(ProbeDate, ParsesOnlyTheFixedForm) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> seconds;
    };
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"  Sun,\t06  Nov 1994 08:49:37 GMT ", 784111777},
        {"Sun, 06 nOV 1994 08:49:37 GMT", 784111777},
        {"Thu, 29 Feb 2024 00:00:00 GMT", 1709164800},
        {"Thu, 31 Dec 2026 23:59:60 GMT", 1798761600},
        {"Wed, 01 Jan 1970 00:00:00 GMT", 0},
        {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 gmt", std::nullopt},
        {"Sun, 06 Nov 94 08:49:37 GMT", std::nullopt},
        {"Sun 06 Nov 1994 08:49:37 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37 GMT extra", std::nullopt},
        {"Wed, 29 Feb 2023 00:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49 GMT", std::nullopt},
        {"Sun, 06 Nov 1994 08:49:37:01 GMT", std::nullopt},
        {"Sun, 06 Nov 1969 08:49:37 GMT", std::nullopt},
        {"Sunday, 06-Nov-94 08:49:37 GMT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(probe::parse_http_date(c.text), c.seconds) << c.text;
}

TEST(ProbeClassify, FirstRuleThatAppliesWins) {
    struct Case {
        bool client_timeout;
        std::vector<ProbeSource> sources;
        ProbeClass expected;
    };
    const Case cases[] = {
        {true, {{"certificate expired", {}, {}}}, ProbeClass::Timeout},
        {false, {{"certificate", {}, {}}, {"", 110, "timed out"}}, ProbeClass::Timeout},
        {false, {{"dns error: whatever", {}, {}}, {"", 111, {}}}, ProbeClass::Refused},
        {false, {{"x", {}, "connection refused"}}, ProbeClass::Refused},
        {false, {{"x", 10061, {}}}, ProbeClass::Refused},
        {false, {{"Temporary Failure In Name Resolution", {}, {}}}, ProbeClass::Dns},
        {false, {{"x", 11004, {}}}, ProbeClass::Dns},
        {false, {{"tls handshake", {}, {}}, {"no address associated with hostname", {}, {}}}, ProbeClass::Dns},
        {false, {{"x509: unknown authority", {}, {}}}, ProbeClass::Tls},
        {false, {{"connection reset by peer", 104, "other"}}, ProbeClass::Other},
    };
    for (const auto& c : cases) EXPECT_EQ(probe::classify_sources(c.client_timeout, c.sources), c.expected);

    // The client's own failures: its result codes stand in where its texts say little.
    using zr_net::error::TransportClass;
    using zr_net::error::TransportError;
    EXPECT_EQ(probe::classify_error(TransportError{TransportClass::Connect, 6, 0, "Could not resolve host: x"}), ProbeClass::Dns);
    EXPECT_EQ(probe::classify_error(TransportError{TransportClass::Connect, 7, 111, "Failed to connect"}), ProbeClass::Refused);
    EXPECT_EQ(probe::classify_error(TransportError{TransportClass::Connect, 60, 0, "peer verification"}), ProbeClass::Tls);
    EXPECT_EQ(probe::classify_error(TransportError{TransportClass::Timeout, 28, 0, "certificate"}), ProbeClass::Timeout);
    EXPECT_EQ(probe::classify_error(TransportError{TransportClass::Exchange, 56, 104, "recv failure"}), ProbeClass::Other);
}

std::uint16_t closed_port() {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    return acceptor.local_endpoint().port();  // closed again when the acceptor goes
}

TEST(ProbeReach, AnswersStatusesServerTimeAndFailures) {
    zr_net_test::Runtime rt;
    zr_testkit::StandInServer server;
    server.route("HEAD", "/busy",
                 zr_testkit::Response::status_only(503).with_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT"));
    server.route("HEAD", "/nodate", zr_testkit::Response::status_only(200).with_header("Date", "yesterday"));
    server.route("*", "/slow", zr_testkit::Response::status_only(200).with_delay(std::chrono::milliseconds(1500)));
    server.route("GET", "/get", zr_testkit::Response::text(std::string(100000, 'x')));
    auto client = zr_net_test::make_client(3);

    auto busy = rt.run(probe::check_reachable(client, server.url("/busy"), probe::probe_timeout, false));
    EXPECT_EQ(busy.probe_class, ProbeClass::Answered);
    EXPECT_EQ(busy.status, 503);
    EXPECT_EQ(busy.server_time, 784111777);
    EXPECT_EQ(server.requests().back().method, "HEAD");
    EXPECT_EQ(server.requests().size(), 1u);  // one attempt, no retry of a 503

    auto nodate = rt.run(probe::check_reachable(client, server.url("/nodate"), probe::probe_timeout, false));
    EXPECT_EQ(nodate.probe_class, ProbeClass::Answered);
    EXPECT_EQ(nodate.server_time, std::nullopt);

    auto get = rt.run(probe::check_reachable(client, server.url("/get"), probe::probe_timeout, true));
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(server.requests().back().method, "GET");

    auto slow = rt.run(probe::check_reachable(client, server.url("/slow"), std::chrono::milliseconds(300), false));
    EXPECT_EQ(slow.probe_class, ProbeClass::Timeout);
    EXPECT_GE(slow.latency, std::chrono::milliseconds(250));

    auto refused = rt.run(probe::check_reachable(
        client, "http://127.0.0.1:" + std::to_string(closed_port()) + "/", probe::probe_timeout, false));
    EXPECT_EQ(refused.probe_class, ProbeClass::Refused);
}

TEST(ProbeReach, UntrustedCertificateIsTlsAndPlainProbeKeepsItsRedirect) {
    zr_net_test::Runtime rt;
    zr_testkit::StandInServer secure{{.scheme = zr_testkit::Scheme::Https}};
    secure.route("HEAD", "/", zr_testkit::Response::status_only(200));
    auto client = zr_net_test::make_client(0);  // does not trust the stand-in's authority
    auto tls = rt.run(probe::check_reachable(client, secure.url("/"), probe::probe_timeout, false));
    EXPECT_EQ(tls.probe_class, ProbeClass::Tls);

    zr_testkit::StandInServer plain;
    plain.route("HEAD", "/", zr_testkit::Response::status_only(302).with_header("Location", "/sign-in"));
    auto redirect = rt.run(probe::check_without_redirects("ZorvantaLauncher/1 (+x)", plain.url("/"),
                                                          probe::probe_timeout));
    EXPECT_EQ(redirect.probe_class, ProbeClass::Answered);
    EXPECT_EQ(redirect.status, 302);
    ASSERT_EQ(plain.requests().size(), 1u);
    EXPECT_EQ(plain.requests()[0].header("User-Agent"), "ZorvantaLauncher/1 (+x)");
}

TEST(ProbeInternet, ProbesTheThreeTargetsInOrderAndThePlainOne) {
    zr_net_test::Runtime rt;
    zr_testkit::StandInServer content{{.scheme = zr_testkit::Scheme::Https}};
    zr_testkit::StandInServer website{{.scheme = zr_testkit::Scheme::Https, .ca = content.ca()}};
    zr_testkit::StandInServer plain;
    content.route("HEAD", "/v1/index.json", zr_testkit::Response::status_only(200));
    website.route("HEAD", "/", zr_testkit::Response::status_only(204));
    plain.route("HEAD", "/", zr_testkit::Response::status_only(200).with_header("Date", "Sun, 06 Nov 1994 08:49:37 GMT"));
    probe::InternetTargets targets;
    targets.content_origin = content.origin();
    targets.website_origin = website.origin();
    targets.metadata_origin = "http://127.0.0.1:" + std::to_string(closed_port());
    targets.plain_content_origin = plain.origin();
    auto client = zr_net_test::make_client(0, zr_net::client::RedirectPolicy::limited(10), content.ca_file());

    auto probes = rt.run(probe::check_internet(client, targets, "ZorvantaLauncher/test"));
    ASSERT_EQ(probes.https.size(), 3u);
    EXPECT_EQ(probes.https[0].status, 200);
    EXPECT_EQ(probes.https[1].status, 204);
    EXPECT_EQ(probes.https[2].probe_class, ProbeClass::Refused);
    ASSERT_EQ(probes.plain.size(), 1u);
    EXPECT_EQ(probes.plain[0].server_time, 784111777);
    EXPECT_EQ(content.requests().at(0).path(), "/v1/index.json");
}

}  // namespace
