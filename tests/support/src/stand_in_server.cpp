#include "zr_testkit/stand_in_server.hpp"

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "zr_log/log.hpp"

namespace zr_testkit {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view log_target = "zr_testkit.stand_in";
// Uploads in tests can be large (archives, screenshots); the default limit of 8 MiB is not.
constexpr std::uint64_t request_body_limit = 256ull * 1024 * 1024;

bool equal_ignoring_case(std::string_view left, std::string_view right) {
    return std::ranges::equal(left, right, [](unsigned char a, unsigned char b) {
        return std::tolower(a) == std::tolower(b);
    });
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

struct RangeAnswer {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

// One range of "bytes=a-b", "bytes=a-" or "bytes=-n". Anything else is served whole, which
// a server may always do.
RangeAnswer parse_range(std::string_view value, std::uint64_t size) {
    using Kind = RangeAnswer::Kind;
    value = trim(value);
    constexpr std::string_view unit = "bytes=";
    if (value.size() < unit.size() || !equal_ignoring_case(value.substr(0, unit.size()), unit))
        return {};
    std::string_view spec = trim(value.substr(unit.size()));
    auto dash = spec.find('-');
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos)
        return {};
    std::string_view first_text = trim(spec.substr(0, dash));
    std::string_view last_text = trim(spec.substr(dash + 1));
    if (first_text.empty()) {
        auto suffix = parse_number(last_text);
        if (!suffix)
            return {};
        if (*suffix == 0 || size == 0)
            return {Kind::Unsatisfiable};
        return {Kind::Part, size - std::min(*suffix, size), size - 1};
    }
    auto first = parse_number(first_text);
    if (!first)
        return {};
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!last_text.empty()) {
        auto given = parse_number(last_text);
        if (!given || *given < *first)
            return {};
        last = std::min(*given, last);
    }
    if (*first >= size)
        return {Kind::Unsatisfiable};
    return {Kind::Part, *first, last};
}

std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (equal_ignoring_case(header.name, name))
            return header.value;
    }
    return std::nullopt;
}

// Applies a Range request to a response that serves ranges.
void apply_range(const Request& request, Response& response) {
    if (response.ranges != Ranges::Serve || response.status != 200 ||
        (request.method != "GET" && request.method != "HEAD"))
        return;
    auto range = request.header("Range");
    if (!range)
        return;
    if (auto if_range = request.header("If-Range")) {
        auto etag = find_header(response.headers, "ETag");
        auto modified = find_header(response.headers, "Last-Modified");
        if (*if_range != etag && *if_range != modified)
            return;
    }
    const std::uint64_t size = response.body.size();
    auto answer = parse_range(*range, size);
    switch (answer.kind) {
    case RangeAnswer::Kind::Whole:
        return;
    case RangeAnswer::Kind::Part:
        response.status = 206;
        response.headers.push_back({"Content-Range", "bytes " + std::to_string(answer.first) + "-" +
                                                         std::to_string(answer.last) + "/" + std::to_string(size)});
        response.body = response.body.substr(answer.first, answer.last - answer.first + 1);
        return;
    case RangeAnswer::Kind::Unsatisfiable:
        response.status = 416;
        response.headers.push_back({"Content-Range", "bytes */" + std::to_string(size)});
        response.body.clear();
        return;
    }
}

Request to_request(const http::request<http::string_body>& message, std::uint64_t connection) {
    Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message)
        request.headers.push_back({std::string(field.name_string()), std::string(field.value())});
    request.body = message.body();
    request.connection = connection;
    return request;
}

http::response<http::string_body> to_message(Response response, unsigned version, bool keep_alive) {
    http::response<http::string_body> message;
    message.result(response.status);
    message.version(version);
    bool close_asked = false;
    for (auto& header : response.headers) {
        if (equal_ignoring_case(header.name, "Connection") && equal_ignoring_case(trim(header.value), "close"))
            close_asked = true;
        message.insert(header.name, header.value);
    }
    message.body() = std::move(response.body);
    message.prepare_payload();
    message.keep_alive(keep_alive && !close_asked);
    return message;
}

void log_failure(std::exception_ptr error) {
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        ZR_WARN(log_target, "a connection task failed", {"error", exception.what()});
    } catch (...) {
        ZR_WARN(log_target, "a connection task failed");
    }
}

// A WebSocket connection driven by a blocking handler on its own thread. The server's thread
// never touches the stream again after handing it over; it may only abort it, which shuts
// the socket down through a duplicate descriptor so that no reused descriptor is ever hit.
class ScriptedSessionBase : public WebSocketSession {
public:
    virtual void abort() = 0;
    virtual void finish() = 0;
};

