#include <gtest/gtest.h>

#include "zr_auth/mojang_lookup.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace {

using namespace zr_auth;
using namespace zr_auth::mojang_lookup;
using zr_testkit::Response;

const std::string player_id = "069a79f444e94726a5befca90e38aaf5";
const std::string texture = "1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f809";
const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-picture";

std::string base64(std::string_view bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= std::uint8_t(bytes[i + 2]);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    return out;
}

std::string profile_answer(std::string textures_json, std::string signature = R"(,"signature":"c2ln")") {
    return R"({"id":")" + player_id + R"(","name":"Notch","properties":[{"name":"other","value":"x"},)"
           R"({"name":"textures","value":")" + base64(textures_json) + "\"" + signature + "}]}";
}

std::string skin_textures(std::string url, std::string metadata = "") {
    return R"({"timestamp":1,"profileId":")" + player_id + R"(","textures":{"SKIN":{"url":")" + url + "\"" + metadata +
           R"(},"CAPE":{"url":"http://textures.minecraft.net/texture/ff"}}})";
}

struct Fixture {
    zr_testkit::StandInServer services, api, session, textures;
    zr_testkit::ManualClock clock;
    zr_testkit::TestRuntime rt;
    std::shared_ptr<MojangLookup> lookup;

    Fixture() {
        auto config = std::make_shared<model::AuthConfig>();
        config->mojang = {services.origin(), api.origin(), session.origin(), textures.origin()};
        zr_net::client::ClientConfig settings;
        settings.user_agent = "ZorvantaLauncher/0.0.0-test";
        lookup = std::make_shared<MojangLookup>(config, zr_net::client::HttpClient::create(settings, {}).value(), clock);
        services.route("GET", "/minecraft/profile/lookup/name/NoTcH",
                       Response::json(R"({"id":")" + player_id + R"(","name":"Notch"})"));
        session.route("GET", "/session/minecraft/profile/" + player_id,
                      Response::json(profile_answer(skin_textures("http://textures.minecraft.net/texture/" + texture,
                                                                   R"(,"metadata":{"model":"slim"})"))));
        textures.route("GET", "/texture/" + texture, Response::file(png));
    }
    LookupOutcome look(std::string name) { return rt.run(lookup_profile(lookup, std::move(name))); }
    std::size_t requests() const {
        return services.requests().size() + api.requests().size() + session.requests().size() + textures.requests().size();
    }
};

TEST(MojangLookup, FindsTheSkinThroughEveryServiceAndCachesIt) {
    Fixture f;
    auto outcome = f.look("NoTcH");
    ASSERT_EQ(outcome_word(outcome), "found");
    const auto& found = *std::get<0>(outcome);
    EXPECT_EQ(found.name, "Notch");
    EXPECT_EQ(found.id, player_id);
    EXPECT_EQ(found.texture_id, texture);
    EXPECT_EQ(found.signature, "c2ln");
    EXPECT_EQ(std::string(found.png.begin(), found.png.end()), png);
    EXPECT_EQ(found.variant, model::SkinVariant::Slim);
    ASSERT_EQ(f.session.requests().size(), 1u);
    EXPECT_EQ(f.session.requests()[0].target, "/session/minecraft/profile/" + player_id + "?unsigned=false");
    EXPECT_EQ(f.textures.requests()[0].header("Accept"), "application/json");
    EXPECT_TRUE(f.api.requests().empty());

    const auto before = f.requests();
    auto again = f.look("notch");  // the same cache entry, whatever the case
    EXPECT_EQ(std::get<0>(again), std::get<0>(outcome));
    EXPECT_EQ(f.requests(), before);
    f.clock.advance(std::chrono::seconds(600));
    f.services.route("GET", "/minecraft/profile/lookup/name/notch", Response::status_only(404));
    EXPECT_EQ(outcome_word(f.look("notch")), "noAccount");
}

