#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include <cstring>

#include "text.hpp"
#include "zr_json/strict.hpp"
#include "zr_auth/http.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_auth/skin_png.hpp"
#include "zr_auth/skins.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_auth::skins {
namespace asio = boost::asio;
using zr_net::request::Method;
using zr_net::request::Request;

namespace {

constexpr const char* target = "zr_auth::skins";
constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t max_texture_bytes = 2'097'152;

std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

bool starts_as_png(const Bytes& bytes) { return bytes.size() >= 8 && std::memcmp(bytes.data(), png_signature, 8) == 0; }

Request change(Method method, const http::SignInClient& client, std::string_view path, const std::string& token) {
    Request request;
    request.method = method;
    request.url = client.config->endpoints.minecraft_services + std::string(path);
    return std::move(request).with_header("Authorization", "Bearer " + token).with_header("Accept", "application/json");
}

Request json_change(Method method, const http::SignInClient& client, std::string_view path, const std::string& token, std::string json) {
    auto request = change(method, client, path, token);
    request.body = std::move(json);
    request.content_type = "application/json";
    return request;
}

// A JSON object of text members, in the given order.
std::string json_object(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    zr_json::Writer writer;
    writer.begin_object();
    for (const auto& [name, value] : members) {
        writer.key(name);
        writer.string(value);
    }
    writer.end_object();
    return std::move(writer).text();
}

std::string_view variant_word(model::SkinVariant variant) { return model::to_string(variant); }

}  // namespace

