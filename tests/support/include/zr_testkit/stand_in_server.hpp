// A loopback stand-in for HTTP/1.1 and WebSocket servers, for tests.
//
//   zr_testkit::StandInServer server;                               // http://127.0.0.1:<port>
//   server.route("GET", "/v1/manifest.json", zr_testkit::Response::json(R"({"latest":"1.21"})"));
//   server.route("GET", "/files/a.jar", zr_testkit::Response::file(bytes));      // Range -> 206/416
//   server.route("GET", "/slow", zr_testkit::Response::text("late").with_delay(300ms));
//   server.route("GET", "/broken", zr_testkit::Response::cut(bytes, 100));      // short body
//   server.route("POST", "/token", [](const zr_testkit::Request& request) {
//       return zr_testkit::Response::json(request.body, 201);
//   });
//   server.route_prefix("GET", "/assets/", handler);                // every target under /assets/
//   server.websocket_echo("/echo");                                 // ws://127.0.0.1:<port>/echo
//   server.websocket("/social", [](zr_testkit::WebSocketSession& session) {
//       auto hello = session.receive();                              // blocking, own thread
//       session.send(R"({"type":"welcome"})");
//       session.close(4001, "session expired");
//   });
//   client.base_url = server.url("/v1");
//   ... run the code under test ...
//   ASSERT_TRUE(server.wait_for_requests(1));
//   EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer abc");
//
//   zr_testkit::StandInServer secure{{.scheme = zr_testkit::Scheme::Https}};  // a fresh TestCa
//   client.ca_file = secure.ca_file();                              // verification stays on
//
// The server binds 127.0.0.1 on a free port and runs on its own thread and io_context; it
// depends on nothing of the launcher's runtime. Routes may be changed while it runs.
// A route matches by method ("*" for any) and path (the target without its query); an exact
// route wins over prefix routes, and the longest prefix wins among those. Unrouted requests
// get 404. Handlers run on the server's thread and must not block; delays are timers. With
// `threads` above 1 the connections are spread over that many threads, and handlers of
// different connections then run at once. Connections are kept alive as the client asks.
// WebSocket handlers run on a thread of their own each and may block; stop() (and the
// destructor) closes every connection, so a handler waiting in receive() gets nothing and
// returns.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_testkit/test_ca.hpp"

namespace zr_testkit {

struct Header {
    std::string name;
    std::string value;
};

// A request as the server received it. WebSocket upgrade requests are recorded too.
struct Request {
    std::string method;
    std::string target;  // as sent: path and query
    std::vector<Header> headers;
    std::string body;
    std::uint64_t connection = 0;  // 1 for the first connection accepted, 2 for the next, ...

    // The first header of that name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    std::string path() const;  // the target without its query
};

// How the answer goes out.
enum class Delivery {
    Full,                // status, headers and the whole body
    CutBody,             // Content-Length of the whole body, `cut_after` bytes of it, then close
    CloseWithoutAnswer,  // the connection is closed once the request is read (after any delay)
};

// Whether a Range header is honoured: a single range "bytes=a-b", "bytes=a-" or "bytes=-n"
// gets 206 with Content-Range; one that starts past the end gets 416 with
// "Content-Range: bytes */size". Several ranges, a range that cannot be read or an If-Range
// that does not match the ETag or Last-Modified header get the whole body with 200.
enum class Ranges { Ignore, Serve };

struct Response {
    unsigned status = 200;
    std::vector<Header> headers;  // Content-Length is set by the server
    std::string body;
    std::chrono::milliseconds delay{0};  // waited before the answer
    Ranges ranges = Ranges::Ignore;
    Delivery delivery = Delivery::Full;
    std::size_t cut_after = 0;  // with Delivery::CutBody
    // Bytes served in place of `body`, shared by every answer instead of copied into each
    // (a fixed route keeps its body this way; see shared_file).
    std::shared_ptr<const std::string> shared_body;

