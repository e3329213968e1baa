#include "zr_auth/microsoft.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <climits>

#include "text.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"

namespace zr_auth::microsoft {
namespace {

constexpr const char* target = "zr_auth::microsoft";
constexpr std::string_view identity_base = "https://login.microsoftonline.com/consumers/oauth2/v2.0";

std::string_view text_of(std::span<const std::uint8_t> body) {
    return {reinterpret_cast<const char*>(body.data()), body.size()};
}

// An optional member that must be text when present; null counts as absent.
std::optional<std::string> optional_text(const zr_json::Json& object, const char* name) {
    auto found = object.find(name);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw std::runtime_error(std::string("`") + name + "`: " + zr_json::invalid_type(*found, "a string"));
    return found->get<std::string>();
}

// The refusal's description: error codes, trace and correlation ids, the description's
// first line; all that is readable of a body that is not the error shape is nothing.
std::string refusal_detail(const zr_json::Json& document) {
    std::string detail;
    if (!document.is_object())
        return detail;
    if (auto codes = document.find("error_codes"); codes != document.end() && codes->is_array()) {
        std::string list;
        for (const auto& code : *codes) {
            if (!code.is_number_integer())
                return {};
            list += (list.empty() ? "" : ", ") + std::to_string(code.get<std::int64_t>());
        }
        detail += "codes=[" + list + "] ";
    }
    try {
        if (auto trace = optional_text(document, "trace_id"))
            detail += "trace_id=" + *trace + " ";
        if (auto correlation = optional_text(document, "correlation_id"))
            detail += "correlation_id=" + *correlation + " ";
        if (auto description = optional_text(document, "error_description")) {
            std::string line = description->substr(0, description->find('\n'));
            if (line.ends_with('\r'))
                line.pop_back();
            detail += line;
        }
    } catch (const std::exception&) {
        return {};
    }
    return detail;
}

// Sends through the account request sender with the settings' time limit and retries.
boost::asio::awaitable<std::expected<http::AccountReply, AuthError>> send(const http::SignInClient& client,
                                                                         zr_net::request::Request request,
                                                                         AuthStep step,
                                                                         std::shared_ptr<zr_rt::CancelSignal> cancel) {
    auto sending = http::send_with_settings(client, std::move(request).with_header("Accept", "application/json"), step, std::move(cancel));
    auto reply = co_await std::move(sending);
    co_return reply;
}

AuthError invalid_json(AuthStep step, std::uint16_t status, std::string_view why) {
    return error_with_detail(step, "invalid JSON (HTTP " + std::to_string(status) + "): " + std::string(why));
}

bool success(std::uint16_t status) { return status >= 200 && status <= 299; }

std::string json_text(std::string_view text) {
    std::string out;
    zr_json::append_quoted(out, text);
    return out;
}

std::optional<std::vector<std::uint8_t>> decode_base64url(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        const int value = detail::base64_digit(c, '-', '_');
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    // A lone sixth-bit character, or leftover bits that are not zero, is no canonical text.
    if (bits >= 6 || (buffer & ((1u << bits) - 1)) != 0)
        return std::nullopt;
    return out;
}

// The host the Xbox Live ticket names and the two relying parties, fixed by the services.
constexpr std::string_view xbox_site_name = "user.auth.xboxlive.com";
constexpr std::string_view xbox_relying_party = "http://auth.xboxlive.com";
constexpr std::string_view minecraft_relying_party = "rp://api.minecraftservices.com/";

}  // namespace

model::Endpoints oauth_endpoints() {
    model::Endpoints endpoints;
    endpoints.authorize = std::string(identity_base) + "/authorize";
    endpoints.token = std::string(identity_base) + "/token";
    endpoints.device_code = std::string(identity_base) + "/devicecode";
    endpoints.xbox_user_authenticate = "https://user.auth.xboxlive.com/user/authenticate";
    endpoints.xsts_authorize = "https://xsts.auth.xboxlive.com/xsts/authorize";
    endpoints.minecraft_services = "https://api.minecraftservices.com";
    endpoints.texture_host = "https://textures.minecraft.net";
    return endpoints;
}

model::MojangEndpoints mojang_endpoints() {
    return {"https://api.minecraftservices.com", "https://api.mojang.com", "https://sessionserver.mojang.com",
            "https://textures.minecraft.net"};
}

Form authorization_code_form(const model::AuthConfig& config, std::string code, std::string redirect_uri,
                             std::string code_verifier) {
    return {{"client_id", config.client_id},
            {"grant_type", "authorization_code"},
            {"code", std::move(code)},
            {"redirect_uri", std::move(redirect_uri)},
            {"code_verifier", std::move(code_verifier)},
            {"scope", config.scope}};
}

Form refresh_token_form(const model::AuthConfig& config, std::string refresh_token) {
    return {{"client_id", config.client_id},
            {"grant_type", "refresh_token"},
            {"refresh_token", std::move(refresh_token)},
            {"scope", config.scope}};
}

std::expected<TokenResponse, AuthError> read_token_answer(AuthStep step, std::uint16_t status,
                                                          std::span<const std::uint8_t> body) {
    auto document = zr_json::parse_strict(text_of(body));
    if (status >= 200 && status <= 299) {
        auto invalid = [&](const std::string& why) {
            return error_with_detail(step, "invalid JSON (HTTP " + std::to_string(status) + "): " + why);
        };
        if (!document)
            return std::unexpected(invalid(document.error().message));
        if (!document->is_object())
            return std::unexpected(invalid(zr_json::invalid_type(*document, "a token answer")));
        TokenResponse token;
        try {
            auto access = optional_text(*document, "access_token");
            if (!access)
                return std::unexpected(invalid(zr_json::missing_field("access_token")));
            token.access_token = std::move(*access);
            token.refresh_token = optional_text(*document, "refresh_token");
        } catch (const std::exception& failure) {
            return std::unexpected(invalid(failure.what()));
        }
        if (token.access_token.empty())
            return std::unexpected(error_with_detail(step, "empty Microsoft access token"));
        if (token.refresh_token && token.refresh_token->empty())
            token.refresh_token.reset();
        return token;
    }

    std::optional<std::string> word;
    std::string detail;
    if (document && document->is_object()) {
        try {
            word = optional_text(*document, "error");
        } catch (const std::exception&) {
            word.reset();
        }
        detail = refusal_detail(*document);
    }
    if (tidy_error_text(detail).empty())
        detail = text_of(body);  // the tidier replaces broken UTF-8
    ZR_WARN(target, "Microsoft token request rejected", {"step", to_string(step)}, {"status", status},
            {"error", word.value_or("")});
    return std::unexpected(AuthError::microsoft_token(step, status, std::move(word), detail));
}

boost::asio::awaitable<std::expected<TokenResponse, AuthError>> request_token(
    const http::SignInClient& client, Form form, AuthStep step, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    auto sending = send(client, zr_net::request::Request::post_form(client.config->endpoints.token, form), step,
                        std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    co_return read_token_answer(step, reply->status, reply->body);
}

std::expected<XboxToken, AuthError> read_xbox_answer(AuthStep step, std::uint16_t status,
                                                     std::span<const std::uint8_t> body) {
    auto document = zr_json::parse_strict(text_of(body));
    if (!document)
        return std::unexpected(invalid_json(step, status, document.error().message));
    XboxToken token;
    try {
        if (!document->is_object())
            throw std::runtime_error(zr_json::invalid_type(*document, "an Xbox answer"));
        auto found = optional_text(*document, "Token");
        if (!found)
            throw std::runtime_error(zr_json::missing_field("Token"));
        token.token = std::move(*found);
        auto claims = document->find("DisplayClaims");
        if (claims == document->end())
            throw std::runtime_error(zr_json::missing_field("DisplayClaims"));
        if (!claims->is_object())
            throw std::runtime_error("`DisplayClaims`: " + zr_json::invalid_type(*claims, "an object"));
        auto users = claims->find("xui");
        if (users != claims->end() && !users->is_array())
            throw std::runtime_error("`xui`: " + zr_json::invalid_type(*users, "an array"));
        if (users != claims->end() && !users->empty()) {
            for (const auto& user : *users)
                if (!user.is_object())
                    throw std::runtime_error("`xui`: " + zr_json::invalid_type(user, "an object"));
            token.user_hash = optional_text(users->front(), "uhs").value_or("");
            token.xid = optional_text(users->front(), "xid");
            for (const auto& user : *users) {  // later elements are ignored but must still be the right shape
                optional_text(user, "uhs");
                optional_text(user, "xid");
            }
        }
    } catch (const std::exception& failure) {
        return std::unexpected(invalid_json(step, status, failure.what()));
    }
    if (token.token.empty() || token.user_hash.empty())
        return std::unexpected(error_with_detail(step, "Token or uhs missing"));
    if (token.xid && token.xid->empty())
        token.xid.reset();
    return token;
}

std::optional<std::uint64_t> read_xerr(std::span<const std::uint8_t> body) {
    auto document = zr_json::parse_strict(text_of(body));
    if (!document || !document->is_object())
        return std::nullopt;
    auto found = document->find("XErr");
    if (found == document->end())
        return std::nullopt;
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    if (!found->is_string())
        return std::nullopt;
    std::string_view text = found->get_ref<const std::string&>();
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::expected<MinecraftToken, AuthError> read_login_answer(std::uint16_t status, std::span<const std::uint8_t> body,
                                                           model::Time now) {
    constexpr auto step = AuthStep::MinecraftLogin;
    auto document = zr_json::parse_strict(text_of(body));
    if (!document)
        return std::unexpected(invalid_json(step, status, document.error().message));
    MinecraftToken token;
    std::int64_t lifetime = 86'400;
    try {
        if (!document->is_object())
            throw std::runtime_error(zr_json::invalid_type(*document, "a login answer"));
        auto access = optional_text(*document, "access_token");
        if (!access)
            throw std::runtime_error(zr_json::missing_field("access_token"));
        token.access_token = std::move(*access);
        if (auto expires = document->find("expires_in"); expires != document->end() && !expires->is_null()) {
            if (expires->is_number_unsigned()) {
                const auto seconds = expires->get<std::uint64_t>();
                if (seconds > 0)
                    lifetime = static_cast<std::int64_t>(std::min<std::uint64_t>(seconds, INT64_MAX));
            } else if (!expires->is_number_integer() || expires->get<std::int64_t>() < 0) {
                throw std::runtime_error("`expires_in`: " + zr_json::invalid_type(*expires, "an unsigned integer"));
            }
        }
    } catch (const std::exception& failure) {
        return std::unexpected(invalid_json(step, status, failure.what()));
    }
    if (token.access_token.empty())
        return std::unexpected(error_with_detail(step, "empty Minecraft access token"));
    // The expiry saturates at the latest instant the time type holds.
    const auto room = std::chrono::duration_cast<std::chrono::seconds>(model::Time::max() - now).count();
    token.expires_at = lifetime >= room ? model::Time::max() : now + std::chrono::seconds(lifetime);
    return token;
}

boost::asio::awaitable<std::expected<XboxToken, AuthError>> authenticate_xbox_user(
    const http::SignInClient& client, std::string microsoft_access_token, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    const std::string body = "{\"Properties\":{\"AuthMethod\":\"RPS\",\"RpsTicket\":" +
                             json_text("d=" + microsoft_access_token) + ",\"SiteName\":" + json_text(xbox_site_name) +
                             "},\"RelyingParty\":" + json_text(xbox_relying_party) + ",\"TokenType\":\"JWT\"}";
    auto sending = send(client, zr_net::request::Request::post_json(client.config->endpoints.xbox_user_authenticate, body),
                        AuthStep::XboxLive, std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    if (!success(reply->status))
        co_return std::unexpected(AuthError::xbox_live(reply->status, text_of(reply->body)));
    co_return read_xbox_answer(AuthStep::XboxLive, reply->status, reply->body);
}

boost::asio::awaitable<std::expected<XboxToken, AuthError>> authorize_xsts(
    const http::SignInClient& client, std::string xbox_user_token, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    const std::string body = "{\"Properties\":{\"SandboxId\":\"RETAIL\",\"UserTokens\":[" + json_text(xbox_user_token) +
                             "]},\"RelyingParty\":" + json_text(minecraft_relying_party) + ",\"TokenType\":\"JWT\"}";
    auto sending = send(client, zr_net::request::Request::post_json(client.config->endpoints.xsts_authorize, body),
                        AuthStep::Xsts, std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    if (!success(reply->status)) {
        const auto xerr = read_xerr(reply->body);
        ZR_WARN(target, "XSTS authorization rejected", {"status", reply->status},
                {"xerr", xerr ? std::to_string(*xerr) : std::string()});
        co_return std::unexpected(AuthError::xsts(reply->status, xerr, text_of(reply->body)));
    }
    co_return read_xbox_answer(AuthStep::Xsts, reply->status, reply->body);
}

boost::asio::awaitable<std::expected<MinecraftToken, AuthError>> login_with_xbox(
    const http::SignInClient& client, XboxToken xsts, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    const std::string body = "{\"identityToken\":" + json_text("XBL3.0 x=" + xsts.user_hash + ";" + xsts.token) + "}";
    auto sending = send(client,
                        zr_net::request::Request::post_json(
                            client.config->endpoints.minecraft_services + "/authentication/login_with_xbox", body),
                        AuthStep::MinecraftLogin, std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    if (!success(reply->status)) {
        const std::string lowered = detail::lower_ascii(text_of(reply->body));
        const bool app_registration = lowered.find("app registration") != std::string::npos ||
                                      lowered.find("appreginfo") != std::string::npos;
        ZR_WARN(target, "Minecraft login rejected", {"status", reply->status}, {"app_registration", app_registration});
        co_return std::unexpected(AuthError::minecraft_login(reply->status, app_registration, text_of(reply->body)));
    }
    co_return read_login_answer(reply->status, reply->body, std::chrono::time_point_cast<std::chrono::nanoseconds>(
                                                                std::chrono::system_clock::now()));
}

boost::asio::awaitable<std::expected<std::optional<skins::MinecraftProfile>, AuthError>> fetch_profile(
    const http::SignInClient& client, std::string minecraft_access_token, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    using Result = std::expected<std::optional<skins::MinecraftProfile>, AuthError>;
    constexpr auto step = AuthStep::Profile;
    auto request = zr_net::request::Request::get(client.config->endpoints.minecraft_services + "/minecraft/profile")
                       .with_header("Authorization", "Bearer " + minecraft_access_token);
    auto sending = send(client, std::move(request), step, std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    if (reply->status == 404)
        co_return Result{std::nullopt};
    if (!success(reply->status))
        co_return std::unexpected(AuthError::minecraft_api(step, reply->status, text_of(reply->body)));
    auto response = skins::parse_profile_response(text_of(reply->body));
    if (!response)
        co_return std::unexpected(invalid_json(step, reply->status, response.error()));
    auto profile = skins::read_profile(*response, step, client.config->endpoints.texture_host);
    if (!profile)
        co_return std::unexpected(std::move(profile.error()));
    co_return Result{std::move(*profile)};
}

boost::asio::awaitable<std::expected<skins::MinecraftProfile, AuthError>> require_profile(
    const http::SignInClient& client, std::string minecraft_access_token, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    auto fetching = fetch_profile(client, std::move(minecraft_access_token), std::move(cancel));
    auto profile = co_await std::move(fetching);
    if (!profile)
        co_return std::unexpected(std::move(profile.error()));
    if (!*profile)
        co_return std::unexpected(AuthError::no_profile());
    co_return std::move(**profile);
}

std::optional<std::string> xuid_from_token(std::string_view access_token) {
    const auto first = access_token.find('.');
    if (first == std::string_view::npos)
        return std::nullopt;
    std::string_view payload = access_token.substr(first + 1);
    payload = payload.substr(0, payload.find('.'));
    while (payload.ends_with('='))
        payload.remove_suffix(1);
    auto decoded = decode_base64url(payload);
    if (!decoded)
        return std::nullopt;
    auto document = zr_json::parse_strict(std::string_view(reinterpret_cast<const char*>(decoded->data()), decoded->size()));
    if (!document || !document->is_object())
        return std::nullopt;
    auto found = document->find("xuid");
    if (found == document->end())
        return std::nullopt;
    if (found->is_string() && !found->get_ref<const std::string&>().empty())
        return found->get<std::string>();
    if (found->is_number_unsigned())
        return std::to_string(found->get<std::uint64_t>());
    if (found->is_number_integer())
        return std::to_string(found->get<std::int64_t>());
    return std::nullopt;
}

}  // namespace zr_auth::microsoft
