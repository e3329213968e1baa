// The stand-in server's shared state and the helpers its sources share. The HTTP serving and
// the WebSocket serving are compiled in sources of their own, so that those heavy
// instantiations build in parallel. They serve one stream type; TLS connections are relayed
// to them in the clear.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "zr_testkit/stand_in_server.hpp"

namespace zr_testkit {

namespace stand_in {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

using PlainStream = beast::tcp_stream;

inline constexpr std::string_view log_target = "zr_testkit.stand_in";

bool equal_ignoring_case(std::string_view left, std::string_view right);
std::string_view trim(std::string_view text);
std::optional<std::string> find_header(const std::vector<Header>& headers, std::string_view name);

// The bytes a response serves, and the same made its own (`body`) before they are changed.
std::string_view body_of(const Response& response);
void own_body(Response& response);
// Applies a Range request to a response that serves ranges.
void apply_range(const Request& request, Response& response);
Request to_request(const http::request<http::string_body>& message, std::uint64_t connection);
http::response<http::string_body> to_message(Response response, unsigned version, bool keep_alive);

template <class Stream>
void close_socket(Stream& stream) {
    beast::error_code ignored;
    beast::get_lowest_layer(stream).socket().close(ignored);
}

// A WebSocket connection driven by a blocking handler on its own thread. The server's thread
// never touches the stream again after handing it over; it may only abort it, which shuts
// the socket down through a duplicate descriptor so that no reused descriptor is ever hit.
class ScriptedSessionBase : public WebSocketSession {
public:
    virtual void abort() = 0;
    virtual void finish() = 0;
};

struct PrefixKey {
    std::string method;
    std::string prefix;
    auto operator<=>(const PrefixKey&) const = default;
};

}  // namespace stand_in

// Coroutines hold a plain pointer to the state: they live in `io`, which is destroyed before
// every member declared ahead of it.
struct StandInServer::State {
    StandInOptions options;
    std::optional<stand_in::ssl::context> tls;

    std::mutex routes_mutex;
    std::map<std::pair<std::string, std::string>, Handler> exact_routes;
    std::map<stand_in::PrefixKey, Handler> prefix_routes;
    std::map<std::string, WebSocketHandler> websocket_routes;  // an empty handler echoes

    std::atomic<std::int64_t> latency_ms{0};
    std::atomic<std::uint64_t> connection_count{0};

    mutable std::mutex requests_mutex;
    mutable std::condition_variable requests_changed;
    std::vector<Request> requests;

    // What closes the connections of one serving thread; touched on that thread only.
    struct Closers {
        std::map<std::uint64_t, std::function<void()>> pending;
        std::uint64_t next = 0;
    };
    // Those of the serving thread this runs on, set when the thread starts.
    static inline thread_local Closers* serving_closers = nullptr;
    static Closers& closers_here() { return *serving_closers; }
    Closers closers;  // of the server's own thread

    std::mutex sessions_mutex;
    bool stopped = false;
    std::vector<std::shared_ptr<stand_in::ScriptedSessionBase>> sessions;
    std::vector<std::thread> session_threads;

    std::uint16_t port = 0;
    stand_in::asio::io_context io{1};
    stand_in::tcp::acceptor acceptor{io};
    std::thread thread;

    // The further serving threads of StandInOptions::threads. Declared last, they are destroyed
    // first, with the coroutines that their contexts hold.
    struct Worker {
        Closers closers;
        stand_in::asio::io_context io{1};
        std::thread thread;
    };
    std::vector<std::unique_ptr<Worker>> workers;
    // Where the connection with this id is served: the server's thread or a worker's.
    stand_in::asio::io_context& context_for(std::uint64_t id);

    // Closes what it registered when the connection's task ends, or at stop.
    class CloserGuard {
    public:
        explicit CloserGuard(std::function<void()> closer) : closers_(closers_here()), id_(++closers_.next) {
            closers_.pending.emplace(id_, std::move(closer));
        }
        ~CloserGuard() { closers_.pending.erase(id_); }
        CloserGuard(const CloserGuard&) = delete;
        CloserGuard& operator=(const CloserGuard&) = delete;

    private:
        Closers& closers_;
        std::uint64_t id_;
    };

    // A WebSocket upgrade leaves serve_http with the request, so that the stream is handed on
    // only after its closer is gone.
    struct Upgrade {
        stand_in::http::request<stand_in::http::string_body> message;
        Request request;
        WebSocketHandler handler;
    };

    void record(const Request& request);
    std::optional<Handler> find_route(const std::string& method, const std::string& path);
    std::optional<WebSocketHandler> find_websocket(const std::string& path);
    Response answer(const Request& request);

    stand_in::asio::awaitable<void> accept_loop();
    stand_in::asio::awaitable<void> serve_connection(stand_in::tcp::socket socket, std::uint64_t id);
    // `on_upgrade` runs when the connection turns into a WebSocket (the TLS relay closes those
    // with the closing alerts).
    stand_in::asio::awaitable<void> serve_plain(stand_in::tcp::socket socket, std::uint64_t id,
                                                std::function<void()> on_upgrade = {});

    // Defined in stand_in_http.hpp, instantiated in stand_in_http_plain.cpp.
    template <class Stream>
    stand_in::asio::awaitable<std::optional<Upgrade>> serve_http(Stream& stream, std::uint64_t id);

    // Defined in stand_in_websocket.hpp, instantiated in stand_in_websocket_plain.cpp.
    template <class Stream>
    stand_in::asio::awaitable<void> serve_websocket(Stream stream, Upgrade upgrade);

    void stop();
};

extern template stand_in::asio::awaitable<std::optional<StandInServer::State::Upgrade>>
StandInServer::State::serve_http<stand_in::PlainStream>(stand_in::PlainStream&, std::uint64_t);
extern template stand_in::asio::awaitable<void>
StandInServer::State::serve_websocket<stand_in::PlainStream>(stand_in::PlainStream, Upgrade);

}  // namespace zr_testkit
