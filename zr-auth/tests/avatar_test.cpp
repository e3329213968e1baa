#include "zr_auth/avatar.hpp"

#include <gtest/gtest.h>

#include <zlib.h>

#include "png_writer.hpp"
#include "zip_writer.hpp"
#include "services.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/store.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_auth;
using namespace zr_auth::avatar;
using zr_auth_test::PngSpec;
using zr_auth_test::stored_zip;
using zr_auth_test::write_png;
namespace fs = std::filesystem;

// An RGBA skin of `width` x `height` filled with `fill`; `paint` sets single pixels after.
struct Skin {
    std::uint32_t width = 64, height = 64;
    Bytes rgba;
    Skin(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> fill = {10, 20, 30, 255}) : width(w), height(h) {
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) rgba.insert(rgba.end(), fill.begin(), fill.end());
    }
    void paint(std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 4> colour) {
        std::copy(colour.begin(), colour.end(), rgba.begin() + (std::size_t(y) * width + x) * 4);
    }
    Bytes png() const { return write_png({width, height, 8, PNG_COLOR_TYPE_RGBA, rgba, {}, {}}); }
};

SkinPixels decoded(const Bytes& png) {
    auto pixels = decode_skin(png);
    EXPECT_TRUE(pixels) << (pixels ? "" : to_string(pixels.error()));
    return pixels.value_or(SkinPixels{});
}