template <class Stream>
class ScriptedSession final : public ScriptedSessionBase {
public:
    ScriptedSession(websocket::stream<Stream> stream, Request request)
        : stream_(std::move(stream)), request_(std::move(request)),
          abort_descriptor_(::dup(beast::get_lowest_layer(stream_).socket().native_handle())) {}

    ~ScriptedSession() override {
        if (abort_descriptor_ >= 0)
            ::close(abort_descriptor_);
    }

    const Request& request() const override { return request_; }

    std::optional<WebSocketMessage> receive() override {
        beast::flat_buffer buffer;
        beast::error_code error;
        stream_.read(buffer, error);
        if (error) {
            if (error == websocket::error::closed) {
                std::lock_guard lock(mutex_);
                peer_close_code_ = static_cast<std::uint16_t>(stream_.reason().code);
            }
            return std::nullopt;
        }
        return WebSocketMessage{beast::buffers_to_string(buffer.data()),
                                stream_.got_text() ? MessageKind::Text : MessageKind::Binary};
    }

    bool send(std::string_view data, MessageKind kind) override {
        beast::error_code error;
        stream_.text(kind == MessageKind::Text);
        stream_.write(asio::buffer(data.data(), data.size()), error);
        return !error;
    }

    bool close(std::uint16_t code, std::string_view reason) override {
        closed_ = true;
        beast::error_code error;
        stream_.close(websocket::close_reason(static_cast<websocket::close_code>(code),
                                              beast::string_view(reason.data(), reason.size())),
                      error);
        return !error;
    }

    void drop() override {
        closed_ = true;
        abort();
    }

    std::optional<std::uint16_t> peer_close_code() const override {
        std::lock_guard lock(mutex_);
        return peer_close_code_;
    }

    void abort() override {
        std::lock_guard lock(mutex_);
        if (abort_descriptor_ >= 0)
            ::shutdown(abort_descriptor_, SHUT_RDWR);
    }

    void finish() override {
        if (!closed_ && stream_.is_open()) {
            beast::error_code error;
            stream_.close(websocket::close_code::normal, error);
        }
        std::lock_guard lock(mutex_);
        if (abort_descriptor_ >= 0)
            ::close(abort_descriptor_);
        abort_descriptor_ = -1;
    }

private:
    websocket::stream<Stream> stream_;
    Request request_;
    bool closed_ = false;
    mutable std::mutex mutex_;
    int abort_descriptor_;
    std::optional<std::uint16_t> peer_close_code_;
};

template <class Stream>
void close_socket(Stream& stream) {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().close(ignored);
}

struct PrefixKey {
    std::string method;
    std::string prefix;
    auto operator<=>(const PrefixKey&) const = default;
};

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
    return find_header(headers, name);
}

std::string Request::path() const {
    return target.substr(0, target.find('?'));
}

Response Response::text(std::string body, unsigned status) {
    Response response;
    response.status = status;
    response.headers.push_back({"Content-Type", "text/plain; charset=utf-8"});
    response.body = std::move(body);
    return response;
}

Response Response::json(std::string body, unsigned status) {
    Response response;
    response.status = status;
    response.headers.push_back({"Content-Type", "application/json"});
    response.body = std::move(body);
    return response;
}

Response Response::status_only(unsigned status) {
    Response response;
    response.status = status;
    return response;
}

Response Response::file(std::string bytes) {
    Response response;
    response.headers.push_back({"Content-Type", "application/octet-stream"});
    response.headers.push_back({"Accept-Ranges", "bytes"});
    response.body = std::move(bytes);
    response.ranges = Ranges::Serve;
    return response;
}

Response Response::cut(std::string body, std::size_t sent) {
    Response response;
    response.headers.push_back({"Content-Type", "application/octet-stream"});
    response.body = std::move(body);
    response.delivery = Delivery::CutBody;
    response.cut_after = sent;
    return response;
}

Response Response::close_connection() {
    Response response;
    response.delivery = Delivery::CloseWithoutAnswer;
    return response;
}

Response& Response::with_header(std::string name, std::string value) & {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
}

Response&& Response::with_header(std::string name, std::string value) && {
    headers.push_back({std::move(name), std::move(value)});
    return std::move(*this);
}

Response& Response::with_delay(std::chrono::milliseconds wait) & {
    delay = wait;
    return *this;
}

Response&& Response::with_delay(std::chrono::milliseconds wait) && {
    delay = wait;
    return std::move(*this);
}

