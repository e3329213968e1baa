#include "zr_auth/skin_png.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <fstream>

#include "png_writer.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_auth;
using namespace zr_auth::skin_png;
using zr_auth_test::write_png;
using zr_auth_test::PngSpec;

// An RGBA picture whose pixel (x, y) is (x, y, x ^ y, a).
Picture pattern(std::uint32_t height, std::uint8_t a) {
    Picture picture;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            picture.insert(picture.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y), a});
    return picture;
}

const std::uint8_t* pixel(const Picture& picture, std::size_t x, std::size_t y) { return picture.data() + y * 256 + x * 4; }

TEST(SkinPng, RefusesWhatIsNoSkinBeforeDecodingIt) {
    Bytes signature_then_garbage = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'g', 'a', 'r', 'b', 'a', 'g', 'e'};
    struct Case {
        std::string name;
        Bytes bytes;
        std::string problem;
    };
    const Case cases[] = {
        {"seven bytes", Bytes(7, 0x89), "NotPng"},
        {"signature and garbage", signature_then_garbage, "NotPng"},
        {"over a mebibyte, not even a PNG", Bytes(max_file_bytes + 1, 'x'), "TooLarge"},
        {"128x128", write_png({128, 128, 8, PNG_COLOR_TYPE_RGBA, Bytes(128 * 128 * 4, 0), {}, {}}),
         "BadDimensions { width: 128, height: 128 }"},
        {"64x48", write_png({64, 48, 8, PNG_COLOR_TYPE_RGBA, Bytes(64 * 48 * 4, 0), {}, {}}), "BadDimensions { width: 64, height: 48 }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoded = decode_skin_png(c.bytes);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(debug_string(decoded.error()), c.problem);
    }
}

TEST(SkinPng, SixteenBitPaletteAndGreyPicturesDecodeToTheirEightBitRgba) {
    const auto rgba = pattern(64, 200);
    auto plain = decode_skin_png(encode_skin_png(rgba, Compression::High).value());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->legacy);
    EXPECT_EQ(plain->picture, rgba);

    Bytes wide;  // every sample twice: the high byte is the 8-bit value
    for (auto sample : rgba) wide.insert(wide.end(), {sample, 0x7f});
    auto sixteen = decode_skin_png(write_png({64, 64, 16, PNG_COLOR_TYPE_RGBA, wide, {}, {}}));
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->picture, rgba);

    // Index 0 red and half see-through, index 1 opaque blue.
    Bytes indices(64 * 64);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i % 2;
    auto palette = decode_skin_png(write_png({64, 64, 8, PNG_COLOR_TYPE_PALETTE, indices, {{255, 0, 0}, {0, 0, 255}}, {100}}));
    ASSERT_TRUE(palette);
    EXPECT_EQ(Bytes(pixel(palette->picture, 0, 0), pixel(palette->picture, 0, 0) + 8), (Bytes{255, 0, 0, 100, 0, 0, 255, 255}));

    auto grey = decode_skin_png(write_png({64, 64, 8, PNG_COLOR_TYPE_GRAY_ALPHA, Bytes(64 * 64 * 2, 9), {}, {}}));
    ASSERT_TRUE(grey);
    EXPECT_EQ(Bytes(pixel(grey->picture, 5, 5), pixel(grey->picture, 5, 5) + 4), (Bytes{9, 9, 9, 9}));
}

