// Another player's skin by player name through the public player services (no sign-in), and
// the two rules that recognise a texture-host address and take its texture id.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "zr_auth/model.hpp"
#include "zr_net/client.hpp"

namespace zr_rt {
class Clock;
}

namespace zr_auth::mojang_lookup {

// Whether `address` is an http(s) address on the texture host, on the scheme's default port,
// without user information.
bool is_texture_url(std::string_view address);
// The texture id (lower case) of "/texture/<id>" on the texture host, or none.
std::optional<std::string> texture_id_from_url(std::string_view address);
// 1 to 128 characters, each 0-9 or a-f (`any_case`: A-F too).
enum class HexCase { Lower, Any };
bool is_texture_id(std::string_view id, HexCase letters = HexCase::Lower);

struct FoundSkin {
    std::string name;        // the services' spelling of the name
    std::string id;          // 32 lower-case hex digits
    std::string texture_id;  // 32 to 64 lower-case hex digits
    std::string textures;    // the textures property's value as received (Base64)
    std::string signature;   // its signature as received
    std::vector<std::uint8_t> png;
    model::SkinVariant variant = model::SkinVariant::Classic;
};

struct NoAccount {
    bool operator==(const NoAccount&) const = default;
};
struct NoSkin {
    bool operator==(const NoSkin&) const = default;
};
struct Unreachable {
    bool operator==(const Unreachable&) const = default;
};
using LookupOutcome = std::variant<std::shared_ptr<const FoundSkin>, NoAccount, NoSkin, Unreachable>;

// "found", "noAccount", "noSkin", "unreachable"
std::string_view outcome_word(const LookupOutcome& outcome);

// The readers of the services' answers (unknown keys skipped, repeated keys refused).
struct NameAnswer {
    std::string id, name;
    bool operator==(const NameAnswer&) const = default;
};
std::optional<NameAnswer> read_name_answer(std::string_view body);

struct SkinReference {
    std::string texture_id;  // 32 to 64 lower-case hex digits
    std::string textures;    // the property's value as received
    std::string signature;
    model::SkinVariant variant = model::SkinVariant::Classic;
    bool operator==(const SkinReference&) const = default;
};
// The skin that a profile answer of player `id` (32 lower-case hex digits) names: NoSkin
// without a textures property or a SKIN, Unreachable for anything unusable.
std::variant<SkinReference, NoSkin, Unreachable> read_profile_answer(std::string_view body, std::string_view id);

class MojangLookup {
public:
    // Every address comes from `config.mojang`; `clock` ages the cache.
    MojangLookup(std::shared_ptr<const model::AuthConfig> config, zr_net::client::HttpClient client, const zr_rt::Clock& clock);

    const model::MojangEndpoints& endpoints() const { return config_->mojang; }
    const zr_net::client::HttpClient& client() const { return client_; }

    std::optional<LookupOutcome> cache_get(const std::string& key) const;
    void cache_put(const std::string& key, LookupOutcome outcome);
    std::size_t cache_size() const;

    static constexpr std::size_t cache_capacity = 64;
    static constexpr std::chrono::seconds cache_lifetime{600};

private:
    std::shared_ptr<const model::AuthConfig> config_;
    zr_net::client::HttpClient client_;
    const zr_rt::Clock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, std::pair<std::chrono::steady_clock::time_point, LookupOutcome>> cache_;
};

boost::asio::awaitable<LookupOutcome> lookup_profile(std::shared_ptr<MojangLookup> lookup, std::string name);
boost::asio::awaitable<std::optional<std::vector<std::uint8_t>>> fetch_texture_png(std::shared_ptr<MojangLookup> lookup,
                                                                                  std::string texture_id);

}  // namespace zr_auth::mojang_lookup
