// The profile answer of the game's services and the record made of it.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_auth/error.hpp"
#include "zr_auth/model.hpp"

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

}  // namespace zr_auth::skins