    static Response text(std::string body, unsigned status = 200);  // text/plain; charset=utf-8
    static Response json(std::string body, unsigned status = 200);  // application/json
    static Response status_only(unsigned status);                  // an empty body
    static Response file(std::string bytes);  // application/octet-stream, Accept-Ranges, Ranges::Serve
    static Response shared_file(std::shared_ptr<const std::string> bytes);  // the same, not copied per answer
    static Response cut(std::string body, std::size_t sent);        // Delivery::CutBody
    static Response close_connection();                             // Delivery::CloseWithoutAnswer

    // Sets a header, replacing any of the same name (a header that must repeat, such as
    // Set-Cookie, goes into `headers` directly).
    Response& with_header(std::string name, std::string value) &;
    Response&& with_header(std::string name, std::string value) &&;
    Response& with_delay(std::chrono::milliseconds wait) &;
    Response&& with_delay(std::chrono::milliseconds wait) &&;
};

using Handler = std::function<Response(const Request&)>;

enum class MessageKind { Text, Binary };

struct WebSocketMessage {
    std::string data;
    MessageKind kind = MessageKind::Text;
};

// One accepted WebSocket connection, seen from a scripted handler. Calls block; use the
// session from the handler's thread only.
class WebSocketSession {
public:
    virtual ~WebSocketSession() = default;
    virtual const Request& request() const = 0;  // the upgrade request
    // The next message; empty when the client closed the connection or it failed.
    virtual std::optional<WebSocketMessage> receive() = 0;
    virtual bool send(std::string_view data, MessageKind kind = MessageKind::Text) = 0;
    // Sends a close frame with `code` and waits for the client's.
    virtual bool close(std::uint16_t code, std::string_view reason = {}) = 0;
    // Ends the connection without a close frame, as a crashed server would.
    virtual void drop() = 0;
    // The code of the client's close frame, once receive() has seen it.
    virtual std::optional<std::uint16_t> peer_close_code() const = 0;
};

// Runs on a thread of its own; when it returns without closing, the session is closed with 1000.
using WebSocketHandler = std::function<void(WebSocketSession&)>;

enum class Scheme { Http, Https };

struct StandInOptions {
    Scheme scheme = Scheme::Http;
    std::shared_ptr<const TestCa> ca{};  // Https: the CA whose leaf is presented; null: a new one
    std::chrono::milliseconds latency{0};  // added to every HTTP answer
    // Threads that serve connections (each connection stays on one). Above 1, handlers must
    // be safe to call from several threads at once.
    unsigned threads = 1;
};

class StandInServer {
public:
    // Binds and starts serving; throws std::runtime_error when it cannot.
    explicit StandInServer(StandInOptions options = {});
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    std::uint16_t port() const;
    std::string origin() const;                    // "http://127.0.0.1:PORT" or "https://..."
    std::string url(std::string_view target) const;     // origin() + target
    std::string ws_url(std::string_view target) const;  // "ws://127.0.0.1:PORT" + target (wss: Https)
    // Https only: the CA certificate that clients must trust, and the CA itself.
    const std::filesystem::path& ca_file() const;
    std::shared_ptr<const TestCa> ca() const;

    // A later route with the same method and path replaces the earlier one.
    void route(std::string method, std::string path, Response response);
    void route(std::string method, std::string path, Handler handler);
    void route_prefix(std::string method, std::string prefix, Response response);
    void route_prefix(std::string method, std::string prefix, Handler handler);
    void websocket_echo(std::string path);  // every message comes back as it was sent
    void websocket(std::string path, WebSocketHandler handler);

    // Added to every HTTP answer from now on (for benchmarks that need a realistic round trip).
    void set_latency(std::chrono::milliseconds latency);

    std::vector<Request> requests() const;  // in the order they were read
    void clear_requests();
    // True once at least `count` requests have been recorded.
    bool wait_for_requests(std::size_t count,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // The first recorded request (past or future) that `match` accepts.
    std::optional<Request> wait_for_request(std::function<bool(const Request&)> match,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    std::uint64_t connections() const;  // connections accepted so far

    // Closes the listener and every connection, joins WebSocket handlers and the server thread.
    // Idempotent; the destructor calls it.
    void stop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zr_testkit