// Coroutines hold a plain pointer to the state: they live in `io`, which is destroyed before
// every member declared ahead of it.
struct StandInServer::State {
    StandInOptions options;
    std::optional<ssl::context> tls;

    std::mutex routes_mutex;
    std::map<std::pair<std::string, std::string>, Handler> exact_routes;
    std::map<PrefixKey, Handler> prefix_routes;
    std::map<std::string, WebSocketHandler> websocket_routes;  // an empty handler echoes

    std::atomic<std::int64_t> latency_ms{0};
    std::atomic<std::uint64_t> connection_count{0};

    mutable std::mutex requests_mutex;
    mutable std::condition_variable requests_changed;
    std::vector<Request> requests;

    // Touched on the server's thread only.
    std::map<std::uint64_t, std::function<void()>> closers;
    std::uint64_t next_closer = 0;

    std::mutex sessions_mutex;
    bool stopped = false;
    std::vector<std::shared_ptr<ScriptedSessionBase>> sessions;
    std::vector<std::thread> session_threads;

    std::uint16_t port = 0;
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    std::thread thread;

    // Closes what it registered when the connection's task ends, or at stop.
    class CloserGuard {
    public:
        CloserGuard(State* state, std::function<void()> closer) : state_(state), id_(++state->next_closer) {
            state_->closers.emplace(id_, std::move(closer));
        }
        ~CloserGuard() { state_->closers.erase(id_); }
        CloserGuard(const CloserGuard&) = delete;
        CloserGuard& operator=(const CloserGuard&) = delete;

    private:
        State* state_;
        std::uint64_t id_;
    };

    void record(const Request& request) {
        {
            std::lock_guard lock(requests_mutex);
            requests.push_back(request);
        }
        requests_changed.notify_all();
    }

    std::optional<Handler> find_route(const std::string& method, const std::string& path) {
        std::lock_guard lock(routes_mutex);
        for (const auto& candidate : {method, std::string("*")}) {
            if (auto found = exact_routes.find({candidate, path}); found != exact_routes.end())
                return found->second;
        }
        const Handler* best = nullptr;
        std::size_t best_length = 0;
        for (const auto& [key, handler] : prefix_routes) {
            if ((key.method == method || key.method == "*") && path.starts_with(key.prefix) &&
                (!best || key.prefix.size() > best_length)) {
                best = &handler;
                best_length = key.prefix.size();
            }
        }
        if (best)
            return *best;
        return std::nullopt;
    }

    std::optional<WebSocketHandler> find_websocket(const std::string& path) {
        std::lock_guard lock(routes_mutex);
        if (auto found = websocket_routes.find(path); found != websocket_routes.end())
            return found->second;
        return std::nullopt;
    }

    Response answer(const Request& request) {
        auto handler = find_route(request.method, request.path());
        if (!handler)
            return Response::text("no route for " + request.method + " " + request.path(), 404);
        try {
            return (*handler)(request);
        } catch (const std::exception& exception) {
            ZR_WARN(log_target, "a route handler threw", {"target", request.target}, {"error", exception.what()});
            return Response::text(std::string("route handler threw: ") + exception.what(), 500);
        }
    }

    asio::awaitable<void> accept_loop() {
        for (;;) {
            auto [error, socket] = co_await acceptor.async_accept(asio::as_tuple(asio::use_awaitable));
            if (error) {
                if (error == asio::error::operation_aborted || !acceptor.is_open())
                    co_return;
                continue;
            }
            beast::error_code ignored;
            socket.set_option(tcp::no_delay(true), ignored);
            const std::uint64_t id = ++connection_count;
            asio::co_spawn(io, serve_connection(std::move(socket), id), log_failure);
        }
    }

    // A WebSocket upgrade leaves serve_http with the request, so that the stream is handed on
    // only after its closer is gone.
    struct Upgrade {
        http::request<http::string_body> message;
        Request request;
        WebSocketHandler handler;
    };

    asio::awaitable<void> serve_connection(tcp::socket socket, std::uint64_t id) {
        beast::tcp_stream plain(std::move(socket));
        std::optional<Upgrade> upgrade;
        if (!tls) {
            {
                CloserGuard guard(this, [&plain] { close_socket(plain); });
                upgrade = co_await serve_http(plain, id);
            }
            if (upgrade)
                co_await serve_websocket(std::move(plain), std::move(*upgrade));
            co_return;
        }
        beast::ssl_stream<beast::tcp_stream> secure(std::move(plain), *tls);
        {
            CloserGuard guard(this, [&secure] { close_socket(secure); });
            auto [error] =
                co_await secure.async_handshake(ssl::stream_base::server, asio::as_tuple(asio::use_awaitable));
            if (error)
                co_return;
            upgrade = co_await serve_http(secure, id);
        }
        if (upgrade)
            co_await serve_websocket(std::move(secure), std::move(*upgrade));
    }

