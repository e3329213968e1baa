// The player's session with the community's social server, as far as the skin service needs
// it: the server's base address (a setting), the signed-in session with its bearer token, and
// the end of a session the server no longer accepts.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zr_net::client {
class HttpClient;
}

namespace zr_social::service {

struct SocialSettings {
    // The social server's base address ("https://host/" or with a path); empty: no server, and
    // every social feature stays signed out.
    std::string base_url;
    // One request, from connecting until the answer is read.
    std::chrono::milliseconds request_timeout{std::chrono::seconds(20)};
};

// One signed-in session. Its id tells sessions apart: a new sign-in gets a new one.
struct SocialSession {
    std::uint64_t id = 0;
    std::shared_ptr<const zr_net::client::HttpClient> client;
    std::string base_url;
    std::string token;  // the bearer token: never logged
    std::chrono::milliseconds request_timeout{0};
    // The switches of the session's snapshot ("mcLink", "skins", ...); none until known.
    std::optional<std::vector<std::string>> features;
};

class SocialService {
public:
    SocialService(SocialSettings settings, std::shared_ptr<const zr_net::client::HttpClient> client);

    // The friends sign-in hands its session over here; answers the new session's id. Refused
    // (none) without a server address.
    std::optional<std::uint64_t> begin_session(std::string token, std::optional<std::vector<std::string>> features);
    // Ends the session with that id; a later session is left alone.
    void end_session(std::uint64_t id);
    std::optional<SocialSession> current() const;

private:
    SocialSettings settings_;
    std::shared_ptr<const zr_net::client::HttpClient> client_;
    mutable std::mutex mutex_;
    std::optional<SocialSession> session_;
    std::uint64_t last_id_ = 0;
};

}  // namespace zr_social::service
