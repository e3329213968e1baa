// The game library's error texts and the causes counted in usage data.
#include <gtest/gtest.h>

#include "zr_mc/error.hpp"

namespace {

using zr_mc::Error;
using zr_net::error::DownloadError;

TEST(UsageTag, NotFoundSubjectsAndDownloads) {
    struct Case {
        const char* name;
        Error error;
        std::optional<std::string> tag;
    };
    const Case cases[] = {
        {"installer output", Error::not_found("x.jar (created by the mod loader installer)"), "loader-installer"},
        {"installer output wins over a loader label",
         Error::not_found("Forge 47.2.0 for Minecraft 1.20.1 (created by the mod loader installer)"),
         "loader-installer"},
        {"installer step input", Error::not_found("data/client.lzma (needed by installer step 2)"),
         "loader-installer"},
        {"client jar", Error::not_found("client jar of 1.20.1"), "client-jar"},
        {"modrinth files", Error::not_found("files of Modrinth version abc"), "modrinth"},
        {"modrinth", Error::not_found("Modrinth project sodium"), "modrinth"},
        {"loader label", Error::not_found("Forge 47.2.0 for Minecraft 1.20.1"), "loader-version"},
        {"instance", Error::not_found("instance survival"), "instance"},
        {"world", Error::not_found("world folder New World"), "world"},
        {"trash", Error::not_found("trash item 42"), "trash"},
        {"data folder", Error::not_found("user data directory"), "data-dir"},
        {"data folder and more", Error::not_found("user data directory!"), "other"},
        {"case matters", Error::not_found("Instance survival"), "other"},
        {"short", Error::not_found("jar"), "other"},
        {"empty", Error::not_found(""), "other"},
        {"loader host 404",
         Error::from_download(DownloadError::http_status("https://maven.fabricmc.net/x.json", 404)),
         "http404.loader"},
        {"checksum has no source", Error::from_download(DownloadError::checksum("/x", "a", "b")), "checksum.none"},
        {"invalid data", Error::invalid_data("x"), std::nullopt},
        {"offline", Error::offline(), std::nullopt},
        {"cancelled", Error::cancelled(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zr_mc::usage_tag(c.error), c.tag);
    }
}

TEST(ErrorText, TrashAndServerPing) {
    EXPECT_EQ(zr_mc::to_string(Error::trash("/home/p/saves/w", "no trash on this volume")),
              "could not move /home/p/saves/w to the trash: no trash on this volume");
    EXPECT_EQ(zr_mc::to_string(Error::server_ping("play.example:25565", "timed out")),
              "server ping to play.example:25565 failed: timed out");
}

}  // namespace