TEST(MojangLookup, NameLookupFallsBackOnlyAfterAFailure) {
    struct Case {
        std::string name;
        unsigned first;
        std::optional<unsigned> second;  // none: the second must not be asked
        std::string outcome;
    };
    const Case cases[] = {
        {"first 404", 404, std::nullopt, "noAccount"},
        {"503 then 404", 503, 404, "noAccount"},
        {"503 twice", 503, 503, "unreachable"},
        {"503 then found", 503, 200, "found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.services.route("GET", "/minecraft/profile/lookup/name/Notch", Response::status_only(c.first));
        f.api.route("GET", "/users/profiles/minecraft/Notch",
                    c.second == 200u ? Response::json(R"({"id":")" + player_id + R"(","name":"Notch"})")
                                     : Response::status_only(c.second.value_or(500)));
        EXPECT_EQ(outcome_word(f.look("Notch")), c.outcome);
        EXPECT_EQ(f.api.requests().size(), c.second ? 1u : 0u);
    }
}

TEST(MojangLookup, BadNamesAskNothingAndAreNotCached) {
    Fixture f;
    for (auto name : {"ab", "abcdefghijklmnopq", "bad-name", "bad name"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcome_word(f.look(name)), "noAccount");
    }
    EXPECT_EQ(f.requests(), 0u);
    EXPECT_EQ(f.lookup->cache_size(), 0u);
}

TEST(MojangLookup, UnusableAnswersFoldIntoTheirOutcomes) {
    const std::string good_url = "http://textures.minecraft.net/texture/" + texture;
    struct Case {
        std::string name;
        std::string name_answer;
        std::string profile;
        std::string outcome;
    };
    const std::string name_ok = R"({"id":")" + player_id + R"(","name":"Notch"})";
    const Case cases[] = {
        {"hyphenated id", R"({"id":"069a79f4-44e9-4726-a5be-fca90e38aaf5","name":"Notch"})", profile_answer(skin_textures(good_url)),
         "unreachable"},
        {"no textures property", name_ok, R"({"id":")" + player_id + R"(","properties":[]})", "noSkin"},
        {"missing signature", name_ok, profile_answer(skin_textures(good_url), ""), "unreachable"},
        {"empty signature", name_ok, profile_answer(skin_textures(good_url), R"(,"signature":"")"), "unreachable"},
        {"only a cape", name_ok, profile_answer(R"({"textures":{"CAPE":{"url":"x"}}})"), "noSkin"},
        {"other host", name_ok, profile_answer(skin_textures("http://example.org/texture/" + texture)), "unreachable"},
        {"31 digits", name_ok, profile_answer(skin_textures("http://textures.minecraft.net/texture/" + std::string(31, 'a'))),
         "unreachable"},
        {"65 digits", name_ok, profile_answer(skin_textures("http://textures.minecraft.net/texture/" + std::string(65, 'a'))),
         "unreachable"},
        {"other profile id", name_ok,
         profile_answer(R"({"profileId":"00000000000000000000000000000000","textures":{"SKIN":{"url":")" + good_url + "\"}}}"),
         "unreachable"},
        {"SLIM in capitals is classic", name_ok, profile_answer(skin_textures(good_url, R"(,"metadata":{"model":"SLIM"})")),
         "found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.services.route("GET", "/minecraft/profile/lookup/name/Notch", Response::json(c.name_answer));
        f.session.route("GET", "/session/minecraft/profile/" + player_id, Response::json(c.profile));
        auto outcome = f.look("Notch");
        EXPECT_EQ(outcome_word(outcome), c.outcome);
        if (outcome.index() == 0) {
            EXPECT_EQ(std::get<0>(outcome)->variant, model::SkinVariant::Classic);
        }
    }
}

TEST(MojangLookup, CacheHoldsAtMostSixtyFourNames) {
    Fixture f;
    for (int i = 0; i < 65; ++i) {
        f.lookup->cache_put("name" + std::to_string(i), NoSkin{});
        f.clock.advance(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(f.lookup->cache_size(), 64u);
    EXPECT_FALSE(f.lookup->cache_get("name0"));
    EXPECT_TRUE(f.lookup->cache_get("name1"));
}

TEST(MojangLookup, TexturesComeOnlyForValidIdsAndExactly200) {
    Fixture f;
    EXPECT_FALSE(f.rt.run(fetch_texture_png(f.lookup, std::string(129, 'a'))));
    EXPECT_EQ(f.requests(), 0u);
    f.textures.route("GET", "/texture/abc", Response::file(png));
    EXPECT_TRUE(f.rt.run(fetch_texture_png(f.lookup, "abc")));
    f.textures.route("GET", "/texture/abd", Response::text(png, 201));
    EXPECT_FALSE(f.rt.run(fetch_texture_png(f.lookup, "abd")));
    f.textures.route("GET", "/texture/abe", Response::file("GIF89a-not-a-png"));
    EXPECT_FALSE(f.rt.run(fetch_texture_png(f.lookup, "abe")));
}

TEST(TextureAddresses, RecogniseTheTextureHostAndItsIds) {
    const std::string upper(64, 'A');
    struct Case {
        std::string address;
        bool texture_url;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"http://textures.minecraft.net/texture/abc", true, "abc"},
        {"https://TEXTURES.minecraft.net/texture/abc", true, "abc"},
        {"https://textures.minecraft.net:443/texture/abc", true, "abc"},
        {"https://textures.minecraft.net/texture/" + upper + "?x=1#f", true, std::string(64, 'a')},
        {"https://textures.minecraft.net/texture/abc/", true, std::nullopt},
        {"https://textures.minecraft.net/texture/", true, std::nullopt},
        {"https://textures.minecraft.net/texture/xyz", true, std::nullopt},
        {"https://textures.minecraft.net/skins/abc", true, std::nullopt},
        {"https://textures.minecraft.net:8443/texture/abc", false, std::nullopt},
        {"https://user@textures.minecraft.net/texture/abc", false, std::nullopt},
        {"ftp://textures.minecraft.net/texture/abc", false, std::nullopt},
        {"https://example.org/texture/abc", false, std::nullopt},
        {"not a url", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(is_texture_url(c.address), c.texture_url);
        EXPECT_EQ(texture_id_from_url(c.address), c.id);
    }
}

}  // namespace
