#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <mutex>
#include <set>

#include "zr_auth/loopback.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_log/log.hpp"
#include "zr_net/request.hpp"
#include "zr_rt/time.hpp"

namespace zr_auth::microsoft {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr const char* target = "zr_auth::microsoft";
// A browser opens a few connections at most; more at once is someone else knocking.
constexpr std::size_t max_connections = 8;
constexpr std::size_t max_request_bytes = 16'383;
constexpr auto connection_deadline = std::chrono::seconds(15);

using OutcomeChannel = asio::experimental::concurrent_channel<void(boost::system::error_code, loopback::CallbackOutcome)>;

std::string base64url(const unsigned char* data, std::size_t size) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        buffer = (buffer << 8) | data[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 0x3f];
        }
    }
    if (bits > 0)
        out += alphabet[(buffer << (6 - bits)) & 0x3f];
    return out;
}

// What one sign-in shares with its connection tasks; they end when it closes them.
struct Listener {
    explicit Listener(asio::any_io_executor executor) : executor(executor), outcomes(executor, 1) {}
    asio::any_io_executor executor;
    // 127.0.0.1 and [::1] on one port, or either alone.
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
    OutcomeChannel outcomes;
    std::mutex mutex;
    std::set<std::shared_ptr<tcp::socket>> connections;
    bool closed = false;

    void close() {
        std::lock_guard lock(mutex);
        closed = true;
        boost::system::error_code ignored;
        for (const auto& acceptor : acceptors)
            acceptor->close(ignored);
        for (const auto& socket : connections)
            socket->close(ignored);
        connections.clear();
        outcomes.close();
    }
};

asio::awaitable<void> write_answer(tcp::socket& socket, std::string_view status, std::string_view type,
                                   const std::string& body) {
    using namespace asio::experimental::awaitable_operators;
    const std::string message = loopback::response_head(status, type, body.size()) + body;
    asio::steady_timer deadline(socket.get_executor(), connection_deadline);
    auto writing = asio::async_write(socket, asio::buffer(message), asio::as_tuple(asio::use_awaitable));
    auto waiting = deadline.async_wait(asio::as_tuple(asio::use_awaitable));
    co_await (std::move(writing) || std::move(waiting));
    boost::system::error_code ignored;
    socket.shutdown(tcp::socket::shutdown_send, ignored);
}

// One request, one answer, then the connection closes.
asio::awaitable<void> serve_connection(std::shared_ptr<Listener> listener, std::shared_ptr<tcp::socket> socket,
                                       std::string expected_state) {
    using namespace asio::experimental::awaitable_operators;
    std::string request;
    asio::steady_timer deadline(socket->get_executor(), connection_deadline);
    bool timed_out = false;
    for (;;) {
        char buffer[2048];
        auto reading = socket->async_read_some(asio::buffer(buffer), asio::as_tuple(asio::use_awaitable));
        auto waiting = deadline.async_wait(asio::as_tuple(asio::use_awaitable));
        auto first = co_await (std::move(reading) || std::move(waiting));
        if (first.index() == 1) {
            timed_out = true;
            break;
        }
        auto [error, count] = std::get<0>(first);
        if (error || count == 0)
            break;
        request.append(buffer, count);
        if (request.find("\r\n\r\n") != std::string::npos || request.find("\n\n") != std::string::npos ||
            request.size() > max_request_bytes)
            break;
    }
    auto forget = [&] {
        std::lock_guard lock(listener->mutex);
        listener->connections.erase(socket);
    };
    if (timed_out || request.empty()) {
        forget();
        co_return;
    }
    auto target_text = loopback::request_target(request);
    if (!target_text) {
        co_await write_answer(*socket, "400 Bad Request", "text/plain; charset=utf-8", "");
        forget();
        co_return;
    }
    auto query = loopback::callback_query(*target_text);
    if (!query) {
        co_await write_answer(*socket, "404 Not Found", "text/plain; charset=utf-8", "");
        forget();
        co_return;
    }
    auto outcome = loopback::evaluate_callback(*query, expected_state);
    const auto lang = zr_lang::current();
    const std::string page = outcome ? loopback::result_page(true, std::nullopt, lang)
                                     : loopback::result_page(false, loopback::failure_text(outcome.error(), lang), lang);
    co_await write_answer(*socket, "200 OK", "text/html; charset=utf-8", page);
    forget();
    co_await listener->outcomes.async_send(boost::system::error_code{}, std::move(outcome),
                                           asio::as_tuple(asio::use_awaitable));
}