std::expected<void, AuthError> check_skin_file(const Bytes& bytes) {
    if (bytes.size() > skin_png::max_file_bytes) return std::unexpected(AuthError::invalid_skin(SkinPngError::of(SkinPngErrorKind::TooLarge)));
    if (bytes.size() < 24 || !starts_as_png(bytes) || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::unexpected(AuthError::invalid_skin(SkinPngError::of(SkinPngErrorKind::NotPng)));
    const auto width = big_endian(bytes, 16), height = big_endian(bytes, 20);
    if (width != 64 || (height != 64 && height != 32))
        return std::unexpected(AuthError::invalid_skin(SkinPngError::bad_dimensions(width, height)));
    return {};
}

asio::awaitable<std::expected<MinecraftProfile, AuthError>> send_profile_change(Request request, const http::SignInClient& client,
                                                                               std::string token, Cancel cancel, AuthStep step) {
    auto sending = http::send_with_settings(client, std::move(request), step, cancel);
    auto reply = co_await std::move(sending);
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    if (reply->status < 200 || reply->status > 299) {
        ZR_WARN(target, "profile change rejected", {"step", std::string(to_string(step))}, {"status", reply->status});
        co_return std::unexpected(AuthError::minecraft_api(step, reply->status, http::body_text(reply->body)));
    }
    auto response = parse_profile_response(std::string_view(reinterpret_cast<const char*>(reply->body.data()), reply->body.size()));
    if (response) co_return read_profile(*response, step, client.config->endpoints.texture_host);
    // The change holds; only its answer was no profile.
    auto reading = microsoft::require_profile(client, std::move(token), std::move(cancel));
    auto profile = co_await std::move(reading);
    co_return profile;
}

asio::awaitable<std::expected<MinecraftProfile, AuthError>> upload_skin(const http::SignInClient& client, std::string token, Bytes png,
                                                                       model::SkinVariant variant, Cancel cancel) {
    if (auto checked = check_skin_file(png); !checked) co_return std::unexpected(std::move(checked.error()));
    const std::string boundary = "zr-" + microsoft::random_token(18);
    std::string body;
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"variant\"\r\n\r\n" + std::string(variant_word(variant)) + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"skin.png\"\r\nContent-Type: image/png\r\n\r\n";
    body.append(reinterpret_cast<const char*>(png.data()), png.size());
    body += "\r\n--" + boundary + "--\r\n";
    auto request = change(Method::Post, client, "/minecraft/profile/skins", token);
    request.body = std::move(body);
    request.content_type = "multipart/form-data; boundary=" + boundary;
    auto sending = send_profile_change(std::move(request), client, std::move(token), std::move(cancel), AuthStep::Skin);
    co_return co_await std::move(sending);
}

asio::awaitable<std::expected<MinecraftProfile, AuthError>> set_skin_url(const http::SignInClient& client, std::string token, std::string url,
                                                                        model::SkinVariant variant, Cancel cancel) {
    auto parsed = boost::urls::parse_uri(url);
    const auto scheme = parsed ? detail::lower_ascii(parsed->scheme()) : std::string();
    if (!parsed || (scheme != "https" && scheme != "http") || !parsed->has_authority() || parsed->host().empty())
        co_return std::unexpected(AuthError::invalid_skin(SkinPngError::of(SkinPngErrorKind::InvalidUrl)));
    auto request = json_change(Method::Post, client, "/minecraft/profile/skins", token,
                               json_object({{"variant", variant_word(variant)}, {"url", url}}));
    auto sending = send_profile_change(std::move(request), client, std::move(token), std::move(cancel), AuthStep::Skin);
    co_return co_await std::move(sending);
}

asio::awaitable<std::expected<MinecraftProfile, AuthError>> reset_skin(const http::SignInClient& client, std::string token, Cancel cancel) {
    auto request = change(Method::Delete, client, "/minecraft/profile/skins/active", token);
    auto sending = send_profile_change(std::move(request), client, std::move(token), std::move(cancel), AuthStep::Skin);
    co_return co_await std::move(sending);
}

asio::awaitable<std::expected<MinecraftProfile, AuthError>> show_cape(const http::SignInClient& client, std::string token,
                                                                     std::string cape_id, Cancel cancel) {
    auto request = json_change(Method::Put, client, "/minecraft/profile/capes/active", token, json_object({{"capeId", cape_id}}));
    auto sending = send_profile_change(std::move(request), client, std::move(token), std::move(cancel), AuthStep::Cape);
    co_return co_await std::move(sending);
}

asio::awaitable<std::expected<MinecraftProfile, AuthError>> hide_cape(const http::SignInClient& client, std::string token, Cancel cancel) {
    auto request = change(Method::Delete, client, "/minecraft/profile/capes/active", token);
    auto sending = send_profile_change(std::move(request), client, std::move(token), std::move(cancel), AuthStep::Cape);
    co_return co_await std::move(sending);
}

asio::awaitable<std::expected<Bytes, AuthError>> fetch_texture(const http::SignInClient& client, std::string url, Cancel cancel) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) co_return std::unexpected(error_with_detail(AuthStep::Texture, "invalid texture URL"));
    boost::urls::url address(*parsed);
    const auto scheme = detail::lower_ascii(address.scheme());
    if (scheme == "http") {
        auto host = boost::urls::parse_uri(client.config->endpoints.texture_host);
        if (host && address.host() == host->host()) address.set_scheme("https");
    } else if (scheme != "https") {
        co_return std::unexpected(error_with_detail(AuthStep::Texture, "texture URL must be http(s)"));
    }
    auto sending = http::send_with_settings(client, Request::get(std::string(address.buffer())), AuthStep::Texture, std::move(cancel));
    auto reply = co_await std::move(sending);
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    if (reply->status < 200 || reply->status > 299) co_return std::unexpected(AuthError::minecraft_api(AuthStep::Texture, reply->status, ""));
    if (reply->body.size() > max_texture_bytes) co_return std::unexpected(error_with_detail(AuthStep::Texture, "texture too large"));
    if (!starts_as_png(reply->body)) co_return std::unexpected(error_with_detail(AuthStep::Texture, "texture is not a PNG"));
    co_return std::move(reply->body);
}

asio::awaitable<std::expected<Bytes, AuthError>> read_skin_file(std::filesystem::path path) {
    std::expected<Bytes, SkinPngError> read = std::unexpected(SkinPngError::of(SkinPngErrorKind::NotPng));
    std::string failure;
    try {
        auto call = [path] { return skin_png::read_skin_png_file(path); };
        auto reading = zr_rt::spawn_blocking(std::move(call));
        read = co_await std::move(reading);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) co_return std::unexpected(error_with_detail(AuthStep::Skin, failure));
    if (!read) co_return std::unexpected(AuthError::invalid_skin(std::move(read.error())));
    if (auto checked = check_skin_file(*read); !checked) co_return std::unexpected(std::move(checked.error()));
    co_return std::move(*read);
}

}  // namespace zr_auth::skins
