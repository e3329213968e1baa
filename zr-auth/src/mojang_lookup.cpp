#include "zr_auth/mojang_lookup.hpp"
#include "zr_auth/texture_url.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>

#include "text.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_net/request.hpp"
#include "zr_rt/clock.hpp"

namespace zr_auth::mojang_lookup {
namespace asio = boost::asio;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr const char* target = "zr_auth::mojang_lookup";
constexpr std::uint64_t json_limit = 65'536;
constexpr std::uint64_t png_limit = 2'097'152;
constexpr std::uint8_t png_signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool is_hex(char c, HexCase letters) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (letters == HexCase::Any && c >= 'A' && c <= 'F');
}

// The texture host's name is fixed: the address rule must not move with a setting that a
// damaged configuration could point at another host.
const std::string& texture_host_name() {
    static const std::string name = [] {
        const auto base = microsoft::mojang_endpoints().textures;  // the view below points into it
        auto parsed = boost::urls::parse_uri(base);
        return parsed ? std::string(parsed->encoded_host()) : std::string();
    }();
    return name;
}

// Standard alphabet, padding required, unused bits zero.
std::optional<Bytes> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            int value = detail::base64_digit(c, '+', '/');
            if (c == '=') {
                if (at + 4 != text.size() || i < 2) return std::nullopt;
                ++padding;
                value = 0;
            } else if (value < 0 || padding > 0) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        if ((padding == 1 && (group & 0xff) != 0) || (padding == 2 && (group & 0xffff) != 0)) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

std::string_view text_of(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

// Strict parsing (a repeated key anywhere refuses the answer); members read by hand.
std::optional<zr_json::Json> parse_object(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document || !document->is_object()) return std::nullopt;
    return std::move(*document);
}

const std::string* string_member(const zr_json::Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return &found->get_ref<const std::string&>();
}

bool has_member(const zr_json::Json& object, const char* key) { return object.find(key) != object.end(); }

asio::awaitable<std::optional<zr_net::request::Reply>> send_lookup_get(const MojangLookup& lookup, std::string url,
                                                                       std::uint64_t limit) {
    auto request = zr_net::request::Request::get(std::move(url)).with_header("Accept", "application/json");
    request.timeout = std::chrono::seconds(10);
    request.body_limit = limit;
    auto fetching = zr_net::request::fetch(lookup.client(), request);
    auto reply = co_await std::move(fetching);
    if (!reply) {
        ZR_DEBUG(target, "Mojang did not answer", {"error", reply.error().text});
        co_return std::nullopt;
    }
    co_return std::move(*reply);
}

bool not_found_status(std::uint16_t status) { return status == 204 || status == 400 || status == 404; }

enum class NameLookup { Found, NotFound, Failed };

asio::awaitable<std::pair<NameLookup, NameAnswer>> fetch_name_answer(const MojangLookup& lookup, std::string url) {
    auto sending = send_lookup_get(lookup, std::move(url), json_limit);
    auto reply = co_await std::move(sending);
    if (!reply) co_return std::pair{NameLookup::Failed, NameAnswer{}};
    if (not_found_status(reply->status)) co_return std::pair{NameLookup::NotFound, NameAnswer{}};
    if (reply->status != 200) {
        ZR_DEBUG(target, "Mojang refused a lookup", {"status", std::to_string(reply->status)});
        co_return std::pair{NameLookup::Failed, NameAnswer{}};
    }
    auto answer = read_name_answer(text_of(reply->body));
    if (!answer) co_return std::pair{NameLookup::Failed, NameAnswer{}};
    co_return std::pair{NameLookup::Found, std::move(*answer)};
}