// One loop per listening address; the connection cap counts both.
asio::awaitable<void> accept_loop(std::shared_ptr<Listener> listener, tcp::acceptor* acceptor, std::string expected_state) {
    for (;;) {
        auto socket = std::make_shared<tcp::socket>(listener->executor);
        auto accepting = acceptor->async_accept(*socket, asio::as_tuple(asio::use_awaitable));
        auto [error] = co_await std::move(accepting);
        {
            std::lock_guard lock(listener->mutex);
            if (listener->closed)
                co_return;
            if (!error && listener->connections.size() >= max_connections) {
                boost::system::error_code ignored;
                socket->close(ignored);
                continue;
            }
            if (!error)
                listener->connections.insert(socket);
        }
        if (error) {
            ZR_DEBUG(target, "loopback accept failed", {"error", error.message()});
            asio::steady_timer pause(listener->executor, std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
            continue;
        }
        asio::co_spawn(listener->executor, serve_connection(listener, socket, expected_state), asio::detached);
    }
}

// Waits for the browser: the first of cancellation, a callback outcome and the time limit.
asio::awaitable<loopback::CallbackOutcome> wait_for_browser(std::shared_ptr<Listener> listener,
                                                            std::shared_ptr<zr_rt::CancelSignal> cancel,
                                                            std::chrono::seconds limit) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(listener->executor, limit);
    auto receiving = listener->outcomes.async_receive(asio::as_tuple(asio::use_awaitable));
    auto timing = timer.async_wait(asio::as_tuple(asio::use_awaitable));
    if (cancel) {
        auto cancelled = cancel->wait();
        auto first = co_await (std::move(cancelled) || std::move(receiving) || std::move(timing));
        if (first.index() == 0 || cancel->fired())
            co_return std::unexpected(AuthError::cancelled());
        if (first.index() == 1) {
            auto [error, outcome] = std::get<1>(first);
            if (!error)
                co_return outcome;
        }
        co_return std::unexpected(AuthError::at_now(AuthErrorKind::BrowserTimeout));
    }
    auto first = co_await (std::move(receiving) || std::move(timing));
    if (first.index() == 0) {
        auto [error, outcome] = std::get<0>(first);
        if (!error)
            co_return outcome;
    }
    co_return std::unexpected(AuthError::at_now(AuthErrorKind::BrowserTimeout));
}

std::unique_ptr<tcp::acceptor> bind_loopback(asio::any_io_executor executor, const asio::ip::address& address, std::uint16_t port,
                                             boost::system::error_code& error) {
    auto acceptor = std::make_unique<tcp::acceptor>(executor);
    const tcp::endpoint endpoint(address, port);
    acceptor->open(endpoint.protocol(), error);
    if (!error && address.is_v6())
        acceptor->set_option(asio::ip::v6_only(true), error);
    if (!error)
        acceptor->bind(endpoint, error);
    if (!error)
        acceptor->listen(max_connections, error);
    if (error)
        return nullptr;
    return acceptor;
}

// Listens on `address` alone, on a port the system picks; none (with `error` set) when it
// cannot bind.
std::optional<std::uint16_t> listen_alone(Listener& listener, const asio::ip::address& address, boost::system::error_code& error) {
    auto alone = bind_loopback(listener.executor, address, 0, error);
    if (!alone)
        return std::nullopt;
    const auto port = alone->local_endpoint().port();
    listener.acceptors.push_back(std::move(alone));
    return port;
}

// Binds 127.0.0.1 on a port the system picks and [::1] on the same port, since "localhost" in
// the browser may resolve to either. A port taken on [::1] gives the IPv4 one back and tries
// again, eight times at most; then, or without IPv6, IPv4 alone; without IPv4, IPv6 alone.
std::expected<std::uint16_t, AuthError> open_listeners(Listener& listener) {
    constexpr int attempts = 8;
    const auto v4 = asio::ip::make_address("127.0.0.1");
    const auto v6 = asio::ip::make_address("::1");
    std::string last_collision;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        boost::system::error_code v4_error;
        auto first = bind_loopback(listener.executor, v4, 0, v4_error);
        if (!first) {
            boost::system::error_code v6_error;
            if (auto port = listen_alone(listener, v6, v6_error))
                return *port;
            return std::unexpected(AuthError::loopback(v4_error.message()));
        }
        const auto port = first->local_endpoint().port();
        boost::system::error_code v6_error;
        auto second = bind_loopback(listener.executor, v6, port, v6_error);
        listener.acceptors.push_back(std::move(first));
        if (second) {
            listener.acceptors.push_back(std::move(second));
            return port;
        }
        if (v6_error == asio::error::address_in_use) {
            last_collision = v6_error.message();
            boost::system::error_code ignored;
            listener.acceptors.back()->close(ignored);
            listener.acceptors.clear();
            continue;
        }
        ZR_DEBUG(target, "IPv6 loopback unavailable, listening on IPv4 only", {"error", v6_error.message()});
        return port;
    }
    ZR_DEBUG(target, "IPv6 ports kept colliding, listening on IPv4 only", {"error", last_collision});
    boost::system::error_code error;
    if (auto port = listen_alone(listener, v4, error))
        return *port;
    return std::unexpected(AuthError::loopback(error.message()));
}

}  // namespace

