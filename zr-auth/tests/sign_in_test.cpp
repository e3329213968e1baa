#include "zr_auth/microsoft.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_testkit/log_capture.hpp"
#include "services.hpp"
#include "zr_auth/manager.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zr_auth;
using namespace zr_auth::microsoft;
using zr_auth_test::parameter;
using zr_auth_test::Services;

// "localhost" in a browser may be either loopback address.
enum class Loopback { V4, V6 };

// A connection to the loopback listener, or -1.
int connect_idle(std::uint16_t port, Loopback family = Loopback::V4) {
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == Loopback::V4) {
        auto* address = reinterpret_cast<sockaddr_in*>(&storage);
        address->sin_family = AF_INET;
        address->sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &address->sin_addr);
        length = sizeof(sockaddr_in);
    } else {
        auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
        address->sin6_family = AF_INET6;
        address->sin6_port = htons(port);
        ::inet_pton(AF_INET6, "::1", &address->sin6_addr);
        length = sizeof(sockaddr_in6);
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A request to the loopback listener as a browser sends it; the whole answer comes back.
std::string browser_get(std::uint16_t port, const std::string& target, Loopback family = Loopback::V4) {
    const int fd = connect_idle(port, family);
    if (fd < 0)
        return "connect failed";
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    (void)!::write(fd, request.data(), request.size());
    std::string answer;
    char buffer[4096];
    for (ssize_t read; (read = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, read);
    ::close(fd);
    return answer;
}

struct Run {
    std::expected<SignInResult, AuthError> result = std::unexpected(AuthError::cancelled());
    std::vector<std::string> steps;
    std::string url;
    std::string page;
};

// A sign-in whose "browser" answers the listener with what `answer` makes of the authorize address.
Run sign_in(Services& services, std::function<std::string(const std::string& url)> answer,
            std::shared_ptr<zr_rt::CancelSignal> cancel = std::make_shared<zr_rt::CancelSignal>(),
            Loopback family = Loopback::V4) {
    auto runtime = zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2}).value();
    Run run;
    std::mutex mutex;
    std::thread browser;
    auto opener = [&](const std::string& url) {
        run.url = url;
        if (!answer) return;
        const auto target = answer(url);
        const auto port = static_cast<std::uint16_t>(std::stoi(parameter(url, "redirect_uri").substr(17)));
        browser = std::thread([&, port, target] {
            auto page = browser_get(port, target, family);
            std::lock_guard lock(mutex);
            run.page = page;
        });
    };
    auto reporter = [&](std::string_view step) { run.steps.emplace_back(step); };
    run.result = zr_rt::block_on(*runtime, sign_in_with_browser(services.client(), cancel, opener, reporter));
    if (browser.joinable()) browser.join();
    runtime->shutdown();
    return run;
}

