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
            if (read.error().kind == AuthErrorKind::MicrosoftToken) {
                EXPECT_EQ(read.error().detail, c.detail);
            }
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

std::string base64url(std::string_view text) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (unsigned char c : text) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 0x3f];
        }
    }
    if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 0x3f];
    return out;
}

TEST(XboxAnswers, ReadTokensHashesAndXids) {
    struct Case {
        std::string body;
        std::string expected;  // token|uhs|xid, or the start of the error's display text
    };
    const std::string invalid = "unexpected response at xsts: invalid JSON (HTTP 200): ";
    const Case cases[] = {
        {R"({"Token":"t","DisplayClaims":{"xui":[{"uhs":"h","xid":"25"},{"uhs":"other"}]},"NotAfter":"x"})", "t|h|25"},
        {R"({"Token":"t","DisplayClaims":{"xui":[{"uhs":"h","xid":""}]}})", "t|h|-"},
        {R"({"Token":"t","DisplayClaims":{"xui":[{"uhs":"h"}]}})", "t|h|-"},
        {R"({"Token":"","DisplayClaims":{"xui":[{"uhs":"h"}]}})", "unexpected response at xsts: Token or uhs missing"},
        {R"({"Token":"t","DisplayClaims":{}})", "unexpected response at xsts: Token or uhs missing"},
        {R"({"Token":"t","DisplayClaims":{"xui":[{"uhs":""}]}})", "unexpected response at xsts: Token or uhs missing"},
        {R"({"Token":"t"})", invalid},
        {R"({"Token":7,"DisplayClaims":{}})", invalid},
        {R"({"Token":"t","DisplayClaims":{"xui":[{"uhs":5}]}})", invalid},
        {"<html/>", invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = read_xbox_answer(AuthStep::Xsts, 200, bytes(c.body));
        if (read)
            EXPECT_EQ(read->token + "|" + read->user_hash + "|" + read->xid.value_or("-"), c.expected);
        else
            EXPECT_TRUE(to_string(read.error()).starts_with(c.expected)) << to_string(read.error());
    }
}

TEST(XboxAnswers, ReadTheXErrOfARefusal) {
    struct Case {
        std::string body;
        std::optional<std::uint64_t> xerr;
    };
    const Case cases[] = {
        {R"({"Identity":"0","XErr":2148916233,"Message":""})", 2148916233u},
        {R"({"XErr":" +2148916238 "})", 2148916238u},
        {R"({"XErr":"18446744073709551615"})", 18446744073709551615u},
        {R"({"XErr":"18446744073709551616"})", std::nullopt},
        {R"({"XErr":-1})", std::nullopt},
        {R"({"XErr":1.5})", std::nullopt},
        {R"({"XErr":"12a"})", std::nullopt},
        {R"({"XErr":"+"})", std::nullopt},
        {R"({"Message":"no"})", std::nullopt},
        {"Forbidden", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(read_xerr(bytes(c.body)), c.xerr);
    }
}

TEST(LoginAnswer, ReadsTheTokenAndItsLifetime) {
    const auto now = model::parse_time("2026-12-17T12:00:00Z").value();
    struct Case {
        std::string body;
        std::string expected;  // expiry, or the start of the error's display text
    };
    const Case cases[] = {
        {R"({"username":"u","access_token":"eyJ","expires_in":3600,"token_type":"Bearer"})", "2026-12-17T13:00:00Z"},
        {R"({"access_token":"eyJ"})", "2026-12-18T12:00:00Z"},
        {R"({"access_token":"eyJ","expires_in":null})", "2026-12-18T12:00:00Z"},
        {R"({"access_token":"eyJ","expires_in":0})", "2026-12-18T12:00:00Z"},
        {R"({"access_token":"eyJ","expires_in":18446744073709551615})", model::format_time(model::Time::max())},
        {R"({"access_token":""})", "unexpected response at minecraft-login: empty Minecraft access token"},
        {R"({"access_token":"eyJ","expires_in":"3600"})", "unexpected response at minecraft-login: invalid JSON (HTTP 200): "},
        {R"({"expires_in":3600})", "unexpected response at minecraft-login: invalid JSON (HTTP 200): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto read = read_login_answer(200, bytes(c.body), now);
        if (read)
            EXPECT_EQ(model::format_time(read->expires_at), c.expected);
        else
            EXPECT_TRUE(to_string(read.error()).starts_with(c.expected)) << to_string(read.error());
    }
}

TEST(XuidFromToken, ReadsTheClaimOfTheJwtPayload) {
    struct Case {
        std::string token;
        std::optional<std::string> xuid;
    };
    const Case cases[] = {
        {"h." + base64url(R"({"xuid":"2535429","agg":"Adult"})") + ".sig", "2535429"},
        {"h." + base64url(R"({"xuid":2535429})"), "2535429"},
        {"h." + base64url(R"({"xuid":"2535429"})") + "==.sig", "2535429"},
        {"h." + base64url(R"({"xuid":""})") + ".sig", std::nullopt},
        {"h." + base64url(R"({"xuid":true})") + ".sig", std::nullopt},
        {"h." + base64url(R"(["xuid"])") + ".sig", std::nullopt},
        {"h.not*base64.sig", std::nullopt},
        {"no-dots-at-all", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        EXPECT_EQ(xuid_from_token(c.token), c.xuid);
    }
}

// The three requests against stand-ins of the services, at the configured addresses.
TEST(XboxAndGameLogin, SendTheServicesTheirBodiesAndReadTheirRefusals) {
    auto runtime = zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2}).value();
    zr_testkit::StandInServer xbox, xsts, game;
    xbox.route("POST", "/user/authenticate", zr_testkit::Response::json(
        R"({"Token":"xbl-user-token","DisplayClaims":{"xui":[{"uhs":"uhs-1"}]}})"));
    xsts.route("POST", "/xsts/authorize", zr_testkit::Response::json(
        R"({"Token":"xsts-token","DisplayClaims":{"xui":[{"uhs":"uhs-1","xid":"2535"}]}})"));
    game.route("POST", "/authentication/login_with_xbox",
               zr_testkit::Response::json(R"({"access_token":"mc-token","expires_in":86400})"));
    auto config = std::make_shared<model::AuthConfig>();
    config->endpoints.xbox_user_authenticate = xbox.url("/user/authenticate");
    config->endpoints.xsts_authorize = xsts.url("/xsts/authorize");
    config->endpoints.minecraft_services = game.origin();
    zr_net::client::ClientConfig client_config;
    client_config.user_agent = "ZorvantaLauncher/0.0.0-test";
    http::SignInClient client{zr_net::client::HttpClient::create(client_config, {}).value(), config};

    auto user = zr_rt::block_on(*runtime, authenticate_xbox_user(client, "EwB-ms", nullptr));
    ASSERT_TRUE(user) << to_string(user.error());
    EXPECT_EQ(xbox.requests().back().body,
              R"({"Properties":{"AuthMethod":"RPS","RpsTicket":"d=EwB-ms","SiteName":"user.auth.xboxlive.com"},)"
              R"("RelyingParty":"http://auth.xboxlive.com","TokenType":"JWT"})");
    EXPECT_EQ(xbox.requests().back().header("Accept"), "application/json");
    auto authorized = zr_rt::block_on(*runtime, authorize_xsts(client, user->token, nullptr));
    ASSERT_TRUE(authorized) << to_string(authorized.error());
    EXPECT_EQ(xsts.requests().back().body,
              R"({"Properties":{"SandboxId":"RETAIL","UserTokens":["xbl-user-token"]},)"
              R"("RelyingParty":"rp://api.minecraftservices.com/","TokenType":"JWT"})");
    EXPECT_EQ(authorized->xid, "2535");
    const auto before = std::chrono::system_clock::now();
    auto login = zr_rt::block_on(*runtime, login_with_xbox(client, *authorized, nullptr));
    ASSERT_TRUE(login) << to_string(login.error());
    EXPECT_EQ(game.requests().back().body, R"({"identityToken":"XBL3.0 x=uhs-1;xsts-token"})");
    EXPECT_EQ(login->access_token, "mc-token");
    EXPECT_GE(login->expires_at, before + std::chrono::hours(24));

    auto capture = zr_testkit::LogCapture::install("zr_auth=warn");
    xbox.route("POST", "/user/authenticate", zr_testkit::Response::text("  Unauthorized\n", 401));
    xsts.route("POST", "/xsts/authorize",
               zr_testkit::Response::json(R"({"Identity":"0","XErr":2148916238,"Message":"","Redirect":"x"})", 401));
    game.route("POST", "/authentication/login_with_xbox",
               zr_testkit::Response::json(R"({"errorMessage":"Invalid app registration, see https://aka.ms/AppRegInfo"})", 403));
    auto refused_user = zr_rt::block_on(*runtime, authenticate_xbox_user(client, "EwB-ms", nullptr));
    ASSERT_FALSE(refused_user);
    EXPECT_EQ(to_string(refused_user.error()), "Xbox Live authentication failed with HTTP 401");
    EXPECT_EQ(refused_user.error().detail, "Unauthorized");
    auto refused_xsts = zr_rt::block_on(*runtime, authorize_xsts(client, "t", nullptr));
    ASSERT_FALSE(refused_xsts);
    EXPECT_EQ(to_string(refused_xsts.error()), "XSTS authorization failed with HTTP 401 (XErr Some(2148916238))");
    EXPECT_TRUE(capture->contains("XSTS authorization rejected status=401 xerr=2148916238"));
    auto refused_login = zr_rt::block_on(*runtime, login_with_xbox(client, *authorized, nullptr));
    ASSERT_FALSE(refused_login);
    EXPECT_EQ(to_string(refused_login.error()), "Minecraft login failed with HTTP 403");
    EXPECT_TRUE(refused_login.error().app_registration);
    EXPECT_TRUE(capture->contains("Minecraft login rejected status=403 app_registration=true"));
    runtime->shutdown();
}

}  // namespace
