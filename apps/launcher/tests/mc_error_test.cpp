// The game library's errors as command errors: the first matching row decides the code, usage
// data gets the finer cause only for network and missing-file errors, and names from the page
// must be one safe component.
#include "error/cmd_error.hpp"
#include "zr_mc/error.hpp"

#include <gtest/gtest.h>

namespace {

using zorvanta_launcher_lib::error::CmdError;
using zr_net::error::DownloadError;
using zr_net::error::TransportClass;
using zr_net::error::TransportError;

TEST(McErrorMapping, FirstMatchingRowDecides) {
    zorvanta_launcher_lib::error::set_language_probe([] { return true; });
    struct Case {
        const char* name;
        zr_mc::Error error;
        std::string code;
        std::optional<std::string> usage;
    };
    auto offline_batch = DownloadError::batch(3, 10, "request failed", true, "connect", "libraries");
    const Case cases[] = {
        {"cancelled", zr_mc::Error::cancelled(), "IPTAL", std::nullopt},
        {"download cancelled inside a batch", zr_mc::Error::from_download(DownloadError::cancelled()), "IPTAL",
         std::nullopt},
        {"not enough room", zr_mc::Error::not_enough_room(100, 80, 5), "DISK-DOLU", std::nullopt},
        {"full disk under a write", zr_mc::Error::io("/d/x", std::make_error_code(std::errc::no_space_on_device)),
         "DISK-DOLU", std::nullopt},
        {"offline", zr_mc::Error::offline(), "AG-YOK", std::nullopt},
        {"offline batch", zr_mc::Error::from_download(offline_batch), "AG-YOK", std::nullopt},
        {"server error",
         zr_mc::Error::from_download(DownloadError::http_status("https://libraries.minecraft.net/a.jar", 503)), "AG",
         "AG.http5xx.libraries"},
        {"checksum", zr_mc::Error::from_download(DownloadError::checksum("/x", "a", "b")), "AG", "AG.checksum.none"},
        {"write", zr_mc::Error::io("/d/x", std::make_error_code(std::errc::permission_denied)), "DISK", std::nullopt},
        {"version", zr_mc::Error::version_not_found("9.9"), "SURUM-YOK", std::nullopt},
        {"missing file", zr_mc::Error::not_found("client jar"), "BULUNAMADI", "BULUNAMADI.other"},
        {"missing installer output",
         zr_mc::Error::not_found("libraries/x.jar (created by the mod loader installer)"), "BULUNAMADI",
         "BULUNAMADI.loader-installer"},
        {"java", zr_mc::Error::java("none for 25"), "JAVA", std::nullopt},
        {"process", zr_mc::Error::process("exec failed"), "SUREC", std::nullopt},
        {"invalid data", zr_mc::Error::invalid_data("player name is empty"), "OYUN", std::nullopt},
        {"archive", zr_mc::Error::archive("/x.jar", "bad"), "OYUN", std::nullopt},
        {"not supported", zr_mc::Error::not_supported("x"), "OYUN", std::nullopt},
        {"trash", zr_mc::Error::trash("/d/w", "no trash here"), "OYUN", std::nullopt},
        {"server ping", zr_mc::Error::server_ping("play.example:25565", "timed out"), "OYUN", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mapped = CmdError::from_mc_error(c.error);
        EXPECT_EQ(mapped.code, c.code);
        EXPECT_EQ(mapped.usage, c.usage);
        EXPECT_EQ(mapped.details, zr_mc::to_string(c.error));
        EXPECT_FALSE(mapped.message.empty());
    }
    auto process = CmdError::from_mc_error(zr_mc::Error::process("exec failed"));
    EXPECT_EQ(process.message, "The game couldn't start. Try again.");
    EXPECT_EQ(process.details, "process error: exec failed");
    EXPECT_EQ(std::move(process).to_invoke_error().find("usage"), std::string::npos);
    zorvanta_launcher_lib::error::set_language_probe([] { return false; });
    EXPECT_EQ(CmdError::from_mc_error(zr_mc::Error::process("x")).message, "Oyun başlatılamadı. Tekrar dene.");
    zorvanta_launcher_lib::error::set_language_probe(nullptr);
}

TEST(McErrorMapping, SafeFileNames) {
    for (const char* name : {"...", "Yeni Dünya", "2024-05-01_12.30.00.png"})
        EXPECT_EQ(zorvanta_launcher_lib::error::safe_file_name(name).value_or(""), name);
    for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0b", 3)}) {
        auto refused = zorvanta_launcher_lib::error::safe_file_name(name);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error().code, "AD");
        EXPECT_EQ(refused.error().details, "invalid data: unsafe path component `" + name + "`");
    }
}

}  // namespace
