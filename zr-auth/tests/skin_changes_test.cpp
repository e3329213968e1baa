#include <gtest/gtest.h>

#include "png_writer.hpp"
#include "services.hpp"
#include "zr_auth/skins.hpp"
#include "zr_rt/time.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_auth;
using namespace zr_auth::skins;
using zr_auth_test::Services;
using zr_auth_test::png_header;

TEST(SkinFileCheck, SizeSignatureAndDimensionsInThatOrder) {
    struct Case {
        std::string name;
        Bytes bytes;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"exactly one mebibyte, 64x32", png_header(64, 32, 1'048'576), std::nullopt},
        {"one byte more", png_header(64, 32, 1'048'577), "TooLarge"},
        {"23 bytes", png_header(64, 64, 23), "NotPng"},
        {"64x128", png_header(64, 128), "BadDimensions { width: 64, height: 128 }"},
        {"32x64", png_header(32, 64), "BadDimensions { width: 32, height: 64 }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto checked = check_skin_file(c.bytes);
        EXPECT_EQ(checked.has_value(), !c.problem);
        if (!checked && c.problem) {
            EXPECT_EQ(debug_string(checked.error().skin_problem), *c.problem);
        }
    }
}

struct ChangeFixture {
    Services services;
    zr_testkit::TestRuntime rt;
    Cancel cancel = std::make_shared<zr_rt::CancelSignal>();
    const std::string profile = R"({"id":"069a79f444e94726a5befca90e38aaf5","name":"Oyuncu","skins":[{"id":"s","state":"ACTIVE",)"
                                R"("url":"http://textures.example/texture/abc","variant":"SLIM"}],"capes":[]})";
};

TEST(ProfileChanges, AnUploadSendsTheCheckedFileAsAMultipartFormWithTheBearer) {
    ChangeFixture f;
    f.services.game.route("POST", "/minecraft/profile/skins", zr_testkit::Response::json(f.profile));
    auto refused = f.rt.run(upload_skin(f.services.client(), "mc-token", png_header(128, 128), model::SkinVariant::Slim, f.cancel));
    ASSERT_FALSE(refused);
    EXPECT_EQ(support_code(refused.error()), "SKIN-DOSYA");
    EXPECT_TRUE(f.services.game.requests().empty());  // nothing sent

    auto profile = f.rt.run(upload_skin(f.services.client(), "mc-token", png_header(64, 64), model::SkinVariant::Slim, f.cancel));
    ASSERT_TRUE(profile) << to_string(profile.error());
    EXPECT_EQ(profile->skins.at(0).variant, model::SkinVariant::Slim);
    const auto request = f.services.game.requests().at(0);
    EXPECT_EQ(request.header("Authorization"), "Bearer mc-token");
    const auto type = request.header("Content-Type").value_or("");
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
    const auto boundary = type.substr(type.find('=') + 1);
    const auto variant = request.body.find("name=\"variant\"\r\n\r\nslim\r\n");
    const auto file = request.body.find("name=\"file\"; filename=\"skin.png\"\r\nContent-Type: image/png\r\n\r\n\x89PNG");
    EXPECT_NE(variant, std::string::npos);
    EXPECT_GT(file, variant);
    EXPECT_TRUE(request.body.ends_with("\r\n--" + boundary + "--\r\n"));
}

TEST(ProfileChanges, SkinAddressesMustBeHttpWithAHostAndGoAsTyped) {
    ChangeFixture f;
    f.services.game.route("POST", "/minecraft/profile/skins", zr_testkit::Response::json(f.profile));
    for (const std::string bad : {"ftp://host/skin.png", "no address at all", "https://"}) {
        SCOPED_TRACE(bad);
        auto refused = f.rt.run(set_skin_url(f.services.client(), "t", bad, model::SkinVariant::Classic, f.cancel));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().skin_problem.kind, SkinPngErrorKind::InvalidUrl);
    }
    EXPECT_TRUE(f.services.game.requests().empty());
    ASSERT_TRUE(f.rt.run(set_skin_url(f.services.client(), "t", "HTTPS://Skins.example/A%20b.png", model::SkinVariant::Classic, f.cancel)));
    EXPECT_EQ(f.services.game.requests().at(0).body, R"({"variant":"classic","url":"HTTPS://Skins.example/A%20b.png"})");
}

TEST(ProfileChanges, AnEmptyAnswerReadsTheProfileAndARefusalNamesItsStep) {
    ChangeFixture f;
    f.services.game.route("DELETE", "/minecraft/profile/skins/active", zr_testkit::Response::status_only(204));
    auto reset = f.rt.run(reset_skin(f.services.client(), "t", f.cancel));
    ASSERT_TRUE(reset) << to_string(reset.error());
    EXPECT_EQ(reset->name, "Oyuncu");
    EXPECT_EQ(f.services.game.requests().back().method, "GET");

    f.services.game.route("PUT", "/minecraft/profile/capes/active", zr_testkit::Response::json(R"({"error":"no such cape"})", 400));
    auto cape = f.rt.run(show_cape(f.services.client(), "t", "cape-1", f.cancel));
    ASSERT_FALSE(cape);
    EXPECT_EQ(support_code(cape.error()), "MC-PELERIN-400");
    EXPECT_EQ(f.services.game.requests().back().body, R"({"capeId":"cape-1"})");
}

TEST(Textures, PlainHttpOffTheTextureHostAndOnlyPngsOfAtMostTwoMebibytes) {
    ChangeFixture f;
    f.services.config->endpoints.texture_host = "https://textures.example";
    std::string big(2'097'152, 'x');
    big.replace(0, 8, "\x89PNG\r\n\x1a\n");
    f.services.game.route("GET", "/texture/big", zr_testkit::Response::file(big));
    f.services.game.route("GET", "/texture/bigger", zr_testkit::Response::file(big + "x"));
    f.services.game.route("GET", "/texture/text", zr_testkit::Response::text("<html>"));
    auto client = f.services.client();
    EXPECT_EQ(f.rt.run(fetch_texture(client, f.services.game.url("/texture/big"), f.cancel))->size(), big.size());
    EXPECT_EQ(f.rt.run(fetch_texture(client, f.services.game.url("/texture/bigger"), f.cancel)).error().detail, "texture too large");
    EXPECT_EQ(f.rt.run(fetch_texture(client, f.services.game.url("/texture/text"), f.cancel)).error().detail, "texture is not a PNG");
    EXPECT_EQ(support_code(f.rt.run(fetch_texture(client, f.services.game.url("/texture/none"), f.cancel)).error()), "MC-DOKU-404");
    EXPECT_EQ(f.rt.run(fetch_texture(client, "data:image/png;base64,AAAA", f.cancel)).error().detail, "texture URL must be http(s)");
    EXPECT_FALSE(f.services.game.requests().at(0).header("Authorization"));
}

TEST(Textures, APickedFileIsReadOffTheWorkersAndChecked) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    EXPECT_EQ(debug_string(rt.run(read_skin_file(folder.path())).error().skin_problem), "Unreadable { kind: InvalidInput }");
}

}  // namespace
