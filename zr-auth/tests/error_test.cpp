#include "zr_auth/error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

TEST(TidyErrorText, CollapsesWhiteSpaceHidesLongWordsKeepsLinksAndCuts) {
    const std::string token(60, 'x');
    const std::string link = "https://login.example.test/" + std::string(63, 'p');
    std::string words;
    for (int i = 0; i < 67; ++i) words += "abcde ";  // 402 characters of short words
    words.pop_back();

    struct Case {
        std::string input, expected;
    };
    const Case cases[] = {
        {"  error:\t\tbad   request \n", "error: bad request"},
        {"token \"" + token + "\" refused", "token \"[gizlendi]\" refused"},
        {"see (" + link + ")", "see (" + link + ")"},
        {"a\u00a0\u2003b\u3000\u3000c", "a b c"},                       // Unicode blanks are blanks
        {std::string(39, 'k') + " " + std::string(40, 'k'), std::string(39, 'k') + " [gizlendi]"},
        {std::string(40, 'k') + ",x", "[gizlendi],x"},
        {"\u00e7" + std::string(39, 'k'), "[gizlendi]"},                  // characters, not bytes
        {words, words.substr(0, 400) + "…"},
        {"", ""},
        {" \n\t ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(zr_auth::tidy_error_text(c.input), c.expected);
    }
}

TEST(AuthError, KeychainDisplaysItsOperationAndTidiedMessage) {
    auto error = zr_auth::AuthError::keychain("save", "refused  " + std::string(50, 'z'), true);
    EXPECT_TRUE(error.unavailable);
    EXPECT_EQ(zr_auth::to_string(error), "keychain save failed: refused [gizlendi]");
}

TEST(AuthError, SupportCodesAndFailureClasses) {
    using zr_auth::AuthError;
    using zr_auth::AuthStep;
    using zr_auth::FailureClass;
    auto api = [](AuthStep step, std::uint16_t status) { return AuthError::minecraft_api(step, status, ""); };
    struct Case {
        AuthError error;
        std::string code;
        FailureClass cls;
    };
    const Case cases[] = {
        {AuthError::cancelled(), "IPTAL", FailureClass::Other},
        {AuthError::at_now(zr_auth::AuthErrorKind::BrowserTimeout), "MSA-ZAMANASIMI", FailureClass::Other},
        {AuthError::authorize("access_denied", std::nullopt), "MSA-access_denied", FailureClass::Other},
        {AuthError::authorize("?!", std::nullopt), "MSA-HATA", FailureClass::Other},
        {AuthError::microsoft_token(AuthStep::MicrosoftRefresh, 400, "invalid_grant", ""), "MSA-invalid_grant",
         FailureClass::NeedsRelogin},
        {AuthError::microsoft_token(AuthStep::MicrosoftToken, 400, "interaction_required", ""),
         "MSA-interaction_required", FailureClass::NeedsRelogin},
        {AuthError::microsoft_token(AuthStep::MicrosoftRefresh, 400, "Invalid_Grant", ""), "MSA-Invalid_Grant",
         FailureClass::Other},  // compared exactly
        {AuthError::microsoft_token(AuthStep::MicrosoftRefresh, 503, std::nullopt, ""), "MSA-503", FailureClass::Offline},
        {AuthError::xbox_live(429, ""), "XBL-429", FailureClass::Offline},
        {AuthError::xsts(401, 2148916233u, ""), "XSTS-2148916233", FailureClass::Other},
        {AuthError::xsts(503, std::nullopt, ""), "XSTS-503", FailureClass::Offline},
        {AuthError::xsts(503, 2148916233u, ""), "XSTS-2148916233", FailureClass::Other},
        {AuthError::minecraft_login(403, true, ""), "MC-APPREG", FailureClass::Other},
        {AuthError::minecraft_login(500, true, ""), "MC-APPREG", FailureClass::Other},
        {AuthError::minecraft_login(408, false, ""), "MC-408", FailureClass::Offline},
        {api(AuthStep::Profile, 500), "MC-PROFIL-500", FailureClass::Offline},
        {api(AuthStep::Cape, 404), "MC-PELERIN-404", FailureClass::Other},
        {api(AuthStep::Offline, 404), "MC-404", FailureClass::Other},
        {AuthError::network(AuthStep::Xsts, "refused"), "AG-BAGLANTI", FailureClass::Offline},
        {zr_auth::error_with_detail(AuthStep::Xsts, "x"), "XBL-VERI", FailureClass::Other},
        {zr_auth::error_with_detail(AuthStep::Profile, "x"), "VERI-BICIM", FailureClass::Other},
        {AuthError::keychain("load", "locked", true), "KC-ERISIM", FailureClass::Other},
        {AuthError::keychain("save", "x", false), "KC-HATA", FailureClass::Other},
        {AuthError::plain(zr_auth::AuthErrorKind::NoRefreshToken), "MSA-NOREFRESH", FailureClass::NeedsRelogin},
        {AuthError::plain(zr_auth::AuthErrorKind::DeviceCodeExpired), "MSA-expired_token", FailureClass::Other},
        {AuthError::plain(zr_auth::AuthErrorKind::DeviceCodeDeclined), "MSA-authorization_declined", FailureClass::Other},
        {AuthError::invalid_skin(zr_auth::SkinPngError::of(zr_auth::SkinPngErrorKind::TooLarge)), "SKIN-DOSYA", FailureClass::Other},
        {AuthError::plain(zr_auth::AuthErrorKind::NotInSkinHistory), "SKIN-GECMIS", FailureClass::Other},
        {AuthError::invalid_name(zr_auth::NameProblem::Taken), "AD-VAR", FailureClass::Other},
        {AuthError::invalid_name(zr_auth::NameProblem::TooLong), "AD-GECERSIZ", FailureClass::Other},
        {AuthError::about_account(zr_auth::AuthErrorKind::AccountNotFound, "a"), "HESAP-YOK", FailureClass::Other},
        {AuthError::about_account(zr_auth::AuthErrorKind::NotMicrosoftAccount, "a"), "HESAP-TUR", FailureClass::Other},
        {AuthError::about_account(zr_auth::AuthErrorKind::MissingSecrets, "a"), "KC-YOK", FailureClass::NeedsRelogin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zr_auth::to_string(c.error));
        EXPECT_EQ(zr_auth::support_code(c.error), c.code);
        EXPECT_EQ(zr_auth::failure_class(c.error), c.cls);
    }
    EXPECT_EQ(zr_auth::code_suffix(std::string(50, 'a')), std::string(40, 'a'));
    EXPECT_EQ(zr_auth::code_suffix("a-b c_d"), "abc_d");
}

TEST(AuthError, PlayerTextsFollowTheFailureItsWordAndStatus) {
    using zr_auth::AuthError;
    using zr_auth::AuthStep;
    using zr_lang::Lang;
    struct Case {
        AuthError error;
        Lang lang;
        std::string text;
    };
    const Case cases[] = {
        {AuthError::cancelled(), Lang::Tr, "Giriş iptal edildi."},
        {AuthError::authorize("ACCESS_DENIED", std::nullopt), Lang::En,
         "Permission wasn't given. To continue, accept the permission on the Microsoft page."},
        {AuthError::microsoft_token(AuthStep::MicrosoftRefresh, 400, "invalid_grant", ""), Lang::En,
         "Your session expired. Sign in with your Microsoft account again."},
        {AuthError::microsoft_token(AuthStep::MicrosoftToken, 400, "invalid_grant", ""), Lang::En,
         "The sign-in confirmation is invalid or expired. Sign in again."},
        {AuthError::microsoft_token(AuthStep::MicrosoftToken, 503, std::nullopt, ""), Lang::Tr,
         "Microsoft giriş hizmetine şu an ulaşılamıyor. Biraz sonra tekrar dene."},
        {AuthError::xsts(401, 2148916233u, ""), Lang::Tr,
         "Bu Microsoft hesabına bağlı bir Xbox profili yok. xbox.com'dan ücretsiz bir profil oluşturup tekrar dene."},
        {AuthError::xsts(503, 2148916230u, ""), Lang::En, "Couldn't finish the Xbox Live check. Try again."},
        {AuthError::xsts(503, std::nullopt, ""), Lang::En, "Xbox Live isn't answering right now. Try again in a bit."},
        {AuthError::minecraft_login(500, true, ""), Lang::En,
         "Signing in with Microsoft isn't working right now. The problem is in the launcher, not your account. "
         "Meanwhile you can play with a username."},
        {AuthError::minecraft_login(404, false, ""), Lang::En,
         "Minecraft's servers aren't answering right now. Try again in a bit."},
        {AuthError::minecraft_api(AuthStep::Skin, 429, ""), Lang::En,
         "Too many tries in a short time. Wait a few minutes and try again."},
        {AuthError::minecraft_api(AuthStep::Skin, 400, ""), Lang::Tr,
         "Minecraft bu skini kabul etmedi. 64×64 ya da 64×32 boyutunda bir PNG dosyası seç."},
        {AuthError::minecraft_api(AuthStep::Profile, 404, ""), Lang::En, "Couldn't get the Minecraft profile. Try again."},
        {AuthError::keychain("load", "locked", true), Lang::En,
         "Couldn't reach your system's secure password storage. If it's locked, unlock it and try again. On Linux, "
         "make sure a password store like GNOME Keyring or KWallet is running."},
        {AuthError::plain(zr_auth::AuthErrorKind::DeviceCodeDeclined), Lang::Tr,
         "Giriş isteği reddedildi. Devam etmek için isteği onayla."},
        {AuthError::invalid_skin(zr_auth::SkinPngError::bad_dimensions(64, 16)), Lang::En,
         "A skin must be 64×64 or 64×32 pixels."},
        {AuthError::invalid_name(zr_auth::NameProblem::InvalidCharacters), Lang::Tr,
         "Oyuncu adında yalnızca İngilizce harf, rakam ve alt çizgi (_) kullanılabilir. Boşluk ve Türkçe harf "
         "kullanılamaz."},
        {AuthError::about_account(zr_auth::AuthErrorKind::MissingSecrets, "a"), Lang::En,
         "This account's session wasn't found. Sign in with your Microsoft account again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zr_auth::to_string(c.error));
        EXPECT_EQ(zr_auth::user_message(c.error, c.lang), c.text);
    }
}

TEST(AuthError, DisplayTextsOfTheAccountAndSkinFailures) {
    using zr_auth::AuthError;
    using zr_auth::AuthErrorKind;
    const std::pair<AuthError, std::string> cases[] = {
        {AuthError::invalid_skin(zr_auth::SkinPngError::bad_dimensions(64, 16)),
         "invalid skin file: BadDimensions { width: 64, height: 16 }"},
        {AuthError::invalid_skin(zr_auth::SkinPngError::unreadable(zr_auth::io_kind_name({ENOENT, std::system_category()}))),
         "invalid skin file: Unreadable { kind: NotFound }"},
        {AuthError::invalid_name(zr_auth::NameProblem::InvalidCharacters), "invalid offline player name: InvalidCharacters"},
        {AuthError::about_account(AuthErrorKind::NotMicrosoftAccount, "3d5cec06-bd15-31fa-982f-5dac8c06f1c7"),
         "account 3d5cec06-bd15-31fa-982f-5dac8c06f1c7 is not a Microsoft account"},
        {AuthError::storage("write", "/d/accounts.json", {ENOSPC, std::system_category()}),
         "could not write /d/accounts.json: No space left on device (os error 28)"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(zr_auth::to_string(error), text);
}

// The support block: only the lines a failure has, its own time when it has one, and no
// token in it even when a server echoed one back.
TEST(AuthError, DetailsHoldTheLinesOfEachFailureAndNoToken) {
    using zr_auth::AuthError;
    const std::string token(64, 'T');
    auto refused = AuthError::microsoft_token(zr_auth::AuthStep::MicrosoftRefresh, 503, std::nullopt,
                                              "  upstream said \"" + token + "\"  ");
    refused.at = std::chrono::sys_days{std::chrono::March / 7 / 2025} + std::chrono::hours(18) + std::chrono::minutes(4) +
                 std::chrono::seconds(9);
    EXPECT_EQ(zr_auth::error_details(refused, "2.2.9"),
              "Zorvanta Launcher hesap hatası\n"
              "Kod: MSA-503\n"
              "Adım: microsoft-refresh\n"
              "HTTP: 503\n"
              "Zaman: 2025-03-07 18:04:09 UTC\n"
              "Sürüm: 2.2.9 (linux x86_64)\n"
              "Hata: Microsoft token request failed with HTTP 503 (no error code)\n"
              "Ayrıntı: upstream said \"[gizlendi]\"");

    auto cancelled = zr_auth::error_details(AuthError::cancelled(), "2.2.9");
    EXPECT_EQ(std::count(cancelled.begin(), cancelled.end(), '\n'), 4) << cancelled;
    EXPECT_NE(cancelled.find("Kod: IPTAL\nZaman: "), std::string::npos) << cancelled;
    EXPECT_TRUE(cancelled.ends_with("Hata: operation cancelled")) << cancelled;

    const auto missing = zr_auth::error_details(
        AuthError::about_account(zr_auth::AuthErrorKind::AccountNotFound, "3d5cec06-bd15-31fa-982f-5dac8c06f1c7"), "1");
    EXPECT_EQ(missing.find("Adım:"), std::string::npos);
    EXPECT_NE(missing.find("Zaman: 20"), std::string::npos);  // dated when made

    EXPECT_EQ(zr_auth::error_details(AuthError::network(zr_auth::AuthStep::Xsts, " \t "), "1").find("Ayrıntı"),
              std::string::npos);
    EXPECT_NE(zr_auth::error_details(AuthError::keychain("load", "locked", true), "1").find("Kod: KC-ERISIM\nAdım: keychain\n"),
              std::string::npos);
    EXPECT_TRUE(zr_auth::error_details(AuthError::invalid_skin(zr_auth::SkinPngError::bad_dimensions(64, 16)), "1")
                    .ends_with("Ayrıntı: 64x16"));
}

}  // namespace
