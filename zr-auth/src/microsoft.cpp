#include "zr_auth/microsoft.hpp"

#include <nlohmann/json.hpp>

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
    auto request = zr_net::request::Request::post_form(client.config->endpoints.token, form)
                       .with_header("Accept", "application/json");
    auto sending = http::send_account_request(client.http, std::move(request), step,
                                              std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  client.config->request_timeout),
                                              client.config->request_retries, std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply)
        co_return std::unexpected(std::move(reply.error()));
    co_return read_token_answer(step, reply->status, reply->body);
}

}  // namespace zr_auth::microsoft