bool valid_player_name(std::string_view name) {
    if (name.size() < 3 || name.size() > 16) return false;
    return std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

asio::awaitable<LookupOutcome> find_profile(std::shared_ptr<MojangLookup> lookup, std::string name) {
    const auto& endpoints = lookup->endpoints();
    auto first = fetch_name_answer(*lookup, endpoints.services + "/minecraft/profile/lookup/name/" + name);
    auto answer = co_await std::move(first);
    if (answer.first == NameLookup::NotFound) co_return NoAccount{};
    if (answer.first == NameLookup::Failed) {
        auto second = fetch_name_answer(*lookup, endpoints.api + "/users/profiles/minecraft/" + name);
        answer = co_await std::move(second);
        if (answer.first == NameLookup::NotFound) co_return NoAccount{};
        if (answer.first == NameLookup::Failed) co_return Unreachable{};
    }
    const std::string id = detail::lower_ascii(answer.second.id);
    if (id.size() != 32 || !std::ranges::all_of(id, [](char c) { return is_hex(c, HexCase::Lower); })) co_return Unreachable{};

    auto reading = send_lookup_get(*lookup, endpoints.session + "/session/minecraft/profile/" + id + "?unsigned=false", json_limit);
    auto reply = co_await std::move(reading);
    if (!reply) co_return Unreachable{};
    if (not_found_status(reply->status)) co_return NoAccount{};
    if (reply->status != 200) {
        ZR_DEBUG(target, "Mojang refused a lookup", {"status", std::to_string(reply->status)});
        co_return Unreachable{};
    }
    auto read = read_profile_answer(text_of(reply->body), id);
    if (read.index() == 1) co_return NoSkin{};
    if (read.index() == 2) co_return Unreachable{};
    auto& skin = std::get<0>(read);
    auto downloading = fetch_texture_png(lookup, skin.texture_id);
    auto png = co_await std::move(downloading);
    if (!png) co_return Unreachable{};
    auto found = std::make_shared<const FoundSkin>(FoundSkin{answer.second.name, id, std::move(skin.texture_id), std::move(skin.textures),
                                                             std::move(skin.signature), std::move(*png), skin.variant});
    co_return found;
}

}  // namespace

std::optional<NameAnswer> read_name_answer(std::string_view body) {
    auto object = parse_object(body);
    if (!object) return std::nullopt;
    auto id = string_member(*object, "id");
    auto name = string_member(*object, "name");
    if (!id || !name) return std::nullopt;
    return NameAnswer{*id, *name};
}

std::variant<SkinReference, NoSkin, Unreachable> read_profile_answer(std::string_view body, std::string_view id) {
    auto profile = parse_object(body);
    if (!profile) return Unreachable{};
    auto profile_id = string_member(*profile, "id");
    if (!profile_id || !detail::equals_ignoring_ascii_case(*profile_id, id)) return Unreachable{};

    const zr_json::Json* textures_property = nullptr;
    if (has_member(*profile, "properties")) {
        const auto& properties = (*profile)["properties"];
        if (!properties.is_array()) return Unreachable{};
        for (const auto& property : properties) {
            if (!property.is_object()) return Unreachable{};
            auto property_name = string_member(property, "name");
            if (!property_name || !string_member(property, "value")) return Unreachable{};
            if (has_member(property, "signature") && !property["signature"].is_string()) return Unreachable{};
            if (!textures_property && *property_name == "textures") textures_property = &property;
        }
    }
    if (!textures_property) return NoSkin{};
    auto signature = string_member(*textures_property, "signature");
    if (!signature || signature->empty()) return Unreachable{};
    const std::string value = *string_member(*textures_property, "value");

    auto decoded = decode_base64(value);
    if (!decoded) return Unreachable{};
    auto textures_value = parse_object(text_of(*decoded));
    if (!textures_value) return Unreachable{};
    if (has_member(*textures_value, "profileId")) {
        auto claimed = string_member(*textures_value, "profileId");
        if (!claimed || !detail::equals_ignoring_ascii_case(*claimed, id)) return Unreachable{};
    }
    const zr_json::Json* skin = nullptr;
    if (has_member(*textures_value, "textures")) {
        const auto& textures = (*textures_value)["textures"];
        if (!textures.is_object()) return Unreachable{};
        if (has_member(textures, "SKIN")) skin = &textures["SKIN"];
    }
    if (!skin) return NoSkin{};
    if (!skin->is_object()) return Unreachable{};
    auto url = string_member(*skin, "url");
    if (!url) return Unreachable{};
    auto variant = model::SkinVariant::Classic;
    if (has_member(*skin, "metadata")) {
        const auto& metadata = (*skin)["metadata"];
        if (!metadata.is_object()) return Unreachable{};
        if (has_member(metadata, "model")) {
            auto model_word = string_member(metadata, "model");
            if (!model_word) return Unreachable{};
            if (*model_word == "slim") variant = model::SkinVariant::Slim;
        }
    }
    auto texture_id = texture_id_from_url(*url);
    if (!texture_id || texture_id->size() < 32 || texture_id->size() > 64) return Unreachable{};
    return SkinReference{std::move(*texture_id), value, *signature, variant};
}

