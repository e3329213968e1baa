#include "zr_net/hash.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>

using namespace zr_net::hash;

TEST(Hasher, PublishedDigestsAndSplitPoints) {
    // FIPS 180-4 examples ("abc") and the empty input.
    struct Case {
        HashKind kind;
        std::string_view input, digest;
    };
    const Case cases[] = {
        {HashKind::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {HashKind::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {HashKind::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {HashKind::Sha512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e"
         "2a9ac94fa54ca49f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        Hasher whole(c.kind);
        whole.update(c.input);
        EXPECT_EQ(hex_digest(std::move(whole)), c.digest);
        EXPECT_EQ(c.digest.size(), hex_length(c.kind));
    }
    std::string text(1000, 'x');
    for (std::size_t i = 0; i < 200; ++i)
        text[i * 5] = static_cast<char>(i);
    Hasher whole(HashKind::Sha256);
    whole.update(text);
    auto expected = hex_digest(std::move(whole));
    for (std::size_t split : {0u, 1u, 63u, 64u, 65u, 999u, 1000u}) {
        Hasher parts(HashKind::Sha256);
        parts.update(std::string_view(text).substr(0, split));
        parts.update(std::string_view(text).substr(split));
        EXPECT_EQ(hex_digest(std::move(parts)), expected) << split;
    }
}

TEST(FileDigest, FilesAndFailures) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    auto file = dir.path() / "a.bin";
    std::ofstream(file) << "abc";
    EXPECT_EQ(rt.run(file_digest(file, HashKind::Sha1)).value(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    auto missing = rt.run(file_digest(dir.path() / "nope", HashKind::Sha1));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, zr_net::error::DownloadErrorKind::Io);
    // A folder opens but cannot be read.
    auto folder = rt.run(file_digest(dir.path(), HashKind::Sha1));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, zr_net::error::DownloadErrorKind::Io);
    EXPECT_EQ(folder.error().path, dir.path());
}

TEST(FileMatches, PresenceRules) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    auto file = dir.path() / "a.bin";
    std::ofstream(file) << "abc";
    auto empty = dir.path() / "empty";
    std::ofstream{empty};
    std::filesystem::create_symlink(file, dir.path() / "link");
    std::filesystem::create_symlink(dir.path() / "gone", dir.path() / "broken");
    // Nothing writes to it: a check that waited for a writer would never return.
    auto pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Checksum right{"a9993e364706816aba3e25717850c26c9cd0d89d", HashKind::Sha1};
    Checksum upper{"A9993E364706816ABA3E25717850C26C9CD0D89D", HashKind::Sha1};
    Checksum wrong{"0000000000000000000000000000000000000000", HashKind::Sha1};
    struct Case {
        std::string name;
        std::filesystem::path path;
        std::optional<std::uint64_t> size;
        std::optional<Checksum> digest;
        VerifyMode mode;
        bool matches;
    };
    const Case cases[] = {
        {"missing", dir.path() / "nope", std::nullopt, std::nullopt, VerifyMode::Exists, false},
        {"folder", dir.path(), std::nullopt, std::nullopt, VerifyMode::Exists, false},
        {"broken link", dir.path() / "broken", std::nullopt, std::nullopt, VerifyMode::Exists, false},
        {"link to file", dir.path() / "link", 3, right, VerifyMode::Full, true},
        {"exists ignores size", file, 99, std::nullopt, VerifyMode::Exists, true},
        {"size right content wrong", file, 3, wrong, VerifyMode::Size, true},
        {"size wrong", file, 4, std::nullopt, VerifyMode::Size, false},
        {"full without digest is size", file, 3, std::nullopt, VerifyMode::Full, true},
        {"full right", file, 3, right, VerifyMode::Full, true},
        {"full wrong", file, 3, wrong, VerifyMode::Full, false},
        {"upper case never matches", file, 3, upper, VerifyMode::Full, false},
        {"empty file of size 0", empty, 0, std::nullopt, VerifyMode::Full, true},
        {"folder with a digest wanted", dir.path(), std::nullopt, right, VerifyMode::Full, false},
        {"pipe with a digest wanted", pipe, std::nullopt, right, VerifyMode::Full, false},
        {"empty file against a digest", empty, 0, wrong, VerifyMode::Full, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rt.run(file_matches(c.path, c.size, c.digest, c.mode)), c.matches);
    }
}

// Files are read in pieces: sizes around the piece size (256 KiB) end on a short read, on a
// full read followed by an empty one, or one byte into the next piece.
TEST(FileMatches, DigestsOfFilesAroundTheReadPieceSize) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    constexpr std::size_t piece = 262'144;
    for (std::size_t size : {piece - 1, piece, piece + 1, 3 * piece}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
        auto file = dir.path() / ("f" + std::to_string(size));
        std::ofstream(file, std::ios::binary) << bytes;
        Hasher whole(HashKind::Sha1);
        whole.update(bytes);
        Checksum digest{hex_digest(std::move(whole)), HashKind::Sha1};
        EXPECT_EQ(rt.run(file_digest(file, HashKind::Sha1)).value(), digest.hex);
        EXPECT_TRUE(rt.run(file_matches(file, size, digest, VerifyMode::Full)));
        bytes[size - 1] ^= 1;
        std::ofstream(file, std::ios::binary) << bytes;
        EXPECT_FALSE(rt.run(file_matches(file, size, digest, VerifyMode::Full)));
    }
}