TEST(BrowserSignIn, CompletesEveryStepInOrderAndKeepsTokensOutOfTheLog) {
    auto capture = zr_testkit::LogCapture::install("trace");
    Services services;
    auto run = sign_in(services, [](const std::string& url) {
        return "/?code=M.C5_code&state=" + parameter(url, "state");
    });
    ASSERT_TRUE(run.result) << to_string(run.result.error());
    EXPECT_EQ(run.steps, (std::vector<std::string>{"openingBrowser", "waitingForBrowser", "microsoft", "xboxLive", "xsts",
                                                   "minecraft", "profile", "done"}));
    EXPECT_EQ(run.result->profile.name, "Oyuncu");
    EXPECT_EQ(run.result->secrets.access_token, services.mc);
    EXPECT_EQ(run.result->secrets.refresh_token, services.ms_refresh);
    EXPECT_EQ(run.result->secrets.xuid, "2535429");

    // The authorize address and the code exchange belong together.
    EXPECT_TRUE(run.url.starts_with(services.config->endpoints.authorize + "?client_id=9c1e7d35-b2a8-41d6-9e3f-5a07c6d18b92"
                                    "&response_type=code&redirect_uri=http%3A%2F%2Flocalhost%3A"));
    EXPECT_EQ(parameter(run.url, "code_challenge_method"), "S256");
    EXPECT_EQ(parameter(run.url, "state").size(), 22u);
    const auto exchange = services.identity.requests().at(0).body;
    EXPECT_NE(exchange.find("code=M.C5_code"), std::string::npos);
    EXPECT_NE(exchange.find("redirect_uri=" + std::string("http%3A%2F%2Flocalhost%3A")), std::string::npos);
    EXPECT_TRUE(run.page.starts_with("HTTP/1.1 200 OK\r\n")) << run.page;
    EXPECT_NE(run.page.find("class=\"status ok\""), std::string::npos);

    // The listener is gone once the sign-in ends.
    const auto port = static_cast<std::uint16_t>(std::stoi(parameter(run.url, "redirect_uri").substr(17)));
    EXPECT_EQ(browser_get(port, "/?code=x&state=y"), "connect failed");

    const std::vector<std::string> secrets = {services.ms_access, services.ms_refresh, services.xbl, services.xsts_token,
                                              services.mc, "M.C5_code"};
    for (const auto& line : capture->lines())
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST(BrowserSignIn, ABrowserThatResolvesLocalhostToIpv6ReachesTheSameListener) {
    Services services;
    auto run = sign_in(
        services, [](const std::string& url) { return "/?code=M.C5_code&state=" + parameter(url, "state"); },
        std::make_shared<zr_rt::CancelSignal>(), Loopback::V6);
    ASSERT_TRUE(run.result) << to_string(run.result.error());
    EXPECT_TRUE(run.page.starts_with("HTTP/1.1 200 OK\r\n")) << run.page;
    const auto port = static_cast<std::uint16_t>(std::stoi(parameter(run.url, "redirect_uri").substr(17)));
    EXPECT_EQ(browser_get(port, "/", Loopback::V6), "connect failed");
    EXPECT_EQ(browser_get(port, "/", Loopback::V4), "connect failed");
}

TEST(BrowserSignIn, EndsOnAForeignStateARefusalTheTimeLimitOrCancellation) {
    Services services;
    auto foreign = sign_in(services, [](const std::string&) { return std::string("/?code=stolen&state=someone-else"); });
    ASSERT_FALSE(foreign.result);
    EXPECT_EQ(foreign.result.error().kind, AuthErrorKind::StateMismatch);
    EXPECT_NE(foreign.page.find("class=\"status bad\""), std::string::npos);
    EXPECT_TRUE(services.identity.requests().empty());  // the code was never exchanged

    auto denied = sign_in(services, [](const std::string& url) {
        return "/?error=access_denied&error_description=The+user+said+no&state=" + parameter(url, "state");
    });
    ASSERT_FALSE(denied.result);
    EXPECT_EQ(to_string(denied.result.error()), "Microsoft authorization failed: access_denied");
    EXPECT_EQ(denied.result.error().description, "The user said no");
    EXPECT_EQ(denied.steps, (std::vector<std::string>{"openingBrowser", "waitingForBrowser"}));

    // Stray requests get bare answers and do not end the wait.
    services.config->login_timeout = std::chrono::seconds(1);
    auto stray = sign_in(services, [](const std::string&) { return std::string("/favicon.ico"); });
    ASSERT_FALSE(stray.result);
    EXPECT_EQ(stray.result.error().kind, AuthErrorKind::BrowserTimeout);
    EXPECT_TRUE(stray.page.starts_with("HTTP/1.1 404 Not Found\r\n")) << stray.page;

    auto cancel = std::make_shared<zr_rt::CancelSignal>();
    services.config->login_timeout = std::chrono::seconds(30);
    std::thread firing([cancel] {
        std::this_thread::sleep_for(200ms);
        cancel->fire();
    });
    const auto start = std::chrono::steady_clock::now();
    auto cancelled = sign_in(services, nullptr, cancel);
    firing.join();
    ASSERT_FALSE(cancelled.result);
    EXPECT_EQ(cancelled.result.error().kind, AuthErrorKind::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A refused profile read names its step and keeps the token out of its detail; no profile at
// all is its own failure.
TEST(ProfileRead, RefusalsAndAMissingProfile) {
    auto capture = zr_testkit::LogCapture::install("trace");
    auto runtime = zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2}).value();
    Services services;
    auto client = services.client();
    services.game.route("GET", "/minecraft/profile", zr_testkit::Response::json(R"({"error":")" + services.mc + R"("})", 500));
    auto failed = zr_rt::block_on(*runtime, require_profile(client, services.mc, nullptr));
    ASSERT_FALSE(failed);
    EXPECT_EQ(to_string(failed.error()), "Minecraft Services request failed at profile with HTTP 500");
    EXPECT_EQ(failed.error().detail.find(services.mc), std::string::npos);
    EXPECT_EQ(services.game.requests().back().header("Authorization"), "Bearer " + services.mc);
    services.game.route("GET", "/minecraft/profile", zr_testkit::Response::status_only(404));
    auto none = zr_rt::block_on(*runtime, require_profile(client, services.mc, nullptr));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, AuthErrorKind::NoProfile);
    for (const auto& line : capture->lines()) EXPECT_EQ(line.find(services.mc), std::string::npos) << line;
    runtime->shutdown();
}

