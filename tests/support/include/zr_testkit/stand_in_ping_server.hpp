// A loopback stand-in of a game server that answers the game's Server List Ping, one
// connection at a time on its own thread.
//
//   zr_testkit::StandInPingServer server(zr_testkit::PingBehaviour::Modern, R"({"players":{"online":3,"max":20}})");
//   ping(server.address());   // "127.0.0.1:<port>"
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace zr_testkit {

enum class PingBehaviour {
    Modern,        // the status answer, then the pong
    ModernNoPong,  // the status answer; the ping is never answered
    OldServer,     // a modern handshake is cut at once; the legacy request gets the kick text
    Silent,        // reads and never answers
};

class StandInPingServer {
public:
    // `answer`: the status JSON text for the modern dialect, the kick text for the legacy one.
    StandInPingServer(PingBehaviour behaviour, std::string answer);
    ~StandInPingServer();
    StandInPingServer(const StandInPingServer&) = delete;
    StandInPingServer& operator=(const StandInPingServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Connections accepted so far.
    int connections() const { return connections_.load(); }

private:
    void serve();

    PingBehaviour behaviour_;
    std::string answer_;
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<int> connections_{0};
    std::thread thread_;
};

}  // namespace zr_testkit
