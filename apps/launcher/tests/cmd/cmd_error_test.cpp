#include <gtest/gtest.h>

#include "error/cmd_error.hpp"

namespace {

using zorvanta_launcher_lib::error::CmdError;
namespace error = zorvanta_launcher_lib::error;

bool english = false;
bool probe() { return english; }

struct LanguageFixture : ::testing::Test {
    void SetUp() override {
        english = false;
        error::set_language_probe(&probe);
    }
    void TearDown() override { error::set_language_probe(nullptr); }
};

using CmdErrorAnswer = LanguageFixture;

TEST_F(CmdErrorAnswer, WritesThreeMembersInOrderAndNeverUsage) {
    auto plain = CmdError::make("AG-YOK", "Ağ yok.", "");
    auto with_usage = plain;
    with_usage.usage = "AG.http5xx.libraries";
    EXPECT_EQ(std::move(plain).to_invoke_error(), R"({"code":"AG-YOK","message":"Ağ yok.","details":""})");
    EXPECT_EQ(std::move(with_usage).to_invoke_error(), R"({"code":"AG-YOK","message":"Ağ yok.","details":""})");

    auto escaped = CmdError::unexpected_with("line one\nline \"two\"");
    EXPECT_EQ(escaped.details, "line one\nline \"two\"");
    EXPECT_EQ(std::move(escaped).to_invoke_error(),
              R"({"code":"GENEL","message":"Beklenmeyen bir sorun oluştu. Tekrar dene. Sürerse ayrıntıları destek ekibine gönder.","details":"line one\nline \"two\""})");
}

TEST_F(CmdErrorAnswer, SharedAndDizTextsFollowTheLanguageAtTheMoment) {
    struct Case {
        CmdError (*make)();
        std::string_view code, english, turkish;
    };
    const Case cases[] = {
        {[] { return CmdError::cancelled("operation cancelled"); }, "IPTAL", "Cancelled.", "İşlem iptal edildi."},
        {[] { return CmdError::disk_full("No space left on device (os error 28)"); }, "DISK-DOLU",
         "The disk is full. Free up some space and try again.", "Diskte yer kalmadı. Biraz yer açıp tekrar dene."},
        {[] { return error::diz_bad_name("x"); }, "DIZ-AD",
         "The player name must be 3 to 16 characters: letters, numbers or underscores only.",
         "Oyuncu adı 3-16 karakter olmalı ve yalnızca harf, rakam ya da alt çizgi içermeli."},
        {[] { return error::diz_name_taken("x"); }, "DIZ-AD", "There's already an DIZ account with this name.",
         "Bu adla bir DIZ hesabı zaten var."},
        {[] { return error::diz_not_connected("x"); }, "DIZ-BAGLI-DEGIL", "This account isn't connected right now.",
         "Bu hesap şu an bağlı değil."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code));
        english = false;
        const auto turkish = c.make();
        english = true;
        const auto in_english = c.make();
        EXPECT_EQ(turkish.code, c.code);
        EXPECT_EQ(in_english.code, c.code);
        EXPECT_EQ(turkish.message, c.turkish);
        EXPECT_EQ(in_english.message, c.english);
        EXPECT_FALSE(turkish.usage);
    }
    EXPECT_EQ(CmdError::disk_full("No space left on device (os error 28)").details,
              "No space left on device (os error 28)");
}

TEST_F(CmdErrorAnswer, GeneralErrorInBothLanguagesByteForByte) {
    struct Case {
        bool english;
        std::string_view json;
    };
    const Case cases[] = {
        {false, R"({"code":"GENEL","message":"Beklenmeyen bir sorun oluştu. Tekrar dene. Sürerse ayrıntıları destek )"
                R"(ekibine gönder.","details":"io: disk\tfull"})"},
        {true, R"({"code":"GENEL","message":"Something unexpected went wrong. Try again. If it keeps happening, send )"
               R"(the details to support.","details":"io: disk\tfull"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        english = c.english;
        auto error = CmdError::unexpected_with("io: disk\tfull");
        error.usage = "AG.io.libraries";
        EXPECT_EQ(std::move(error).to_invoke_error(), c.json);
    }
}

TEST_F(CmdErrorAnswer, MessageFollowsTheLanguageAtTheMomentItIsMade) {
    auto before = CmdError::unexpected(std::runtime_error("disk on fire"));
    english = true;
    auto after = CmdError::unexpected_with("x");
    EXPECT_EQ(before.message, "Beklenmeyen bir sorun oluştu. Tekrar dene. Sürerse ayrıntıları destek ekibine gönder.");
    EXPECT_EQ(before.details, "disk on fire");
    EXPECT_EQ(after.message,
              "Something unexpected went wrong. Try again. If it keeps happening, send the details to support.");
    EXPECT_EQ(after.code, "GENEL");
    EXPECT_FALSE(after.usage);
}

TEST_F(CmdErrorAnswer, SizedDiskFullKeepsNumberAndUnitTogether) {
    const std::string nbsp = "\u00a0";
    english = true;
    auto en = CmdError::disk_space(1536ull * 1024 * 1024, 200ull * 1024, "needs more");
    EXPECT_EQ(en.code, "DISK-DOLU");
    EXPECT_EQ(en.message, "There isn't enough space on the disk. This needs 1.5" + nbsp + "GB, but only 200" + nbsp +
                              "KB is free.");
    EXPECT_EQ(en.details, "needs more");
    english = false;
    auto tr = CmdError::disk_space(1536ull * 1024 * 1024, 512, "");
    EXPECT_EQ(tr.message, "Diskte yeterli yer" + nbsp + "yok. Bunun için 1,5" + nbsp + "GB gerekiyor, 512" + nbsp + "B boş.");

    struct Case {
        std::uint64_t bytes;
        const char* english;
    };
    const Case sizes[] = {{0, "0 B"}, {1023, "1023 B"}, {1024, "1 KB"}, {1024 * 1024 - 1, "1 MB"},
                          {5ull << 40, "5 TB"}, {5000ull << 40, "5000 TB"}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.bytes);
        auto text = error::human_size(c.bytes, true);
        EXPECT_EQ(text.replace(text.find(nbsp), nbsp.size(), " "), c.english);
    }
}

}  // namespace