    template <class Stream>
    asio::awaitable<std::optional<Upgrade>> serve_http(Stream& stream, std::uint64_t id) {
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.body_limit(request_body_limit);
            auto [read_error, read_size] =
                co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
            if (read_error)
                co_return std::nullopt;
            auto message = parser.release();
            Request request = to_request(message, id);
            record(request);

            if (websocket::is_upgrade(message)) {
                if (auto handler = find_websocket(request.path()))
                    co_return Upgrade{std::move(message), std::move(request), std::move(*handler)};
            }

            Response response = answer(request);
            apply_range(request, response);
            auto wait = response.delay + std::chrono::milliseconds(latency_ms.load());
            if (wait.count() > 0) {
                asio::steady_timer timer(stream.get_executor(), wait);
                co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
            }
            switch (response.delivery) {
            case Delivery::CloseWithoutAnswer:
                co_return std::nullopt;
            case Delivery::CutBody: {
                const std::size_t sent = std::min(response.cut_after, response.body.size());
                auto outgoing = to_message(std::move(response), message.version(), false);
                http::response_serializer<http::string_body> serializer(outgoing);
                auto [header_error, header_size] =
                    co_await http::async_write_header(stream, serializer, asio::as_tuple(asio::use_awaitable));
                if (!header_error)
                    co_await asio::async_write(stream, asio::buffer(outgoing.body().data(), sent),
                                               asio::as_tuple(asio::use_awaitable));
                co_return std::nullopt;
            }
            case Delivery::Full:
                break;
            }
            auto outgoing = to_message(std::move(response), message.version(), message.keep_alive());
            beast::error_code write_error;
            if (message.method() == http::verb::head) {
                http::response_serializer<http::string_body> serializer(outgoing);
                std::tie(write_error, std::ignore) =
                    co_await http::async_write_header(stream, serializer, asio::as_tuple(asio::use_awaitable));
            } else {
                std::tie(write_error, std::ignore) =
                    co_await http::async_write(stream, outgoing, asio::as_tuple(asio::use_awaitable));
            }
            if (write_error || !outgoing.keep_alive())
                co_return std::nullopt;
        }
    }

    template <class Stream>
    asio::awaitable<void> serve_websocket(Stream stream, Upgrade upgrade) {
        websocket::stream<Stream> socket(std::move(stream));
        WebSocketHandler handler = std::move(upgrade.handler);
        {
            CloserGuard guard(this, [&socket] { close_socket(socket); });
            auto [accept_error] =
                co_await socket.async_accept(upgrade.message, asio::as_tuple(asio::use_awaitable));
            if (accept_error)
                co_return;
            if (!handler) {
                beast::flat_buffer buffer;
                for (;;) {
                    buffer.clear();
                    auto [read_error, read_size] =
                        co_await socket.async_read(buffer, asio::as_tuple(asio::use_awaitable));
                    if (read_error)
                        co_return;
                    socket.text(socket.got_text());
                    auto [write_error, write_size] =
                        co_await socket.async_write(buffer.data(), asio::as_tuple(asio::use_awaitable));
                    if (write_error)
                        co_return;
                }
            }
        }
        if (!beast::get_lowest_layer(socket).socket().is_open())
            co_return;
        auto session = std::make_shared<ScriptedSession<Stream>>(std::move(socket), std::move(upgrade.request));
        std::lock_guard lock(sessions_mutex);
        if (stopped)
            co_return;
        sessions.push_back(session);
        session_threads.emplace_back([session, handler = std::move(handler)] {
            try {
                handler(*session);
            } catch (const std::exception& exception) {
                ZR_WARN(log_target, "a WebSocket handler threw", {"target", session->request().target},
                        {"error", exception.what()});
            }
            session->finish();
        });
    }

    void stop() {
        {
            std::lock_guard lock(sessions_mutex);
            if (stopped)
                return;
            stopped = true;
        }
        std::promise<void> closed;
        asio::post(io, [this, &closed] {
            beast::error_code ignored;
            acceptor.close(ignored);
            std::vector<std::function<void()>> pending;
            for (auto& [id, closer] : closers)
                pending.push_back(closer);
            for (auto& closer : pending)
                closer();
            closed.set_value();
        });
        closed.get_future().wait();

        std::vector<std::thread> threads;
        {
            std::lock_guard lock(sessions_mutex);
            for (auto& session : sessions)
                session->abort();
            threads = std::move(session_threads);
        }
        for (auto& thread : threads)
            thread.join();
        {
            std::lock_guard lock(sessions_mutex);
            sessions.clear();
        }
        io.stop();
        if (thread.joinable())
            thread.join();
    }
};