bool is_texture_id(std::string_view id, HexCase letters) {
    return !id.empty() && id.size() <= 128 && std::ranges::all_of(id, [letters](char c) { return is_hex(c, letters); });
}

bool is_texture_url(std::string_view address) {
    return skins::is_texture_url(address, "https://" + std::string(texture_host_name()));
}

std::optional<std::string> texture_id_from_url(std::string_view address) {
    if (!is_texture_url(address)) return std::nullopt;
    return skins::texture_id_from_url(address);
}

std::string_view outcome_word(const LookupOutcome& outcome) {
    switch (outcome.index()) {
    case 0: return "found";
    case 1: return "noAccount";
    case 2: return "noSkin";
    default: return "unreachable";
    }
}

MojangLookup::MojangLookup(std::shared_ptr<const model::AuthConfig> config, zr_net::client::HttpClient client,
                           const zr_rt::Clock& clock)
    : config_(std::move(config)), client_(std::move(client)), clock_(clock) {}

std::optional<LookupOutcome> MojangLookup::cache_get(const std::string& key) const {
    const auto now = clock_.steady_now();
    std::lock_guard lock(mutex_);
    auto found = cache_.find(key);
    if (found == cache_.end()) return std::nullopt;
    const auto stored = found->second.first;
    if (stored > now || std::chrono::duration_cast<std::chrono::seconds>(now - stored) < cache_lifetime) return found->second.second;
    return std::nullopt;
}

void MojangLookup::cache_put(const std::string& key, LookupOutcome outcome) {
    const auto now = clock_.steady_now();
    std::lock_guard lock(mutex_);
    std::erase_if(cache_, [&](const auto& entry) {
        const auto stored = entry.second.first;
        return stored <= now && std::chrono::duration_cast<std::chrono::seconds>(now - stored) >= cache_lifetime;
    });
    if (cache_.size() >= cache_capacity && !cache_.contains(key)) {
        auto oldest = std::ranges::min_element(cache_, {}, [](const auto& entry) { return entry.second.first; });
        cache_.erase(oldest);
    }
    cache_.insert_or_assign(key, std::pair{now, std::move(outcome)});
}

std::size_t MojangLookup::cache_size() const {
    std::lock_guard lock(mutex_);
    return cache_.size();
}

asio::awaitable<LookupOutcome> lookup_profile(std::shared_ptr<MojangLookup> lookup, std::string name) {
    if (!valid_player_name(name)) co_return NoAccount{};
    const std::string key = detail::lower_ascii(name);
    if (auto cached = lookup->cache_get(key)) co_return std::move(*cached);
    auto finding = find_profile(lookup, name);
    LookupOutcome outcome = co_await std::move(finding);
    lookup->cache_put(key, outcome);
    co_return outcome;
}

asio::awaitable<std::optional<Bytes>> fetch_texture_png(std::shared_ptr<MojangLookup> lookup, std::string texture_id) {
    if (!is_texture_id(texture_id, HexCase::Any)) co_return std::nullopt;
    auto sending = send_lookup_get(*lookup, lookup->endpoints().textures + "/texture/" + texture_id, png_limit);
    auto reply = co_await std::move(sending);
    if (!reply || reply->status != 200) co_return std::nullopt;
    if (reply->body.size() < 8 || !std::equal(std::begin(png_signature), std::end(png_signature), reply->body.begin()))
        co_return std::nullopt;
    co_return std::move(reply->body);
}

}  // namespace zr_auth::mojang_lookup
