#include "zr_auth/skins.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zr_auth;
using namespace zr_auth::skins;

constexpr std::string_view texture_host = "https://textures.minecraft.net";

TEST(ProfileAnswer, ReadsSkinsAndCapesIntoTheProfile) {
    auto response = parse_profile_response(R"({
        "id": "069a79f444e94726a5befca90e38aaf5", "name": "Notch", "profileActions": {},
        "skins": [
            {"id": "s1", "state": "ACTIVE", "url": "http://textures.minecraft.net/texture/ab", "variant": "SLIM", "textureKey": "k"},
            {"id": "s2", "state": "INACTIVE", "url": "HTTP://textures.minecraft.net/texture/cd", "alias": "STEVE"},
            {"url": "http://elsewhere.example/texture/ef", "variant": null}
        ],
        "capes": [{"id": "c1", "state": "active", "url": "http://textures.minecraft.net/texture/ff", "alias": "Migrator"},
                  {"id": "c2", "state": "INACTIVE", "url": "https://textures.minecraft.net/texture/ee"}]
    })");
    ASSERT_TRUE(response) << response.error();
    auto profile = read_profile(*response, AuthStep::Profile, texture_host);
    ASSERT_TRUE(profile) << to_string(profile.error());
    EXPECT_EQ(profile->id.to_string(), "069a79f4-44e9-4726-a5be-fca90e38aaf5");
    EXPECT_EQ(profile->name, "Notch");
    const std::vector<ProfileSkin> skins = {
        {"s1", "https://textures.minecraft.net/texture/ab", std::nullopt, model::SkinVariant::Slim, true},
        {"s2", "HTTP://textures.minecraft.net/texture/cd", "STEVE", model::SkinVariant::Classic, false},
        {"", "http://elsewhere.example/texture/ef", std::nullopt, model::SkinVariant::Classic, false},
    };
    EXPECT_EQ(profile->skins, skins);
    const std::vector<model::Cape> capes = {
        {"c1", "Migrator", "https://textures.minecraft.net/texture/ff", true},
        {"c2", "c2", "https://textures.minecraft.net/texture/ee", false},
    };
    EXPECT_EQ(profile->capes, capes);

    auto bare = parse_profile_response(R"({"id":"069a79f4-44e9-4726-a5be-fca90e38aaf5","name":"Notch"})");
    ASSERT_TRUE(bare);
    auto empty = read_profile(*bare, AuthStep::Profile, texture_host);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->skins.empty() && empty->capes.empty());
}

TEST(ProfileAnswer, RefusesBadIdsNamesAndShapes) {
    struct Case {
        std::string body;
        std::string expected;  // the reader's failure, or the display text of read_profile's error
    };
    const Case cases[] = {
        {R"({"id":"nope","name":""})", "unexpected response at profile: invalid profile id"},
        {R"({"id":"069a79f444e94726a5befca90e38aaf5","name":""})", "unexpected response at profile: empty profile name"},
        {R"({"id":"069a79f444e94726a5befca90e38aaf5"})", "missing field `name`"},
        {R"({"id":"x","name":"n","name":"m"})", "duplicate field `name`"},
        {R"({"id":"x","name":"n","skins":[{"id":"s"}]})", "missing field `url`"},
        {R"({"id":"x","name":"n","capes":{}})", "`capes`: "},
        {R"([])", "invalid type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        auto response = parse_profile_response(c.body);
        if (!response) {
            EXPECT_NE(response.error().find(c.expected), std::string::npos) << response.error();
            continue;
        }
        auto profile = read_profile(*response, AuthStep::Profile, texture_host);
        ASSERT_FALSE(profile);
        EXPECT_EQ(to_string(profile.error()), c.expected);
    }
}

}  // namespace
