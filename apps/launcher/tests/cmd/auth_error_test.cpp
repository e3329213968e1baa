// Sign-in and account failures as the page receives them: the support code, the player text
// in the UI language of the moment and the support report.
#include <gtest/gtest.h>

#include "error/cmd_error.hpp"
#include "zr_auth/error.hpp"

namespace {

using zorvanta_launcher_lib::error::CmdError;
namespace error = zorvanta_launcher_lib::error;
using zr_auth::AuthError;
using zr_auth::AuthErrorKind;
using zr_auth::AuthStep;

bool auth_english = false;
bool auth_probe() { return auth_english; }

struct AuthErrorToCommand : ::testing::Test {
    void SetUp() override { error::set_language_probe(&auth_probe); }
    void TearDown() override { error::set_language_probe(nullptr); }
};

TEST_F(AuthErrorToCommand, CodeTextAndReportFollowTheFailureAndTheLanguage) {
    struct Case {
        AuthError error;
        bool english;
        std::string code, message, report_part;
    };
    const Case cases[] = {
        {AuthError::microsoft_token(AuthStep::MicrosoftRefresh, 400, "invalid_grant", ""), true, "MSA-invalid_grant",
         "Your session expired. Sign in with your Microsoft account again.", "Adım: microsoft-refresh\nHTTP: 400\n"},
        {AuthError::microsoft_token(AuthStep::MicrosoftToken, 400, "invalid_grant", ""), true, "MSA-invalid_grant",
         "The sign-in confirmation is invalid or expired. Sign in again.", "Adım: microsoft-token\n"},
        {AuthError::microsoft_token(AuthStep::MicrosoftToken, 503, std::nullopt, ""), false, "MSA-503",
         "Microsoft giriş hizmetine şu an ulaşılamıyor. Biraz sonra tekrar dene.",
         "HTTP: 503\nZaman: "},
        {AuthError::xsts(401, 2148916233u, ""), true, "XSTS-2148916233",
         "This Microsoft account has no Xbox profile. Make a free one at xbox.com and try again.", "Adım: xsts\nHTTP: 401\n"},
        {AuthError::authorize("é", std::nullopt), true, "MSA-HATA", "The Microsoft sign-in page turned the request down. Try again.",
         "Adım: browser\n"},
        {AuthError::keychain("load", "locked", true), false, "KC-ERISIM",
         "Sistemin güvenli parola deposuna erişilemedi. Kilitliyse kilidini açıp tekrar dene. Linux'ta GNOME Keyring ya da "
         "KWallet gibi bir parola deposunun çalıştığından emin ol.",
         "Adım: keychain\n"},
        {AuthError::invalid_name(zr_auth::NameProblem::TooLong), true, "AD-GECERSIZ",
         "A player name can have at most 16 characters.", "Adım: offline\n"},
        {AuthError::about_account(AuthErrorKind::AccountNotFound, "3d5cec06-bd15-31fa-982f-5dac8c06f1c7"), false, "HESAP-YOK",
         "Hesap bulunamadı. Hesap listesi değişmiş olabilir, tekrar dene.",
         "Kod: HESAP-YOK\nZaman: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auth_english = c.english;
        auto mapped = CmdError::from_auth_error(c.error);
        EXPECT_EQ(mapped.code, c.code);
        EXPECT_EQ(mapped.message, c.message);
        EXPECT_TRUE(mapped.details.starts_with("Zorvanta Launcher hesap hatası\nKod: " + c.code + "\n")) << mapped.details;
        EXPECT_NE(mapped.details.find(c.report_part), std::string::npos) << mapped.details;
        EXPECT_NE(mapped.details.find("\nHata: " + zr_auth::tidy_error_text(zr_auth::to_string(c.error))), std::string::npos);
        EXPECT_FALSE(mapped.usage);
    }
}

}  // namespace
