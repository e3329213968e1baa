// The saved account and its parts, with their identifiers and times.
#pragma once

#include <array>
#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zr_auth.model.hpp"

namespace zr_auth::model {

// A 128-bit identifier, written in the 36-character lower-case hyphenated form.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // Accepts 32 hexadecimal digits, the hyphenated form, either inside braces, or the
    // "urn:uuid:" form; digits in either case.
    static std::expected<Uuid, std::string> parse(std::string_view text);
    std::string to_string() const;  // 8-4-4-4-12, lower case
    std::string simple() const;     // 32 digits, lower case

    auto operator<=>(const Uuid&) const = default;
};

// An instant with nanosecond resolution.
using Time = std::chrono::sys_time<std::chrono::nanoseconds>;

// Any RFC 3339 date-time with "Z" or a numeric offset.
std::expected<Time, std::string> parse_time(std::string_view text);
// RFC 3339 in UTC with "Z", a fraction only when there is one, without trailing zeros.
std::string format_time(Time time);

// AccountKind, SkinVariant and Cape travel to the page: they are declared, with their JSON
// forms, by the command schema.

std::string_view to_string(AccountKind kind);    // "microsoft", "offline"
std::string_view to_string(SkinVariant variant);  // "classic", "slim"
std::optional<AccountKind> account_kind_from(std::string_view text);
std::optional<SkinVariant> skin_variant_from(std::string_view text);

struct Skin {
    std::string url;
    SkinVariant variant = SkinVariant::Classic;
    std::optional<std::string> alias;
    bool operator==(const Skin&) const = default;
};

struct Account {
    Uuid id;
    AccountKind kind = AccountKind::Offline;
    std::string username;
    Uuid uuid;
    std::optional<Skin> skin;
    std::vector<Cape> capes;
    Time added_at{};
    std::optional<Time> last_used_at;
    bool needs_relogin = false;
    bool pinned = false;
    std::optional<std::string> avatar;
    bool operator==(const Account&) const = default;
};

// The addresses of every sign-in and profile service; each is a setting, so that tests point
// them at loopback stand-ins.
struct Endpoints {
    std::string authorize;
    std::string token;
    std::string device_code;
    std::string xbox_user_authenticate;
    std::string xsts_authorize;
    std::string minecraft_services;  // a base: each request adds its path
    std::string texture_host;        // a base
    bool operator==(const Endpoints&) const = default;
};

// The public player services asked for other players' skins by name: base addresses without
// a trailing slash.
struct MojangEndpoints {
    std::string services;  // the game's public profile API: first name look-up
    std::string api;       // the account API: second name look-up
    std::string session;   // the session service: profiles with their textures
    std::string textures;  // the texture host
    bool operator==(const MojangEndpoints&) const = default;
};

}  // namespace zr_auth::model

namespace zr_auth::microsoft {
// The services' public addresses.
model::Endpoints oauth_endpoints();
model::MojangEndpoints mojang_endpoints();
}  // namespace zr_auth::microsoft

namespace zr_auth::model {

// The sign-in settings, built once at start-up and shared read-only.
struct AuthConfig {
    std::string client_id = "9c1e7d35-b2a8-41d6-9e3f-5a07c6d18b92";
    std::string scope = "XboxLive.signin offline_access";
    Endpoints endpoints = microsoft::oauth_endpoints();
    MojangEndpoints mojang = microsoft::mojang_endpoints();
    std::chrono::seconds login_timeout{300};
    std::chrono::seconds refresh_margin{600};
    std::chrono::seconds request_timeout{30};  // one attempt of one request
    std::uint32_t request_retries = 2;         // extra attempts after connection failures
};

}  // namespace zr_auth::model
