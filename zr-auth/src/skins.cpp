#include "zr_auth/skins.hpp"

#include <nlohmann/json.hpp>

#include "text.hpp"
#include "zr_json/strict.hpp"

namespace zr_auth::skins {
namespace {

using detail::equals_ignoring_ascii_case;
using zr_json::Json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const Json& object_of(const Json& value, const char* record) {
    if (!value.is_object())
        throw ReadError(zr_json::invalid_type(value, record));
    return value;
}

std::string text(const Json& object, const char* key, bool required) {
    auto found = object.find(key);
    if (found == object.end()) {
        if (required)
            throw ReadError(zr_json::missing_field(key));
        return {};
    }
    if (!found->is_string())
        throw ReadError(std::string("`") + key + "`: " + zr_json::invalid_type(*found, "a string"));
    return found->get<std::string>();
}

std::optional<std::string> optional_text(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw ReadError(std::string("`") + key + "`: " + zr_json::invalid_type(*found, "a string"));
    return found->get<std::string>();
}

template <class Read>
void each(const Json& object, const char* key, Read read) {
    auto found = object.find(key);
    if (found == object.end())
        return;
    if (!found->is_array())
        throw ReadError(std::string("`") + key + "`: " + zr_json::invalid_type(*found, "a sequence"));
    for (const auto& item : *found)
        read(item);
}

// The texture host serves the same files over https; only its exact http prefix changes.
std::string secure_texture_url(const std::string& url, std::string_view texture_host) {
    std::string_view host = texture_host;
    if (auto scheme = host.find("://"); scheme != std::string_view::npos)
        host.remove_prefix(scheme + 3);
    host = host.substr(0, host.find('/'));
    const std::string prefix = "http://" + std::string(host) + "/";
    if (!host.empty() && url.starts_with(prefix))
        return "https://" + url.substr(7);
    return url;
}

}  // namespace

std::expected<ProfileResponse, std::string> parse_profile_response(std::string_view body) {
    auto document = zr_json::parse_strict(body);
    if (!document)
        return std::unexpected(document.error().message);
    try {
        const Json& object = object_of(*document, "struct ProfileResponse");
        ProfileResponse response;
        response.id = text(object, "id", true);
        response.name = text(object, "name", true);
        each(object, "skins", [&](const Json& item) {
            const Json& entry = object_of(item, "struct SkinEntry");
            response.skins.push_back({text(entry, "id", false), text(entry, "state", false), text(entry, "url", true),
                                      optional_text(entry, "variant"), optional_text(entry, "alias")});
        });
        each(object, "capes", [&](const Json& item) {
            const Json& entry = object_of(item, "struct CapeEntry");
            response.capes.push_back({text(entry, "id", false), text(entry, "state", false), text(entry, "url", true),
                                      optional_text(entry, "alias")});
        });
        return response;
    } catch (const ReadError& failure) {
        return std::unexpected(std::string(failure.what()));
    }
}

std::expected<MinecraftProfile, AuthError> read_profile(const ProfileResponse& response, AuthStep step,
                                                        std::string_view texture_host) {
    auto id = model::Uuid::parse(response.id);
    if (!id)
        return std::unexpected(error_with_detail(step, "invalid profile id"));
    if (response.name.empty())
        return std::unexpected(error_with_detail(step, "empty profile name"));
    MinecraftProfile profile{*id, response.name, {}, {}};
    for (const auto& skin : response.skins)
        profile.skins.push_back({skin.id, secure_texture_url(skin.url, texture_host), skin.alias,
                                 skin.variant && equals_ignoring_ascii_case(*skin.variant, "slim")
                                     ? model::SkinVariant::Slim
                                     : model::SkinVariant::Classic,
                                 equals_ignoring_ascii_case(skin.state, "active")});
    for (const auto& cape : response.capes)
        profile.capes.push_back({cape.id, cape.alias.value_or(cape.id), secure_texture_url(cape.url, texture_host),
                                 equals_ignoring_ascii_case(cape.state, "active")});
    return profile;
}

}  // namespace zr_auth::skins
