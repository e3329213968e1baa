#include "zr_net/error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

using namespace zr_net::error;

TEST(DownloadErrorCode, WordsFollowTheCauseNotTheText) {
    struct Case {
        DownloadError error;
        std::string_view code;
    };
    const Case cases[] = {
        {DownloadError::http_status("u", 418), "http4xx"},
        {DownloadError::http_status("u", 302), "http"},
        {DownloadError::http_status("u", 503), "http5xx"},
        {DownloadError::http_status("u", 403), "http403"},
        {DownloadError::http_status("u", 404), "http404"},
        {DownloadError::http_status("u", 429), "http429"},
        // A connect time-out is a time-out, whatever its text says.
        {DownloadError::request("u", {TransportClass::Timeout, 28, 0, "error trying to connect: timed out"}), "timeout"},
        {DownloadError::request("u", {TransportClass::Connect, 7, 111, "refused"}), "connect"},
        {DownloadError::request("u", {TransportClass::Body, 18, 0, "cut"}), "dropped"},
        {DownloadError::request("u", {TransportClass::Decode, 61, 0, "bad gzip"}), "dropped"},
        {DownloadError::request("u", {TransportClass::Redirect, 47, 0, "too many"}), "request"},
        {DownloadError::all_mirrors_failed("u", "http://x/a returned HTTP 404"), "http404"},
        {DownloadError::all_mirrors_failed("u", "no URLs given"), "mirrors"},
        {DownloadError::all_mirrors_failed("u", "request to x failed: Failed to CONNECT to host"), "connect"},
        {DownloadError::all_mirrors_failed("u", "request to x failed: Operation timed out"), "timeout"},
        {DownloadError::checksum("p", "a", "b"), "checksum"},
        {DownloadError::size("p", 1, 2), "size"},
        {DownloadError::io_error("p", {ENOENT, std::system_category()}), "io"},
        {DownloadError::no_source("p"), "nosource"},
        {DownloadError::batch(1, 2, "x", false, "http404", "other"), "http404"},
        {DownloadError::cancelled(), "cancelled"},
        {DownloadError::setup("x"), "setup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(to_string(c.error));
        EXPECT_EQ(c.error.code(), c.code);
    }
}

TEST(DownloadErrorText, DisplayTexts) {
    EXPECT_EQ(to_string(DownloadError::http_status("http://h/a", 404)), "http://h/a returned HTTP 404");
    EXPECT_EQ(to_string(DownloadError::size("/d/f", 10, 7)), "size mismatch for /d/f: expected 10 bytes, got 7");
    EXPECT_EQ(to_string(DownloadError::checksum("/d/f", "aa", "bb")),
              "checksum mismatch for /d/f: expected aa, got bb");
    EXPECT_EQ(to_string(DownloadError::batch(1, 10, "boom", false, "io", "other")),
              "1 of 10 downloads failed; first error: boom");
    EXPECT_EQ(to_string(DownloadError::all_mirrors_failed("", "no URLs given")),
              "all sources failed for : no URLs given");
    EXPECT_EQ(to_string(DownloadError::cancelled()), "operation cancelled");
    EXPECT_EQ(to_string(DownloadError::no_source("/x")), "no download URL for /x");
    auto io = to_string(DownloadError::io_error("/d/f", {ENOSPC, std::system_category()}));
    EXPECT_TRUE(io.starts_with("I/O error at /d/f: "));
}

TEST(DownloadErrorClasses, FullDiskIsRecognisedByNumberAndText) {
    EXPECT_TRUE(DownloadError::io_error("p", {ENOSPC, std::system_category()}).is_disk_full());
    EXPECT_TRUE(DownloadError::io_error("p", {EDQUOT, std::generic_category()}).is_disk_full());
    EXPECT_FALSE(DownloadError::io_error("p", {EACCES, std::system_category()}).is_disk_full());
    // The display text of a full-disk error carries the number the text test looks for.
    auto text = to_string(DownloadError::io_error("p", {ENOSPC, std::system_category()}));
    EXPECT_TRUE(is_disk_full(text));
    EXPECT_TRUE(DownloadError::batch(1, 1, "I/O error at x: Disk quota exceeded (os error 122)", false, "io", "other")
                    .is_disk_full());
    EXPECT_FALSE(is_disk_full("I/O error at x: something (os error 280)"));
    EXPECT_FALSE(DownloadError::size("p", 1, 2).is_disk_full());
}

TEST(DownloadErrorClasses, Offline) {
    EXPECT_TRUE(DownloadError::request("u", {TransportClass::Connect, 7, 111, "x"}).is_offline());
    EXPECT_TRUE(DownloadError::request("u", {TransportClass::Timeout, 28, 0, "x"}).is_offline());
    EXPECT_TRUE(DownloadError::request("u", {TransportClass::Exchange, 56, 0, "x"}).is_offline());
    EXPECT_FALSE(DownloadError::request("u", {TransportClass::Body, 18, 0, "x"}).is_offline());
    EXPECT_FALSE(DownloadError::http_status("u", 503).is_offline());
    EXPECT_TRUE(DownloadError::all_mirrors_failed("u", "Network is unreachable").is_offline());
    EXPECT_TRUE(DownloadError::batch(2, 2, "x", true, "connect", "other").is_offline());
    EXPECT_TRUE(is_connection_failure("No Route to host"));
    EXPECT_FALSE(is_connection_failure("returned HTTP 404"));
}

TEST(DownloadSource, LabelsByHost) {
    struct Case {
        std::string_view url, label;
    };
    const Case cases[] = {
        {"https://libraries.minecraft.net/a.jar", "libraries"},
        {"https://resources.download.minecraft.net/ab/abcd", "assets"},
        {"https://piston-meta.mojang.com/v1/x.json", "mojang"},
        {"https://launcher.minecraft.net/x", "mojang"},
        {"https://maven.fabricmc.net/x", "loader"},
        {"https://maven.neoforged.net/x", "loader"},
        {"https://cdn.modrinth.com/data/x", "modrinth"},
        {"https://CDN.Modrinth.COM/data/x", "modrinth"},
        {"https://evilmodrinth.com/x", "other"},
        {"https://cdn.zorvanta.net/x", "zorvanta"},
        {"https://repo1.maven.org/maven2/x", "maven"},
        {"https://github.com/x", "github"},
        {"https://objects.githubusercontent.com/x", "github"},
        {"https://example.org/x", "other"},
        {"not a url", "other"},
        {"file:///etc/passwd", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url));
        EXPECT_EQ(classify_download_source(c.url), c.label);
    }
    EXPECT_TRUE(host_in_domain("a.b.example.com", "example.com"));
    EXPECT_FALSE(host_in_domain("badexample.com", "example.com"));
}
