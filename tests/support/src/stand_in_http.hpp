// HTTP serving for the stand-in server, included by one source per stream type.
#pragma once

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <sstream>
#include <tuple>

#include "stand_in_server_state.hpp"

namespace zr_testkit {

namespace stand_in {

// Uploads in tests can be large (archives, screenshots); the default limit of 8 MiB is not.
inline constexpr std::uint64_t request_body_limit = 256ull * 1024 * 1024;

}  // namespace stand_in

template <class Stream>
stand_in::asio::awaitable<std::optional<StandInServer::State::Upgrade>>
StandInServer::State::serve_http(Stream& stream, std::uint64_t id) {
    namespace asio = stand_in::asio;
    namespace beast = stand_in::beast;
    namespace http = stand_in::http;
    namespace websocket = beast::websocket;
    using stand_in::equal_ignoring_case;
    using stand_in::trim;
    beast::flat_buffer buffer;
    for (;;) {
        http::request_parser<http::string_body> parser;
        parser.body_limit(stand_in::request_body_limit);
        auto [header_error, header_size] =
            co_await http::async_read_header(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
        if (header_error)
            co_return std::nullopt;
        // Clients that ask first (curl does for larger uploads) would otherwise wait a second.
        if (equal_ignoring_case(trim(parser.get()[http::field::expect]), "100-continue")) {
            http::response<http::empty_body> go_on{http::status::continue_, parser.get().version()};
            auto [continue_error, continue_size] =
                co_await http::async_write(stream, go_on, asio::as_tuple(asio::use_awaitable));
            if (continue_error)
                co_return std::nullopt;
        }
        if (!parser.is_done()) {
            auto [read_error, read_size] =
                co_await http::async_read(stream, buffer, parser, asio::as_tuple(asio::use_awaitable));
            if (read_error)
                co_return std::nullopt;
        }
        auto message = parser.release();
        Request request = stand_in::to_request(message, id);
        record(request);

        if (websocket::is_upgrade(message)) {
            if (auto handler = find_websocket(request.path()))
                co_return Upgrade{std::move(message), std::move(request), std::move(*handler)};
        }

        Response response = answer(request);
        stand_in::apply_range(request, response);
        auto wait = response.delay + std::chrono::milliseconds(latency_ms.load());
        if (wait.count() > 0) {
            asio::steady_timer timer(stream.get_executor(), wait);
            co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
        }
        switch (response.delivery) {
        case Delivery::CloseWithoutAnswer:
            co_return std::nullopt;
        case Delivery::CutBody: {
            stand_in::own_body(response);
            const std::size_t sent = std::min(response.cut_after, response.body.size());
            auto outgoing = stand_in::to_message(std::move(response), message.version(), false);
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
        auto shared = std::move(response.shared_body);
        auto outgoing = stand_in::to_message(std::move(response), message.version(), message.keep_alive());
        beast::error_code write_error;
        if (shared) {
            // The head and the shared bytes go out in one gathered write, with no copy of the body.
            outgoing.content_length(shared->size());
            std::ostringstream head;
            head << outgoing.base();
            auto head_text = std::move(head).str();
            std::array<asio::const_buffer, 2> parts{asio::buffer(head_text), asio::buffer(*shared)};
            std::size_t count = message.method() == http::verb::head ? 1 : 2;
            std::tie(write_error, std::ignore) = co_await asio::async_write(
                stream, std::span(parts.data(), count), asio::as_tuple(asio::use_awaitable));
        } else if (message.method() == http::verb::head) {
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

}  // namespace zr_testkit
