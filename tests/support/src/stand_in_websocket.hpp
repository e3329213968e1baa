// WebSocket serving for the stand-in server, included by one source per stream type.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "stand_in_server_state.hpp"
#include "zr_log/log.hpp"

namespace zr_testkit {

namespace stand_in {

namespace websocket = beast::websocket;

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

}  // namespace stand_in

template <class Stream>
stand_in::asio::awaitable<void> StandInServer::State::serve_websocket(Stream stream, Upgrade upgrade) {
    namespace asio = stand_in::asio;
    namespace beast = stand_in::beast;
    namespace websocket = stand_in::websocket;
    websocket::stream<Stream> socket(std::move(stream));
    WebSocketHandler handler = std::move(upgrade.handler);
    {
        CloserGuard guard([&socket] { stand_in::close_socket(socket); });
        auto [accept_error] = co_await socket.async_accept(upgrade.message, asio::as_tuple(asio::use_awaitable));
        if (accept_error)
            co_return;
        if (!handler) {
            beast::flat_buffer buffer;
            for (;;) {
                buffer.clear();
                auto [read_error, read_size] = co_await socket.async_read(buffer, asio::as_tuple(asio::use_awaitable));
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
    auto session =
        std::make_shared<stand_in::ScriptedSession<Stream>>(std::move(socket), std::move(upgrade.request));
    std::lock_guard lock(sessions_mutex);
    if (stopped)
        co_return;
    sessions.push_back(session);
    session_threads.emplace_back([session, handler = std::move(handler)] {
        try {
            handler(*session);
        } catch (const std::exception& exception) {
            ZR_WARN(stand_in::log_target, "a WebSocket handler threw", {"target", session->request().target},
                    {"error", exception.what()});
        }
        session->finish();
    });
}

}  // namespace zr_testkit
