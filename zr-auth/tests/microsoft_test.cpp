#include "zr_auth/microsoft.hpp"

#include <gtest/gtest.h>

#include "zr_rt/runtime.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zr_auth;
using namespace zr_auth::microsoft;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(TokenAnswer, ReadsTokensAndRefusals) {
    struct Case {
        std::uint16_t status;
        std::string body;
        std::string expected;  // the token pair, or the error's display text
        std::string detail = {};
    };
    const Case cases[] = {
        {200, R"({"access_token":"EwB","refresh_token":"M.R3","expires_in":3600})", "EwB|M.R3"},
        {200, R"({"access_token":"EwB"})", "EwB|-"},
        {200, R"({"access_token":"EwB","refresh_token":""})", "EwB|-"},
        {200, R"( {"access_token":"EwB","refresh_token":null} )", "EwB|-"},
        {200, R"({"access_token":""})", "unexpected response at microsoft-token: empty Microsoft access token"},
        {200, "<html>hi</html>", "unexpected response at microsoft-token: invalid JSON (HTTP 200): "},
        {200, R"({"token_type":"bearer"})", "unexpected response at microsoft-token: invalid JSON (HTTP 200): "},
        {200, R"({"access_token":"a"} x)", "unexpected response at microsoft-token: invalid JSON (HTTP 200): "},
        {400, "{\"error\":\"invalid_grant\",\"error_description\":\"AADSTS70000: grant expired\\r\\nTrace ID: 1\\nMore\"}",
         "Microsoft token request failed with HTTP 400 (invalid_grant)", "AADSTS70000: grant expired"},
        {400, R"({"error":"invalid_request","error_codes":[900144]})",
         "Microsoft token request failed with HTTP 400 (invalid_request)", "codes=[900144]"},
        {400, R"({"error":"x","error_codes":[1,2],"trace_id":"t","correlation_id":"c","error_description":"d"})",
         "Microsoft token request failed with HTTP 400 (x)", "codes=[1, 2] trace_id=t correlation_id=c d"},
        {503, "<html>  Service\n Unavailable </html>", "Microsoft token request failed with HTTP 503 (no error code)",
         "<html> Service Unavailable </html>"},
        {302, "", "Microsoft token request failed with HTTP 302 (no error code)", ""},
    };
    auto capture = zr_testkit::LogCapture::install("zr_auth=warn");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = read_token_answer(AuthStep::MicrosoftToken, c.status, bytes(c.body));
        if (read) {
            EXPECT_EQ(read->access_token + "|" + read->refresh_token.value_or("-"), c.expected);
        } else {
            EXPECT_TRUE(to_string(read.error()).starts_with(c.expected)) << to_string(read.error());
            if (read.error().kind == AuthErrorKind::MicrosoftToken)
                EXPECT_EQ(read.error().detail, c.detail);
        }
    }
    EXPECT_TRUE(capture->contains("WARN zr_auth::microsoft: Microsoft token request rejected step=microsoft-token status=400 error=invalid_grant"));
    auto refresh = read_token_answer(AuthStep::MicrosoftRefresh, 200, bytes(R"({"access_token":""})"));
    ASSERT_FALSE(refresh);
    EXPECT_EQ(to_string(refresh.error()), "unexpected response at microsoft-refresh: empty Microsoft access token");
}

TEST(RequestToken, PostsTheGrantFormsToTheConfiguredEndpoint) {
    auto runtime = zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2}).value();
    zr_testkit::StandInServer server;
    server.route("POST", "/consumers/oauth2/v2.0/token",
                 zr_testkit::Response::json(R"({"access_token":"EwB-issued","refresh_token":"M.R3-issued"})"));
    auto config = std::make_shared<model::AuthConfig>();
    config->endpoints.token = server.url("/consumers/oauth2/v2.0/token");
    zr_net::client::ClientConfig client_config;
    client_config.user_agent = "ZorvantaLauncher/0.0.0-test";
    http::SignInClient client{zr_net::client::HttpClient::create(client_config, {}).value(), config};

    auto form = authorization_code_form(*config, "M.C5_code", "http://127.0.0.1:41234/callback", std::string(43, 'v'));
    auto token = zr_rt::block_on(*runtime, request_token(client, form, AuthStep::MicrosoftToken, nullptr));
    ASSERT_TRUE(token) << to_string(token.error());
    EXPECT_EQ(*token, (TokenResponse{"EwB-issued", "M.R3-issued"}));
    auto seen = server.requests().back();
    EXPECT_EQ(seen.header("Accept"), "application/json");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.body, "client_id=9c1e7d35-b2a8-41d6-9e3f-5a07c6d18b92&grant_type=authorization_code&code=M.C5_code"
                         "&redirect_uri=http%3A%2F%2F127.0.0.1%3A41234%2Fcallback&code_verifier=" +
                             std::string(43, 'v') + "&scope=XboxLive.signin+offline_access");

    auto renewed = zr_rt::block_on(
        *runtime, request_token(client, refresh_token_form(*config, "M.R3-old"), AuthStep::MicrosoftRefresh, nullptr));
    ASSERT_TRUE(renewed);
    EXPECT_EQ(server.requests().back().body,
              "client_id=9c1e7d35-b2a8-41d6-9e3f-5a07c6d18b92&grant_type=refresh_token&refresh_token=M.R3-old"
              "&scope=XboxLive.signin+offline_access");
    runtime->shutdown();
}

TEST(AuthConfig, DefaultsPointAtThePublicServices) {
    model::AuthConfig config;
    EXPECT_EQ(config.endpoints.token, "https://login.microsoftonline.com/consumers/oauth2/v2.0/token");
    EXPECT_EQ(config.endpoints.authorize, "https://login.microsoftonline.com/consumers/oauth2/v2.0/authorize");
    EXPECT_EQ(config.request_timeout, 30s);
    EXPECT_EQ(config.request_retries, 2u);
    EXPECT_EQ(config.login_timeout, 300s);
    EXPECT_EQ(config.refresh_margin, 600s);
}

}  // namespace