// Eight silent connections fill the listener; a ninth is closed at once; once they go, the
// browser's answer is served as usual.
TEST(BrowserSignIn, CapsTheConnectionsItServesAtOnce) {
    auto runtime = zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2}).value();
    Services services;
    std::thread browser;
    bool ninth_closed = false;
    std::string page;
    auto opener = [&](const std::string& url) {
        const auto port = static_cast<std::uint16_t>(std::stoi(parameter(url, "redirect_uri").substr(17)));
        const auto state = parameter(url, "state");
        browser = std::thread([&, port, state] {
            std::vector<int> idle;
            for (int i = 0; i < 8; ++i) idle.push_back(connect_idle(port));
            std::this_thread::sleep_for(200ms);
            const int ninth = connect_idle(port);
            timeval wait{2, 0};
            ::setsockopt(ninth, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char byte;
            ninth_closed = ::read(ninth, &byte, 1) == 0;
            ::close(ninth);
            for (int fd : idle) ::close(fd);
            std::this_thread::sleep_for(200ms);
            page = browser_get(port, "/?code=M.C5_code&state=" + state);
        });
    };
    auto result = zr_rt::block_on(*runtime, sign_in_with_browser(services.client(), std::make_shared<zr_rt::CancelSignal>(),
                                                                 opener, [](std::string_view) {}));
    browser.join();
    runtime->shutdown();
    EXPECT_TRUE(ninth_closed);
    ASSERT_TRUE(result) << to_string(result.error());
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page;
}

// The whole road of an account: signed in, saved, renewed. Its tokens live in the secret store
// only: neither the data folder nor the log holds any of them.
TEST(BrowserSignIn, NoIssuedTokenReachesTheDataFolderOrTheLog) {
    auto capture = zr_testkit::LogCapture::install("trace");
    Services services;
    auto run = sign_in(services, [](const std::string& url) { return "/?code=M.C5_code&state=" + parameter(url, "state"); });
    ASSERT_TRUE(run.result) << to_string(run.result.error());

    zr_testkit::TempDir data;
    zr_testkit::ManualClock clock;
    auto store = store::AccountStore::open(data.path() / "accounts.json").value();
    auto secrets = std::make_shared<secrets::KeyringSecrets>(zr_keyring::session_backend());
    AuthManager manager(services.client(), store, secrets, clock);
    model::Account account;
    account.id = store::random_uuid();
    account.kind = model::AccountKind::Microsoft;
    apply_profile(account, run.result->profile);
    ASSERT_TRUE(store->upsert_account(account));
    ASSERT_TRUE(store->set_active_account(account.id));
    ASSERT_TRUE(secrets->save(account.id, run.result->secrets));

    clock.set_now(std::chrono::system_clock::now() + std::chrono::hours(24));  // the session is now due
    zr_testkit::TestRuntime rt;
    auto renewed = rt.run(manager.refresh_session(account.id, std::make_shared<zr_rt::CancelSignal>()));
    ASSERT_TRUE(renewed) << to_string(renewed.error());
    EXPECT_EQ(services.identity.requests().size(), 2u);  // the code, then the refresh token

    const std::vector<std::string> tokens = {services.ms_access, services.ms_refresh, services.xbl, services.xsts_token,
                                             services.mc, "M.C5_code"};
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.path())) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& token : tokens) EXPECT_EQ(text.find(token), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 1u);
    for (const auto& line : capture->lines())
        for (const auto& token : tokens) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

}  // namespace