StandInServer::StandInServer(StandInOptions options) : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.options = std::move(options);
    state.latency_ms = state.options.latency.count();
    if (state.options.scheme == Scheme::Https) {
        if (!state.options.ca)
            state.options.ca = TestCa::create();
        state.tls.emplace(ssl::context::tls_server);
        state.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        const auto& chain = state.options.ca->leaf_cert_pem();
        const auto& key = state.options.ca->leaf_key_pem();
        state.tls->use_certificate_chain(asio::buffer(chain.data(), chain.size()));
        state.tls->use_private_key(asio::buffer(key.data(), key.size()), ssl::context::pem);
    }

    const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
    state.acceptor.open(endpoint.protocol());
    state.acceptor.bind(endpoint);
    state.acceptor.listen();
    state.port = state.acceptor.local_endpoint().port();

    asio::co_spawn(state.io, state.accept_loop(), log_failure);
    state.thread = std::thread([&state] {
        auto work = asio::make_work_guard(state.io);
        for (;;) {
            try {
                state.io.run();
                return;
            } catch (const std::exception& exception) {
                ZR_WARN(log_target, "the server's loop threw", {"error", exception.what()});
            }
        }
    });
}

StandInServer::~StandInServer() {
    stop();
}

void StandInServer::stop() {
    state_->stop();
}

std::uint16_t StandInServer::port() const {
    return state_->port;
}

std::string StandInServer::origin() const {
    return std::string(state_->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(state_->port);
}

std::string StandInServer::url(std::string_view target) const {
    return origin() + std::string(target);
}

std::string StandInServer::ws_url(std::string_view target) const {
    return std::string(state_->tls ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(state_->port) +
           std::string(target);
}

const std::filesystem::path& StandInServer::ca_file() const {
    if (!state_->options.ca)
        throw std::logic_error("a plain HTTP stand-in has no CA file");
    return state_->options.ca->ca_file();
}

std::shared_ptr<const TestCa> StandInServer::ca() const {
    return state_->options.ca;
}

void StandInServer::route(std::string method, std::string path, Response response) {
    route(std::move(method), std::move(path), Handler([response = std::move(response)](const Request&) {
        return response;
    }));
}

void StandInServer::route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(state_->routes_mutex);
    state_->exact_routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void StandInServer::route_prefix(std::string method, std::string prefix, Response response) {
    route_prefix(std::move(method), std::move(prefix), Handler([response = std::move(response)](const Request&) {
        return response;
    }));
}

void StandInServer::route_prefix(std::string method, std::string prefix, Handler handler) {
    std::lock_guard lock(state_->routes_mutex);
    state_->prefix_routes[{std::move(method), std::move(prefix)}] = std::move(handler);
}

void StandInServer::websocket_echo(std::string path) {
    std::lock_guard lock(state_->routes_mutex);
    state_->websocket_routes[std::move(path)] = nullptr;
}

void StandInServer::websocket(std::string path, WebSocketHandler handler) {
    if (!handler)
        throw std::invalid_argument("a WebSocket route needs a handler; use websocket_echo for echo");
    std::lock_guard lock(state_->routes_mutex);
    state_->websocket_routes[std::move(path)] = std::move(handler);
}

void StandInServer::set_latency(std::chrono::milliseconds latency) {
    state_->latency_ms = latency.count();
}

std::vector<Request> StandInServer::requests() const {
    std::lock_guard lock(state_->requests_mutex);
    return state_->requests;
}

void StandInServer::clear_requests() {
    std::lock_guard lock(state_->requests_mutex);
    state_->requests.clear();
}

bool StandInServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->requests_mutex);
    return state_->requests_changed.wait_for(lock, timeout, [&] { return state_->requests.size() >= count; });
}

std::optional<Request> StandInServer::wait_for_request(std::function<bool(const Request&)> match,
                                                       std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state_->requests_mutex);
    std::optional<Request> found;
    state_->requests_changed.wait_for(lock, timeout, [&] {
        auto it = std::ranges::find_if(state_->requests, match);
        if (it == state_->requests.end())
            return false;
        found = *it;
        return true;
    });
    return found;
}

std::uint64_t StandInServer::connections() const {
    return state_->connection_count.load();
}

}  // namespace zr_testkit