std::array<std::uint8_t, 4> at(const SkinPixels& picture, std::uint32_t x, std::uint32_t y) {
    const auto* p = picture.rgba.data() + (std::size_t(y) * picture.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A PNG of any size as RGBA through libpng's own reader.
Bytes read_rgba(const Bytes& png, std::uint32_t& width) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    width = image.width;
    return pixels;
}

TEST(Avatar, HeadsAreEighthOfTheWidthAndOddPicturesAreRefused) {
    struct Case {
        std::uint32_t width, height;
        std::optional<std::uint32_t> head;
    };
    const Case cases[] = {{64, 64, 8}, {64, 32, 8}, {128, 128, 16}, {1024, 512, 128}, {64, 48, {}}, {1088, 1088, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto head = render_head(Skin(c.width, c.height).png());
        ASSERT_EQ(head.has_value(), c.head.has_value());
        if (head) {
            std::uint32_t width = 0;
            EXPECT_EQ(read_rgba(*head, width).size(), std::size_t(*c.head) * *c.head * 4);
            EXPECT_EQ(width, *c.head);
        } else {
            EXPECT_EQ(to_string(head.error()), "not a skin texture: " + std::to_string(c.width) + "x" + std::to_string(c.height));
        }
    }
    EXPECT_EQ(to_string(render_head(Bytes(2'097'153, 0)).error()), "not a readable PNG: file too large");
    EXPECT_EQ(render_head(Bytes(100, 7)).error().kind, AvatarErrorKind::Unreadable);
}

TEST(Avatar, TheHatBlendsOverAnOpaqueFace) {
    struct Case {
        std::string name;
        std::array<std::uint8_t, 4> hat;
        std::array<std::uint8_t, 4> expected;
    };
    const Case cases[] = {
        {"half white", {255, 255, 255, 128}, {128, 128, 128, 255}},
        {"opaque hat", {200, 100, 50, 255}, {200, 100, 50, 255}},
        {"no hat", {200, 100, 50, 0}, {0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Skin skin(64, 64, {0, 0, 0, 0});
        skin.paint(8, 8, {0, 0, 0, 255});
        skin.paint(40, 8, c.hat);
        auto head = render_head(skin.png());
        ASSERT_TRUE(head);
        std::uint32_t width = 0;
        auto pixels = read_rgba(*head, width);
        EXPECT_EQ(width, 8u);
        EXPECT_EQ((std::array<std::uint8_t, 4>{pixels[0], pixels[1], pixels[2], pixels[3]}), c.expected);
    }
}

TEST(Avatar, AnOpaqueLegacyHatAreaCountsAsNoHat) {
    Skin legacy(64, 32, {0, 0, 0, 255});  // the whole hat area solid black
    legacy.paint(8, 8, {50, 60, 70, 0});  // a see-through face pixel still shows its colour
    std::uint32_t width = 0;
    auto face_only = read_rgba(render_head(legacy.png()).value(), width);
    EXPECT_EQ((std::array<std::uint8_t, 4>{face_only[0], face_only[1], face_only[2], face_only[3]}),
              (std::array<std::uint8_t, 4>{50, 60, 70, 255}));
    legacy.paint(63, 15, {0, 0, 0, 127});
    EXPECT_FALSE(hat_layer_usable(decoded(Skin(64, 32, {0, 0, 0, 255}).png())));
    EXPECT_TRUE(hat_layer_usable(decoded(legacy.png())));
    auto with_hat = read_rgba(render_head(legacy.png()).value(), width);
    EXPECT_EQ(with_hat[0], 0);  // the black hat now covers the face
}

TEST(Avatar, GreyPaletteAndSixteenBitSkinsDecodeLikeTheirRgba) {
    auto grey = decoded(write_png({64, 64, 8, PNG_COLOR_TYPE_GRAY, Bytes(64 * 64, 77), {}, {}}));
    EXPECT_EQ(at(grey, 5, 5), (std::array<std::uint8_t, 4>{77, 77, 77, 255}));
    auto palette = decoded(write_png({64, 32, 8, PNG_COLOR_TYPE_PALETTE, Bytes(64 * 32, 1), {{255, 0, 0}, {0, 0, 255}}, {255, 100}}));
    EXPECT_EQ(at(palette, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 100}));
    EXPECT_TRUE(palette.legacy);
    Bytes wide;
    for (int i = 0; i < 64 * 64 * 4; ++i) wide.insert(wide.end(), {0xAB, 0xCD});
    auto deep = decoded(write_png({64, 64, 16, PNG_COLOR_TYPE_RGBA, wide, {}, {}}));
    EXPECT_EQ(at(deep, 1, 1), (std::array<std::uint8_t, 4>{0xAB, 0xAB, 0xAB, 0xAB}));
}

TEST(Avatar, SlimFrontViewsLeaveTheOuterColumnsClearAndLegacyLimbsAreMirrored) {
    Skin skin(64, 64, {90, 90, 90, 255});
    std::uint32_t width = 0;
    auto slim = read_rgba(render_front(skin.png(), true).value(), width);
    ASSERT_EQ(width, 16u);
    auto alpha = [&](const Bytes& picture, std::uint32_t x, std::uint32_t y) { return picture[(y * 16 + x) * 4 + 3]; };
    for (std::uint32_t x : {0u, 15u}) EXPECT_EQ(alpha(slim, x, 10), 0) << x;
    for (std::uint32_t x : {1u, 3u, 12u, 14u}) EXPECT_EQ(alpha(slim, x, 10), 255) << x;
    auto classic = read_rgba(render_front(skin.png(), false).value(), width);
    EXPECT_EQ(alpha(classic, 0, 10), 255);
    EXPECT_EQ(alpha(classic, 0, 2), 0);  // beside the head

    Skin legacy(64, 32, {0, 0, 0, 255});
    legacy.paint(44, 20, {255, 0, 0, 255});  // the right arm's first column
    auto front = read_rgba(render_front(legacy.png(), true).value(), width);
    auto red = [&](std::uint32_t x) { return front[(8 * 16 + x) * 4]; };
    EXPECT_EQ(red(0), 255);   // right arm, as drawn
    EXPECT_EQ(red(15), 255);  // left arm: the right one mirrored
    EXPECT_EQ(red(12), 0);
}

TEST(Avatar, OfflineAccountsGetTheGamesDefaultSkinOfTheirUuid) {
    struct Case {
        std::string uuid;
        DefaultSkin skin;
        std::string file;
    };
    const Case cases[] = {
        {"00000000-0000-0000-0000-000000000000", {"alex", true}, "default-alex-slim.png"},
        {"00000000-0000-0000-0000-000000000001", {"ari", true}, "default-ari-slim.png"},
        {"00000001-0000-0000-0000-00000000000b", {"ari", false}, "default-ari-classic.png"},
        {"00000000-8000-0000-0000-000000000000", {"sunny", false}, "default-sunny-classic.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uuid);
        model::Account account;
        account.uuid = model::Uuid::parse(c.uuid).value();
        auto source = account_skin_source(account);
        ASSERT_TRUE(source);
        EXPECT_EQ(std::get<DefaultSkin>(*source), c.skin);
        EXPECT_EQ(head_file_path("heads", *source), fs::path("heads") / c.file);
    }
    model::Account microsoft;
    microsoft.kind = model::AccountKind::Microsoft;
    EXPECT_FALSE(account_skin_source(microsoft));
    microsoft.skin = model::Skin{"https://example.org/texture/abc", model::SkinVariant::Classic, std::nullopt};
    EXPECT_FALSE(account_skin_source(microsoft));
    microsoft.skin->url = "https://textures.minecraft.net/texture/ABC";
    EXPECT_EQ(head_file_path("heads", account_skin_source(microsoft).value()), fs::path("heads") / "skin-abc.png");
}


TEST(DefaultSkins, TheNewestJarsAreSearchedInOrder) {
    zr_testkit::TempDir dir;
    const auto versions = dir.path() / "versions";
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 14; ++i) {
        const std::string id = "1.21." + std::to_string(i);
        const auto jar = versions / id / (id + ".jar");
        zr_testkit::write_file(jar, i == 13 ? stored_zip("assets/minecraft/textures/entity/player/wide/steve.png", "old")
                                            : stored_zip("assets/minecraft/textures/entity/player/slim/alex.png", id));
        fs::last_write_time(jar, now - std::chrono::hours(i));
    }
    fs::create_directories(versions / "no-jar");
    auto jars = recent_client_jars(versions);
    ASSERT_EQ(jars.size(), 12u);
    EXPECT_EQ(jars[0].filename(), "1.21.0.jar");
    EXPECT_EQ(jars[11].filename(), "1.21.11.jar");

    zr_testkit::write_file(jars[0], "not a zip");
    auto alex = read_default_skin(jars, {"alex", true});
    ASSERT_TRUE(alex);
    EXPECT_EQ(std::string(alex->begin(), alex->end()), "1.21.1");
    EXPECT_FALSE(read_default_skin(jars, {"steve", false}));  // only the 14th jar has it
    EXPECT_FALSE(read_default_skin({}, {"alex", true}));
    EXPECT_TRUE(recent_client_jars(dir.path() / "missing").empty());
}

TEST(PlayerHeads, MadeOnceFromTheSkinAndCached) {
    zr_testkit::TempDir dir;
    zr_testkit::ManualClock clock;
    zr_auth_test::Services services;
    auto store = store::AccountStore::open(dir.path() / "accounts.json").value();
    AuthManager manager{services.client(), store, std::make_shared<secrets::MemorySecretStore>(), clock};
    auto history = std::make_shared<history::SkinHistory>(dir.path() / "skins", clock);
    manager.attach_skin_history(history);
    zr_testkit::TestRuntime rt;
    const auto heads = dir.path() / "cache" / "heads";

    model::Account account;
    account.id = store::random_uuid();
    account.kind = model::AccountKind::Microsoft;
    account.uuid = account.id;
    account.skin = model::Skin{"https://textures.minecraft.net/texture/abc", model::SkinVariant::Classic, std::nullopt};
    ASSERT_TRUE(store->upsert_account(account));
    ASSERT_TRUE(history::write_cached_texture(history->folder(), "abc", Skin(64, 64).png()));

    auto head = rt.run(manager.make_head(account.id, heads, {}));
    ASSERT_TRUE(head && *head);
    EXPECT_EQ(read_cached_head(heads, TextureSkin{"", "abc"}), **head);
    EXPECT_FALSE(fs::exists(heads / "skin-abc.png.tmp"));

    // An offline account with no jar holding its skin gets none; an unknown id is an error.
    auto offline = rt.run(manager.add_offline_account("Misafir")).value();
    EXPECT_EQ(rt.run(manager.make_head(offline.id, heads, {})).value(), std::nullopt);
    auto missing = rt.run(manager.make_head(model::Uuid{}, heads, {}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(support_code(missing.error()), "HESAP-YOK");

    // A front view is drawn from the cached texture; an undrawable texture is dropped.
    ASSERT_TRUE(history::cache_thumb(*history, "abc", model::SkinVariant::Slim));
    EXPECT_TRUE(history::read_cached_thumb(history->folder(), "abc", model::SkinVariant::Slim));
    Bytes odd = Skin(64, 64).png();
    ASSERT_TRUE(history::write_cached_texture(history->folder(), "bad", Bytes(odd.begin(), odd.begin() + 40)));
    EXPECT_FALSE(history::cache_thumb(*history, "bad", model::SkinVariant::Classic));
}

}  // namespace