std::string random_token(std::size_t bytes) {
    std::vector<unsigned char> data(bytes);
    if (RAND_bytes(data.data(), static_cast<int>(data.size())) != 1)
        throw std::runtime_error("the system's random source failed");
    return base64url(data.data(), data.size());
}

Pkce pkce_pair() {
    Pkce pair;
    pair.verifier = random_token(32);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(pair.verifier.data()), pair.verifier.size(), digest);
    pair.challenge = base64url(digest, sizeof digest);
    return pair;
}

std::expected<std::string, std::string> authorize_url(std::string_view endpoint, std::string_view client_id,
                                                      std::string_view scope, std::string_view redirect_uri,
                                                      std::string_view state, std::string_view challenge) {
    const auto scheme = endpoint.find("://");
    if (scheme == std::string_view::npos || scheme == 0 || endpoint.size() == scheme + 3 ||
        endpoint.find_first_of(" \t\r\n#") != std::string_view::npos)
        return std::unexpected("relative URL without a base");
    const std::string query = zr_net::request::form_encode({{"client_id", std::string(client_id)},
                                                            {"response_type", "code"},
                                                            {"redirect_uri", std::string(redirect_uri)},
                                                            {"response_mode", "query"},
                                                            {"scope", std::string(scope)},
                                                            {"state", std::string(state)},
                                                            {"code_challenge", std::string(challenge)},
                                                            {"code_challenge_method", "S256"},
                                                            {"prompt", "select_account"}});
    const bool has_query = endpoint.find('?') != std::string_view::npos;
    return std::string(endpoint) + (has_query ? "&" : "?") + query;
}

asio::awaitable<std::expected<SignInResult, AuthError>> sign_in_with_browser(http::SignInClient client,
                                                                             std::shared_ptr<zr_rt::CancelSignal> cancel,
                                                                             BrowserOpener open_browser,
                                                                             StepReporter report) {
    const auto& config = *client.config;
    report("openingBrowser");
    auto listener = std::make_shared<Listener>(co_await asio::this_coro::executor);
    struct CloseOnExit {
        std::shared_ptr<Listener> listener;
        ~CloseOnExit() { listener->close(); }
    } close_on_exit{listener};
    auto opened = open_listeners(*listener);
    if (!opened)
        co_return std::unexpected(std::move(opened.error()));
    const auto port = *opened;

    const std::string redirect_uri = "http://localhost:" + std::to_string(port);
    const auto pkce = pkce_pair();
    const std::string state = random_token(16);
    auto url = authorize_url(config.endpoints.authorize, config.client_id, config.scope, redirect_uri, state,
                             pkce.challenge);
    if (!url)
        co_return std::unexpected(error_with_detail(AuthStep::Browser, "bad authorize endpoint: " + url.error()));

    ZR_INFO(target, "Microsoft sign-in: opening the browser", {"port", port});
    open_browser(*url);
    report("waitingForBrowser");
    for (const auto& acceptor : listener->acceptors)
        asio::co_spawn(listener->executor, accept_loop(listener, acceptor.get(), state), asio::detached);
    auto waiting = wait_for_browser(listener, cancel, config.login_timeout);
    auto outcome = co_await std::move(waiting);
    listener->close();  // the port is free before anything else happens
    if (!outcome)
        co_return std::unexpected(std::move(outcome.error()));

    report("microsoft");
    auto exchanging = request_token(client, authorization_code_form(config, *outcome, redirect_uri, pkce.verifier),
                                    AuthStep::MicrosoftToken, cancel);
    auto token = co_await std::move(exchanging);
    if (!token)
        co_return std::unexpected(std::move(token.error()));
    report("xboxLive");
    auto authenticating = authenticate_xbox_user(client, token->access_token, cancel);
    auto user = co_await std::move(authenticating);
    if (!user)
        co_return std::unexpected(std::move(user.error()));
    report("xsts");
    auto authorizing = authorize_xsts(client, user->token, cancel);
    auto xsts = co_await std::move(authorizing);
    if (!xsts)
        co_return std::unexpected(std::move(xsts.error()));
    report("minecraft");
    auto logging_in = login_with_xbox(client, *xsts, cancel);
    auto login = co_await std::move(logging_in);
    if (!login)
        co_return std::unexpected(std::move(login.error()));
    report("profile");
    auto reading = require_profile(client, login->access_token, cancel);
    auto profile = co_await std::move(reading);
    if (!profile)
        co_return std::unexpected(std::move(profile.error()));

    SignInResult result{std::move(*profile), {}};
    result.secrets.access_token = login->access_token;
    result.secrets.expires_at = login->expires_at;
    result.secrets.refresh_token = token->refresh_token;
    result.secrets.xuid = xsts->xid ? xsts->xid : user->xid ? user->xid : xuid_from_token(login->access_token);
    if (!result.secrets.refresh_token)
        ZR_WARN(target, "Microsoft returned no refresh token; the session cannot be renewed");
    report("done");
    ZR_INFO(target, "Microsoft sign-in complete");
    co_return result;
}

}  // namespace zr_auth::microsoft
