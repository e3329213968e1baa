// The profile answer of the game's services and the record made of it.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/model.hpp"

namespace zr_rt {
class CancelSignal;
}

namespace zr_auth::http {
struct SignInClient;
}

namespace zr_net::request {
struct Request;
}

namespace zr_auth::skins {

struct SkinEntry {
    std::string id;
    std::string state;
    std::string url;
    std::optional<std::string> variant;
    std::optional<std::string> alias;
};

struct CapeEntry {
    std::string id;
    std::string state;
    std::string url;
    std::optional<std::string> alias;
};

struct ProfileResponse {
    std::string id;
    std::string name;
    std::vector<SkinEntry> skins;
    std::vector<CapeEntry> capes;
};

struct ProfileSkin {
    std::string id;
    std::string url;
    std::optional<std::string> alias;
    model::SkinVariant variant = model::SkinVariant::Classic;
    bool active = false;
    bool operator==(const ProfileSkin&) const = default;
};

struct MinecraftProfile {
    model::Uuid id;
    std::string name;
    std::vector<ProfileSkin> skins;
    std::vector<model::Cape> capes;
    bool operator==(const MinecraftProfile&) const = default;
};

// The answer's text: unknown keys skipped, a repeated key, a missing required key or a
// value of the wrong type refused.
std::expected<ProfileResponse, std::string> parse_profile_response(std::string_view text);

// Checks the id and name and makes the record; http addresses on `texture_host` (a base
// address such as "https://textures.example") become https.
std::expected<MinecraftProfile, AuthError> read_profile(const ProfileResponse& response, AuthStep step,
                                                        std::string_view texture_host);

// ---- Profile changes and textures ---------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;
using Cancel = std::shared_ptr<zr_rt::CancelSignal>;

// The header check a skin file passes before it is sent: at most 1 MiB, a PNG signature and
// IHDR, 64 wide and 64 or 32 high. Nothing else is decoded.
std::expected<void, AuthError> check_skin_file(const Bytes& bytes);

// Each change sends the Minecraft access token and answers with the profile as it now is.
boost::asio::awaitable<std::expected<MinecraftProfile, AuthError>> upload_skin(const http::SignInClient& client, std::string token,
                                                                               Bytes png, model::SkinVariant variant, Cancel cancel);
boost::asio::awaitable<std::expected<MinecraftProfile, AuthError>> set_skin_url(const http::SignInClient& client, std::string token,
                                                                                std::string url, model::SkinVariant variant,
                                                                                Cancel cancel);
boost::asio::awaitable<std::expected<MinecraftProfile, AuthError>> reset_skin(const http::SignInClient& client, std::string token,
                                                                              Cancel cancel);
boost::asio::awaitable<std::expected<MinecraftProfile, AuthError>> show_cape(const http::SignInClient& client, std::string token,
                                                                             std::string cape_id, Cancel cancel);
boost::asio::awaitable<std::expected<MinecraftProfile, AuthError>> hide_cape(const http::SignInClient& client, std::string token,
                                                                             Cancel cancel);
// Sends a built change; a refusal is MinecraftApi at `step`, an accepted change whose answer
// is no profile reads the profile afresh.
boost::asio::awaitable<std::expected<MinecraftProfile, AuthError>> send_profile_change(zr_net::request::Request request,
                                                                                       const http::SignInClient& client,
                                                                                       std::string token, Cancel cancel, AuthStep step);
// A skin or cape texture: https, or http only off the texture host; at most 2 MiB and a PNG.
boost::asio::awaitable<std::expected<Bytes, AuthError>> fetch_texture(const http::SignInClient& client, std::string url,
                                                                      Cancel cancel);
// A picked skin file, read on the blocking pool and checked like an upload.
boost::asio::awaitable<std::expected<Bytes, AuthError>> read_skin_file(std::filesystem::path path);

}  // namespace zr_auth::skins