TEST(SkinPng, ALegacySkinGetsMirroredLimbsAndAHatOnlyWhenItsRightHalfIsOpaque) {
    auto upgraded = decode_skin_png(write_png({64, 32, 8, PNG_COLOR_TYPE_RGBA, pattern(32, 255), {}, {}}));
    ASSERT_TRUE(upgraded);
    EXPECT_TRUE(upgraded->legacy);
    const auto& picture = upgraded->picture;
    for (std::size_t j = 0; j < 12; ++j)
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            // Right leg front (4..7, 20..31) to 20..23, 52..63 and right arm front (44..47) to 36..39, mirrored.
            EXPECT_EQ(Bytes(pixel(picture, 23 - i, 52 + j), pixel(picture, 23 - i, 52 + j) + 4),
                      Bytes(pixel(picture, 4 + i, 20 + j), pixel(picture, 4 + i, 20 + j) + 4));
            EXPECT_EQ(Bytes(pixel(picture, 39 - i, 52 + j), pixel(picture, 39 - i, 52 + j) + 4),
                      Bytes(pixel(picture, 44 + i, 20 + j), pixel(picture, 44 + i, 20 + j) + 4));
        }
    EXPECT_EQ(pixel(picture, 40, 8)[3], 0);   // the hat went transparent
    EXPECT_EQ(pixel(picture, 40, 20)[3], 255);

    auto hat = pattern(32, 255);
    hat[20 * 256 + 63 * 4 + 3] = 127;  // one see-through pixel in the upper right half
    auto kept = decode_skin_png(write_png({64, 32, 8, PNG_COLOR_TYPE_RGBA, hat, {}, {}}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(pixel(kept->picture, 40, 8)[3], 255);
}

TEST(SkinPng, NormalisingMakesTheBaseOpaqueAndKeepsColoursAndTheSecondLayer) {
    const auto clear = pattern(64, 10);
    auto normalized = decode_skin_png(normalize_skin_png(encode_skin_png(clear, Compression::Fast).value()).value());
    ASSERT_TRUE(normalized);
    const auto& picture = normalized->picture;
    for (std::size_t y = 0; y < 64; ++y)
        for (std::size_t x = 0; x < 64; ++x) {
            const bool base = (y < 16 && x < 32) || (y >= 16 && y < 32) || (y >= 48 && x >= 16 && x < 48);
            ASSERT_EQ(pixel(picture, x, y)[3], base ? 255 : 10) << x << "," << y;
            ASSERT_EQ(pixel(picture, x, y)[0], x);
        }
}

TEST(SkinPng, APickedSkinCountsItsSeeThroughBasePixels) {
    auto with_holes = [](std::size_t holes) {
        auto picture = pattern(64, 255);
        std::size_t made = 0;
        for (std::size_t y = 20; y < 32 && made < holes; ++y)  // body sides and arms: all base pixels
            for (std::size_t x = 16; x < 40 && made < holes; ++x, ++made) picture[y * 256 + x * 4 + 3] = 0;
        return encode_skin_png(picture, Compression::Fast).value();
    };
    auto few = prepare_picked_skin(with_holes(78));
    ASSERT_TRUE(few);
    EXPECT_FALSE(few->black_parts);
    EXPECT_EQ(few->hash.size(), 64u);
    EXPECT_LE(few->png.size(), max_picked_png_bytes);
    EXPECT_TRUE(prepare_picked_skin(with_holes(79))->black_parts);
    EXPECT_EQ(prepare_picked_skin(encode_skin_png(pattern(64, 0), Compression::Fast).value()).error().kind, PickRefusalKind::Empty);
    EXPECT_EQ(prepare_picked_skin(Bytes(3, 0)).error().kind, PickRefusalKind::NotPng);
}

TEST(SkinPng, PickedFilesAreReadUpToOneMebibyte) {
    zr_testkit::TempDir folder;
    auto write = [&](const std::string& name, std::size_t size) {
        std::ofstream(folder.path() / name, std::ios::binary) << std::string(size, 'x');
        return folder.path() / name;
    };
    EXPECT_EQ(read_skin_png_file(write("limit.png", max_file_bytes))->size(), max_file_bytes);
    EXPECT_EQ(debug_string(read_skin_png_file(write("over.png", max_file_bytes + 1)).error()), "TooLarge");
    EXPECT_EQ(debug_string(read_skin_png_file(folder.path()).error()), "Unreadable { kind: InvalidInput }");
    EXPECT_EQ(debug_string(read_skin_png_file(folder.path() / "missing.png").error()), "Unreadable { kind: NotFound }");
}

}  // namespace
