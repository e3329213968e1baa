// The request and response helpers, the server's state outside the serving of connections,
// and the public members. The serving of HTTP and of WebSocket connections is compiled in
// sources of its own (stand_in_http_plain.cpp, stand_in_websocket_plain.cpp); TLS is relayed
// to it (stand_in_tls_relay.cpp).
#include "zr_testkit/stand_in_server.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <future>
#include <stdexcept>

#include "stand_in_server_state.hpp"
#include "stand_in_tls_relay.hpp"
#include "zr_log/log.hpp"

namespace zr_testkit {

namespace asio = stand_in::asio;
namespace beast = stand_in::beast;
namespace http = stand_in::http;
namespace ssl = stand_in::ssl;
using stand_in::equal_ignoring_case;
using stand_in::log_target;
using stand_in::trim;
using tcp = stand_in::tcp;

namespace {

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

// A fixed answer keeps its body once, shared by every answer of the route instead of copied
// into each.
Handler fixed_answer(Response response) {
    if (!response.shared_body && !response.body.empty()) {
        response.shared_body = std::make_shared<const std::string>(std::move(response.body));
        response.body.clear();
    }
    return [response = std::move(response)](const Request&) { return response; };
}

}  // namespace

namespace stand_in {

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

std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name) {
    for (const auto& header : headers) {
        if (equal_ignoring_case(header.name, name))
            return header.value;
    }
    return std::nullopt;
}

std::string_view body_of(const Response& response) {
    return response.shared_body ? std::string_view(*response.shared_body) : std::string_view(response.body);
}

void own_body(Response& response) {
    if (!response.shared_body)
        return;
    response.body = *response.shared_body;
    response.shared_body.reset();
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
    auto answer = parse_range(*range, body_of(response).size());
    if (answer.kind == RangeAnswer::Kind::Whole)
        return;
    own_body(response);
    const std::uint64_t size = response.body.size();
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

}  // namespace stand_in

std::optional<std::string> Request::header(std::string_view name) const {
    return stand_in::find_header(headers, name);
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

Response Response::shared_file(std::shared_ptr<const std::string> bytes) {
    Response response = file({});
    response.shared_body = std::move(bytes);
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
    std::erase_if(headers, [&](const Header& header) { return stand_in::equal_ignoring_case(header.name, name); });
    headers.push_back({std::move(name), std::move(value)});
    return *this;
}

Response&& Response::with_header(std::string name, std::string value) && {
    with_header(std::move(name), std::move(value));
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

void StandInServer::State::record(const Request& request) {
    {
        std::lock_guard lock(requests_mutex);
        requests.push_back(request);
    }
    requests_changed.notify_all();
}

std::optional<Handler> StandInServer::State::find_route(const std::string& method, const std::string& path) {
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

std::optional<WebSocketHandler> StandInServer::State::find_websocket(const std::string& path) {
    std::lock_guard lock(routes_mutex);
    if (auto found = websocket_routes.find(path); found != websocket_routes.end())
        return found->second;
    return std::nullopt;
}

Response StandInServer::State::answer(const Request& request) {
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

asio::io_context& StandInServer::State::context_for(std::uint64_t id) {
    auto turn = id % (workers.size() + 1);
    return turn == 0 ? io : workers[turn - 1]->io;
}

asio::awaitable<void> StandInServer::State::accept_loop() {
    for (;;) {
        // The socket is made on the context that serves it, so it never changes threads.
        auto& context = context_for(connection_count.load() + 1);
        auto [error, socket] = co_await acceptor.async_accept(context, asio::as_tuple(asio::use_awaitable));
        if (error) {
            if (error == asio::error::operation_aborted || !acceptor.is_open())
                co_return;
            continue;
        }
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        const std::uint64_t id = ++connection_count;
        asio::co_spawn(context, serve_connection(std::move(socket), id), log_failure);
    }
}

asio::awaitable<void> StandInServer::State::serve_connection(tcp::socket socket, std::uint64_t id) {
    if (!tls) {
        co_await serve_plain(std::move(socket), id);
        co_return;
    }
    std::optional<CloserGuard> guard;
    co_await stand_in::relay_tls(
        std::move(socket), *tls,
        [this, id](tcp::socket clear_end, std::function<void()> graceful) {
            auto executor = clear_end.get_executor();
            asio::co_spawn(executor, serve_plain(std::move(clear_end), id, std::move(graceful)), log_failure);
        },
        [&guard](std::function<void()> closer) { guard.emplace(std::move(closer)); });
}

asio::awaitable<void> StandInServer::State::serve_plain(tcp::socket socket, std::uint64_t id,
                                                      std::function<void()> on_upgrade) {
    beast::tcp_stream plain(std::move(socket));
    std::optional<Upgrade> upgrade;
    {
        CloserGuard guard([&plain] { stand_in::close_socket(plain); });
        upgrade = co_await serve_http(plain, id);
    }
    if (!upgrade)
        co_return;
    if (on_upgrade)
        on_upgrade();
    co_await serve_websocket(std::move(plain), std::move(*upgrade));
}

void StandInServer::State::stop() {
    {
        std::lock_guard lock(sessions_mutex);
        if (stopped)
            return;
        stopped = true;
    }
    // Each serving thread closes its own connections.
    auto close_all = [](asio::io_context& context, Closers& closers, std::function<void()> first) {
        std::promise<void> closed;
        asio::post(context, [&closers, &closed, &first] {
            if (first)
                first();
            std::vector<std::function<void()>> pending;
            for (auto& [id, closer] : closers.pending)
                pending.push_back(closer);
            for (auto& closer : pending)
                closer();
            closed.set_value();
        });
        closed.get_future().wait();
    };
    close_all(io, closers, [this] {
        beast::error_code ignored;
        acceptor.close(ignored);
    });
    for (auto& worker : workers)
        close_all(worker->io, worker->closers, {});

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
    for (auto& worker : workers) {
        worker->io.stop();
        if (worker->thread.joinable())
            worker->thread.join();
    }
}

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
    auto serve = [](asio::io_context& context, State::Closers& closers) {
        State::serving_closers = &closers;
        auto work = asio::make_work_guard(context);
        for (;;) {
            try {
                context.run();
                return;
            } catch (const std::exception& exception) {
                ZR_WARN(log_target, "the server's loop threw", {"error", exception.what()});
            }
        }
    };
    for (unsigned i = 1; i < state.options.threads; ++i)
        state.workers.push_back(std::make_unique<State::Worker>());
    for (auto& worker : state.workers)
        worker->thread = std::thread(serve, std::ref(worker->io), std::ref(worker->closers));
    state.thread = std::thread(serve, std::ref(state.io), std::ref(state.closers));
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
    route(std::move(method), std::move(path), fixed_answer(std::move(response)));
}

void StandInServer::route(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(state_->routes_mutex);
    state_->exact_routes[{std::move(method), std::move(path)}] = std::move(handler);
}

void StandInServer::route_prefix(std::string method, std::string prefix, Response response) {
    route_prefix(std::move(method), std::move(prefix), fixed_answer(std::move(response)));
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
