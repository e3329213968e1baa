// Readers of the arguments whose words, defaults or refusals are the application's own.
#include <gtest/gtest.h>

#include "zr_api/types.hpp"
#include "zr_json/json.hpp"

namespace {

zr_json::Json parse(std::string_view text) { return zr_json::parse_strict(text).value(); }

TEST(ArgumentReaders, ProviderAndSkinVariantWords) {
    using zr_social::identity::Provider;
    EXPECT_EQ(zr_social::identity::read_provider(parse(R"("discord")")).value(), Provider::Discord);
    EXPECT_EQ(zr_social::identity::read_provider(parse(R"("microsoft")")).value(), Provider::Microsoft);
    EXPECT_EQ(zr_social::identity::read_provider(parse(R"("Discord")")).error(), "unknown provider");
    EXPECT_EQ(zr_social::identity::read_provider(parse("1")).error(), "invalid type: integer `1`, expected a string");

    using zr_auth::model::SkinVariant;
    EXPECT_EQ(zr_auth::model::read_skin_variant(parse(R"({"slim":null})")).value(), SkinVariant::Slim);
    EXPECT_EQ(zr_auth::model::read_skin_variant(parse(R"("wide")")).error(),
              "unknown variant `wide`, expected `classic` or `slim`");
}

TEST(ArgumentReaders, PermissionsEditTakesUnknownWordsAsLeaderAndNullAsUnchanged) {
    using zr_social::model::PermissionLevel;
    auto edit = zr_social::model::read_permissions_edit(parse(R"({"kick":"owner","invite":"members","call":null})")).value();
    EXPECT_EQ(edit.kick, PermissionLevel::Leader);
    EXPECT_EQ(edit.invite, PermissionLevel::Members);
    EXPECT_FALSE(edit.call);
    EXPECT_FALSE(edit.admit);
    auto positional = zr_social::model::read_permissions_edit(parse(R"(["moderators"])")).value();
    EXPECT_EQ(positional.invite, PermissionLevel::Moderators);
    EXPECT_FALSE(positional.kick);
    EXPECT_FALSE(zr_social::model::read_permissions_edit(parse(R"([null,null,null,null,null,null])")));
    EXPECT_EQ(zr_social::model::read_permissions_edit(parse(R"({"kick":5})")).error(),
              "invalid type: integer `5`, expected a string");
    // A member named twice is refused when the arguments are parsed.
    EXPECT_EQ(zr_json::parse_strict(R"({"kick":"leader","kick":null})").error().message, "duplicate field `kick`");
}

TEST(ArgumentReaders, SecretRowsAndOrderSettings) {
    auto row = zr_cloud_diz::service_feat::read_cloud_copy_secret(parse(R"({"row":"r","target":"t"})")).value();
    EXPECT_EQ(row.row, "r");
    EXPECT_FALSE(row.text);
    EXPECT_EQ(row.target, "t");
    EXPECT_EQ(zr_cloud_diz::service_feat::read_cloud_copy_secret(parse(R"({"row":"r","text":null})")).error(),
              "missing field `target`");

    struct Case {
        std::string_view json, error;
    };
    const Case refused[] = {
        {R"({"perDealMax":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"perDealMax":1.5})", "invalid type: floating point `1.5`, expected u64"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.json));
        EXPECT_EQ(zr_cloud_diz::plus::read_plus_order_settings(parse(c.json)).error(), c.error);
    }
    auto zero = zr_cloud_diz::plus::read_plus_order_settings(parse(R"({"perDealMax":0})")).value();
    EXPECT_EQ(zero.per_deal_max, 0u);
    EXPECT_FALSE(zero.pay);
}

}  // namespace
