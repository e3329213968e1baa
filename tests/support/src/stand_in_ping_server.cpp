#include "zr_testkit/stand_in_ping_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace zr_testkit {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Waits until `fd` can be read or the server stops; false on stop.
bool wait_readable(int fd, int stop) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    while (::poll(fds, 2, -1) < 0) {
    }
    return (fds[1].revents & POLLIN) == 0;
}

bool read_exact(int fd, int stop, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (!wait_readable(fd, stop)) return false;
        const auto n = ::read(fd, out + done, size - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One modern packet's body (after its length); none when the peer went away.
std::optional<Bytes> read_packet_body(int fd, int stop, std::optional<std::uint8_t> first = std::nullopt) {
    std::uint32_t length = 0;
    for (int index = 0; index < 5; ++index) {
        std::uint8_t byte = 0;
        if (index == 0 && first) byte = *first;
        else if (!read_exact(fd, stop, &byte, 1)) return std::nullopt;
        length |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * index);
        if ((byte & 0x80) == 0) break;
    }
    Bytes body(length);
    if (!read_exact(fd, stop, body.data(), body.size())) return std::nullopt;
    return body;
}

void append_varint(Bytes& out, std::uint32_t value) {
    do {
        std::uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value) byte |= 0x80;
        out.push_back(byte);
    } while (value);
}

void write_all(int fd, const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

Bytes status_packet(const std::string& json) {
    Bytes payload;
    append_varint(payload, static_cast<std::uint32_t>(json.size()));
    payload.insert(payload.end(), json.begin(), json.end());
    Bytes out;
    append_varint(out, static_cast<std::uint32_t>(payload.size() + 1));
    out.push_back(0);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The kick packet with the text in UTF-16BE (the stand-in's texts are ASCII or the section sign).
Bytes kick_packet(const std::string& text) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0xC2 && i + 1 < text.size()) {
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[++i])));
        } else {
            units.push_back(byte);
        }
    }
    Bytes out{0xFF, static_cast<std::uint8_t>(units.size() >> 8), static_cast<std::uint8_t>(units.size() & 0xFF)};
    for (char16_t unit : units) {
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    }
    return out;
}

}  // namespace

StandInPingServer::StandInPingServer(PingBehaviour behaviour, std::string answer)
    : behaviour_(behaviour), answer_(std::move(answer)) {
    if (::pipe(stop_pipe_) != 0) throw std::runtime_error("stand-in ping server: pipe");
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
        throw std::runtime_error("stand-in ping server: cannot listen on 127.0.0.1");
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

StandInPingServer::~StandInPingServer() {
    (void)::write(stop_pipe_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
}

void StandInPingServer::serve() {
    const int stop = stop_pipe_[0];
    while (wait_readable(listener_, stop)) {
        const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) continue;
        ++connections_;
        std::uint8_t first = 0;
        if (read_exact(peer, stop, &first, 1)) {
            switch (behaviour_) {
                case PingBehaviour::Modern:
                case PingBehaviour::ModernNoPong: {
                    // The handshake, the status request, then the status answer.
                    if (!read_packet_body(peer, stop, first) || !read_packet_body(peer, stop)) break;
                    write_all(peer, status_packet(answer_));
                    auto ping = read_packet_body(peer, stop);
                    if (!ping || behaviour_ == PingBehaviour::ModernNoPong) {
                        while (wait_readable(peer, stop)) {
                            std::uint8_t ignored[256];
                            if (::read(peer, ignored, sizeof ignored) <= 0) break;
                        }
                        break;
                    }
                    Bytes pong;
                    append_varint(pong, static_cast<std::uint32_t>(ping->size()));
                    pong.insert(pong.end(), ping->begin(), ping->end());
                    write_all(peer, pong);
                    break;
                }
                case PingBehaviour::OldServer: {
                    if (first != 0xFE) break;
                    // The whole request is read first: a socket closed with unread bytes is reset.
                    std::uint8_t head[28];
                    if (!read_exact(peer, stop, head, sizeof head)) break;
                    Bytes rest(static_cast<std::size_t>((head[26] << 8) | head[27]));
                    if (!read_exact(peer, stop, rest.data(), rest.size())) break;
                    write_all(peer, kick_packet(answer_));
                    break;
                }
                case PingBehaviour::Silent:
                    while (wait_readable(peer, stop)) {
                        std::uint8_t ignored[256];
                        if (::read(peer, ignored, sizeof ignored) <= 0) break;
                    }
                    break;
            }
        }
        ::shutdown(peer, SHUT_RDWR);
        ::close(peer);
    }
}

}  // namespace zr_testkit
