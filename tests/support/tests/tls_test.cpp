#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/test_ca.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "http_client.hpp"

namespace {

using zr_testkit::Response;
using zr_testkit::Scheme;
using zr_testkit::StandInServer;
using zr_testkit::TestCa;
using zr_testkit::test::fetch;

TEST(TestCa, WritesTheCaCertificateForClients) {
    auto ca = TestCa::create();
    std::ifstream in(ca->ca_file());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), ca->ca_pem());
    EXPECT_TRUE(ca->ca_pem().starts_with("-----BEGIN CERTIFICATE-----"));
    EXPECT_TRUE(ca->leaf_key_pem().starts_with("-----BEGIN PRIVATE KEY-----"));

    const auto folder = ca->ca_file().parent_path();
    ca.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(StandInTls, OnlyAClientThatTrustsTheTestCaGetsThrough) {
    StandInServer server{{.scheme = Scheme::Https}};
    server.route("GET", "/hello", Response::text("secure"));
    ASSERT_TRUE(server.origin().starts_with("https://127.0.0.1:"));
    const auto other = TestCa::create();
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string name;
        std::string url;
        std::optional<std::filesystem::path> ca_file;
        CURLcode code;
    };
    const Case cases[] = {
        {"trusts the CA, by address", server.url("/hello"), server.ca_file(), CURLE_OK},
        {"trusts the CA, by name", "https://localhost:" + port + "/hello", server.ca_file(), CURLE_OK},
        {"trusts another CA", server.url("/hello"), other->ca_file(), CURLE_PEER_FAILED_VERIFICATION},
        {"the system's store", server.url("/hello"), std::nullopt, CURLE_PEER_FAILED_VERIFICATION},
        {"a name not in the certificate", "https://zorvanta.invalid:" + port + "/hello", server.ca_file(),
         CURLE_PEER_FAILED_VERIFICATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fetched = fetch(c.url, {.ca_file = c.ca_file,
                                     .resolve = {"localhost:" + port + ":127.0.0.1",
                                                 "zorvanta.invalid:" + port + ":127.0.0.1"}});
        EXPECT_EQ(fetched.code, c.code) << fetched.error;
        if (c.code == CURLE_OK) {
            EXPECT_EQ(fetched.body, "secure");
        }
    }
}

TEST(StandInTls, ServersCanShareOneCa) {
    auto ca = TestCa::create();
    StandInServer first{{.scheme = Scheme::Https, .ca = ca}};
    StandInServer second{{.scheme = Scheme::Https, .ca = ca}};
    first.route("GET", "/", Response::text("first"));
    second.route("GET", "/", Response::text("second"));
    EXPECT_EQ(first.ca_file(), ca->ca_file());
    EXPECT_EQ(fetch(first.url("/"), {.ca_file = ca->ca_file()}).body, "first");
    EXPECT_EQ(fetch(second.url("/"), {.ca_file = ca->ca_file()}).body, "second");
}

TEST(StandInTls, CutBodiesAndRangesWorkOverTls) {
    StandInServer server{{.scheme = Scheme::Https}};
    server.route("GET", "/cut", Response::cut(std::string(5000, 'x'), 1000));
    server.route("GET", "/file", Response::file("abcdef"));
    auto cut = fetch(server.url("/cut"), {.ca_file = server.ca_file()});
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE) << cut.error;
    EXPECT_EQ(cut.body.size(), 1000u);
    auto part = fetch(server.url("/file"), {.headers = {"Range: bytes=3-"}, .ca_file = server.ca_file()});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "def");
}

}  // namespace
