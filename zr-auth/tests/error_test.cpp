#include "zr_auth/error.hpp"

#include <gtest/gtest.h>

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zr_auth::to_string(c.error));
        EXPECT_EQ(zr_auth::user_message(c.error, c.lang), c.text);
    }
}

}  // namespace
