#include "zr_auth/error.hpp"

#include "text.hpp"

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace zr_auth {
using detail::is_white_space;
using detail::next_character;

namespace {

bool is_word_break(char32_t c) {
    switch (c) {
        case '"': case '\'': case '{': case '}': case '[': case ']':
        case '(': case ')': case ',': case ';': case '<': case '>': return true;
        default: return false;
    }
}

}  // namespace

namespace {

AuthError refusal(AuthErrorKind kind, std::uint16_t status, std::string_view detail) {
    auto error = AuthError::at_now(kind);
    error.status = status;
    error.detail = tidy_error_text(detail);
    return error;
}

}  // namespace

std::string_view to_string(AuthStep step) {
    switch (step) {
        case AuthStep::Browser: return "browser";
        case AuthStep::MicrosoftToken: return "microsoft-token";
        case AuthStep::MicrosoftRefresh: return "microsoft-refresh";
        case AuthStep::DeviceCode: return "device-code";
        case AuthStep::XboxLive: return "xbox-live";
        case AuthStep::Xsts: return "xsts";
        case AuthStep::MinecraftLogin: return "minecraft-login";
        case AuthStep::Profile: return "profile";
        case AuthStep::Skin: return "skin";
        case AuthStep::Cape: return "cape";
        case AuthStep::Texture: return "texture";
        case AuthStep::Keychain: return "keychain";
        case AuthStep::Storage: return "storage";
        case AuthStep::Migration: return "migration";
        case AuthStep::Offline: return "offline";
    }
    return "browser";
}

AuthError AuthError::cancelled() {
    AuthError error;
    error.kind = AuthErrorKind::Cancelled;
    return error;
}

AuthError AuthError::network(AuthStep step, std::string_view message) {
    auto error = at_now(AuthErrorKind::Network);
    error.step = step;
    error.message = tidy_error_text(message);
    return error;
}

AuthError AuthError::microsoft_token(AuthStep step, std::uint16_t status, std::optional<std::string> word,
                                     std::string_view detail) {
    auto error = refusal(AuthErrorKind::MicrosoftToken, status, detail);
    error.step = step;
    error.error = std::move(word);
    return error;
}


AuthError AuthError::xbox_live(std::uint16_t status, std::string_view detail) {
    return refusal(AuthErrorKind::XboxLive, status, detail);
}

AuthError AuthError::xsts(std::uint16_t status, std::optional<std::uint64_t> xerr, std::string_view detail) {
    auto error = refusal(AuthErrorKind::Xsts, status, detail);
    error.xerr = xerr;
    return error;
}

AuthError AuthError::minecraft_login(std::uint16_t status, bool app_registration, std::string_view detail) {
    auto error = refusal(AuthErrorKind::MinecraftLogin, status, detail);
    error.app_registration = app_registration;
    return error;
}

AuthError AuthError::at_now(AuthErrorKind kind) {
    AuthError error;
    error.kind = kind;
    error.at = std::chrono::system_clock::now();
    return error;
}

AuthError AuthError::no_profile() { return at_now(AuthErrorKind::NoProfile); }

AuthError AuthError::loopback(std::string_view message) {
    auto error = at_now(AuthErrorKind::Loopback);
    error.message = tidy_error_text(message);
    return error;
}

AuthError AuthError::authorize(std::string word, std::optional<std::string_view> description) {
    auto error = at_now(AuthErrorKind::Authorize);
    error.error = std::move(word);
    if (description)
        error.description = tidy_error_text(*description);
    return error;
}

AuthError AuthError::minecraft_api(AuthStep step, std::uint16_t status, std::string_view detail) {
    auto error = refusal(AuthErrorKind::MinecraftApi, status, detail);
    error.step = step;
    return error;
}

AuthError error_with_detail(AuthStep step, std::string_view text) {
    auto error = AuthError::at_now(AuthErrorKind::UnexpectedResponse);
    error.step = step;
    error.detail = tidy_error_text(text);
    return error;
}

AuthError AuthError::storage(std::string op, std::filesystem::path path, std::error_code source) {
    auto error = at_now(AuthErrorKind::Storage);
    error.op = std::move(op);
    error.path = std::move(path);
    error.source = source;
    return error;
}

AuthError AuthError::keychain(std::string op, std::string_view message, bool unavailable) {
    auto error = at_now(AuthErrorKind::Keychain);
    error.op = std::move(op);
    error.message = tidy_error_text(message);
    error.unavailable = unavailable;
    return error;
}

AuthError AuthError::plain(AuthErrorKind kind) {
    switch (kind) {
        case AuthErrorKind::Cancelled:
        case AuthErrorKind::NotInSkinHistory: {
            AuthError error;
            error.kind = kind;
            return error;
        }
        default: return at_now(kind);
    }
}

AuthError AuthError::invalid_skin(SkinPngError problem) {
    AuthError error;
    error.kind = AuthErrorKind::InvalidSkinFile;
    error.skin_problem = std::move(problem);
    return error;
}

AuthError AuthError::invalid_name(NameProblem problem) {
    AuthError error;
    error.kind = AuthErrorKind::InvalidOfflineName;
    error.name_problem = problem;
    return error;
}

AuthError AuthError::about_account(AuthErrorKind kind, std::string account_id) {
    AuthError error;
    error.kind = kind;
    error.account_id = std::move(account_id);
    return error;
}

std::string debug_string(const SkinPngError& error) {
    switch (error.kind) {
        case SkinPngErrorKind::NotPng: return "NotPng";
        case SkinPngErrorKind::BadDimensions:
            return "BadDimensions { width: " + std::to_string(error.width) + ", height: " + std::to_string(error.height) + " }";
        case SkinPngErrorKind::TooLarge: return "TooLarge";
        case SkinPngErrorKind::InvalidUrl: return "InvalidUrl";
        case SkinPngErrorKind::Unreadable: return "Unreadable { kind: " + error.io_kind + " }";
    }
    return "NotPng";
}

std::string io_kind_name(std::error_code error) {
    if (error.category() != std::system_category() && error.category() != std::generic_category()) return "Other";
    switch (error.value()) {
        case ENOENT: return "NotFound";
        case EACCES:
        case EPERM: return "PermissionDenied";
        case EEXIST: return "AlreadyExists";
        case EINVAL: return "InvalidInput";
        case EISDIR: return "IsADirectory";
        case ENOTDIR: return "NotADirectory";
        case EINTR: return "Interrupted";
        case ENOSPC: return "StorageFull";
        case EROFS: return "ReadOnlyFilesystem";
        case EILSEQ: return "InvalidData";
        case ETIMEDOUT: return "TimedOut";
        default: return "Other";
    }
}

std::string_view to_string(NameProblem problem) {
    switch (problem) {
        case NameProblem::Empty: return "Empty";
        case NameProblem::TooShort: return "TooShort";
        case NameProblem::TooLong: return "TooLong";
        case NameProblem::InvalidCharacters: return "InvalidCharacters";
        case NameProblem::Taken: return "Taken";
    }
    return "Empty";
}

namespace {

// The operating system's wording of an I/O error with its number, as support reads it.
std::string os_error_text(std::error_code error) {
    return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace

std::string to_string(const AuthError& error) {
    switch (error.kind) {
        case AuthErrorKind::Storage: return "could not " + error.op + " " + error.path.string() + ": " + os_error_text(error.source);
        case AuthErrorKind::NoRefreshToken: return "no Microsoft refresh token is stored";
        case AuthErrorKind::DeviceCodeExpired: return "the device code expired before sign-in completed";
        case AuthErrorKind::DeviceCodeDeclined: return "the device code sign-in was declined";
        case AuthErrorKind::InvalidSkinFile: return "invalid skin file: " + debug_string(error.skin_problem);
        case AuthErrorKind::NotInSkinHistory: return "the skin is not in the account's skin history";
        case AuthErrorKind::InvalidOfflineName: return "invalid offline player name: " + std::string(to_string(error.name_problem));
        case AuthErrorKind::AccountNotFound: return "account " + error.account_id + " not found";
        case AuthErrorKind::NotMicrosoftAccount: return "account " + error.account_id + " is not a Microsoft account";
        case AuthErrorKind::MissingSecrets: return "no stored session for account " + error.account_id;
        case AuthErrorKind::Keychain: return "keychain " + error.op + " failed: " + error.message;
        case AuthErrorKind::Cancelled: return "operation cancelled";
        case AuthErrorKind::BrowserTimeout: return "timed out waiting for the browser sign-in";
        case AuthErrorKind::Loopback: return "could not start the local sign-in listener: " + error.message;
        case AuthErrorKind::StateMismatch: return "sign-in response state did not match the request";
        case AuthErrorKind::MissingCode: return "sign-in response carried no authorization code";
        case AuthErrorKind::Authorize: return "Microsoft authorization failed: " + error.error.value_or("");
        case AuthErrorKind::MicrosoftToken:
            return "Microsoft token request failed with HTTP " + std::to_string(error.status) + " (" +
                   error.error.value_or("no error code") + ")";
        case AuthErrorKind::XboxLive: return "Xbox Live authentication failed with HTTP " + std::to_string(error.status);
        case AuthErrorKind::Xsts:
            return "XSTS authorization failed with HTTP " + std::to_string(error.status) + " (XErr " +
                   (error.xerr ? "Some(" + std::to_string(*error.xerr) + ")" : std::string("None")) + ")";
        case AuthErrorKind::MinecraftLogin: return "Minecraft login failed with HTTP " + std::to_string(error.status);
        case AuthErrorKind::NoProfile: return "this account owns Minecraft but has no Java Edition profile yet";
        case AuthErrorKind::MinecraftApi:
            return "Minecraft Services request failed at " + std::string(to_string(error.step)) + " with HTTP " +
                   std::to_string(error.status);
        case AuthErrorKind::Network: return "network error at " + std::string(to_string(error.step)) + ": " + error.message;
        case AuthErrorKind::UnexpectedResponse:
            return "unexpected response at " + std::string(to_string(error.step)) + ": " + error.detail;
    }
    return "account error";
}

std::string tidy_error_text(std::string_view text) {
    std::string out;
    std::string word;
    std::size_t word_characters = 0;
    auto end_word = [&] {
        if (word_characters < 40 || word.starts_with("http"))
            out += word;
        else
            out += "[gizlendi]";
        word.clear();
        word_characters = 0;
    };
    for (std::size_t at = 0; at < text.size();) {
        const auto [length, code] = next_character(text, at);
        const std::string_view piece = text.substr(at, length);
        at += length;
        if (is_white_space(code)) {
            end_word();
            if (!out.ends_with(' '))
                out += ' ';
        } else if (is_word_break(code)) {
            end_word();
            out += piece;
        } else {
            word += piece;
            ++word_characters;
        }
    }
    end_word();
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    out = out.substr(first, out.find_last_not_of(' ') - first + 1);

    std::size_t characters = 0;
    for (std::size_t at = 0; at < out.size(); ++characters) {
        if (characters == 400)
            return out.substr(0, at) + "…";
        at += next_character(out, at).first;
    }
    return out;
}

namespace {

// Too busy or away for now: 5xx, a request time-out or too many requests.
bool busy(std::uint16_t status) { return status >= 500 || status == 408 || status == 429; }

}  // namespace

std::string_view to_string(FailureClass value) {
    switch (value) {
        case FailureClass::NeedsRelogin: return "NeedsRelogin";
        case FailureClass::Offline: return "Offline";
        case FailureClass::Other: return "Other";
    }
    return "Other";
}

FailureClass failure_class(const AuthError& error) {
    switch (error.kind) {
        case AuthErrorKind::MicrosoftToken: {
            const auto word = error.error.value_or("");
            if (word == "invalid_grant" || word == "login_required" || word == "consent_required" ||
                word == "interaction_required")
                return FailureClass::NeedsRelogin;
            return busy(error.status) ? FailureClass::Offline : FailureClass::Other;
        }
        case AuthErrorKind::XboxLive:
        case AuthErrorKind::MinecraftApi: return busy(error.status) ? FailureClass::Offline : FailureClass::Other;
        case AuthErrorKind::Xsts: return !error.xerr && busy(error.status) ? FailureClass::Offline : FailureClass::Other;
        case AuthErrorKind::MinecraftLogin:
            return !error.app_registration && busy(error.status) ? FailureClass::Offline : FailureClass::Other;
        case AuthErrorKind::Network: return FailureClass::Offline;
        case AuthErrorKind::NoRefreshToken:
        case AuthErrorKind::MissingSecrets: return FailureClass::NeedsRelogin;
        case AuthErrorKind::DeviceCodeExpired:
        case AuthErrorKind::DeviceCodeDeclined:
        case AuthErrorKind::InvalidSkinFile:
        case AuthErrorKind::NotInSkinHistory:
        case AuthErrorKind::InvalidOfflineName:
        case AuthErrorKind::AccountNotFound:
        case AuthErrorKind::NotMicrosoftAccount:
        case AuthErrorKind::Cancelled:
        case AuthErrorKind::BrowserTimeout:
        case AuthErrorKind::Loopback:
        case AuthErrorKind::StateMismatch:
        case AuthErrorKind::MissingCode:
        case AuthErrorKind::Authorize:
        case AuthErrorKind::NoProfile:
        case AuthErrorKind::UnexpectedResponse:
        case AuthErrorKind::Keychain:
        case AuthErrorKind::Storage: return FailureClass::Other;
    }
    return FailureClass::Other;
}

std::string code_suffix(std::string_view word) {
    std::string kept;
    for (char c : word) {
        if (kept.size() == 40)
            break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            kept += c;
    }
    return kept.empty() ? "HATA" : kept;
}

std::string support_code(const AuthError& error) {
    const std::string status = std::to_string(error.status);
    switch (error.kind) {
        case AuthErrorKind::Cancelled: return "IPTAL";
        case AuthErrorKind::BrowserTimeout: return "MSA-ZAMANASIMI";
        case AuthErrorKind::Loopback: return "AG-YEREL";
        case AuthErrorKind::StateMismatch: return "MSA-STATE";
        case AuthErrorKind::MissingCode: return "MSA-NOCODE";
        case AuthErrorKind::Authorize: return "MSA-" + code_suffix(error.error.value_or(""));
        case AuthErrorKind::MicrosoftToken: return "MSA-" + (error.error ? code_suffix(*error.error) : status);
        case AuthErrorKind::XboxLive: return "XBL-" + status;
        case AuthErrorKind::Xsts: return "XSTS-" + (error.xerr ? std::to_string(*error.xerr) : status);
        case AuthErrorKind::MinecraftLogin: return error.app_registration ? "MC-APPREG" : "MC-" + status;
        case AuthErrorKind::NoProfile: return "MC-PROFILYOK";
        case AuthErrorKind::MinecraftApi:
            if (error.step == AuthStep::Profile) return "MC-PROFIL-" + status;
            if (error.step == AuthStep::Skin) return "MC-SKIN-" + status;
            if (error.step == AuthStep::Cape) return "MC-PELERIN-" + status;
            if (error.step == AuthStep::Texture) return "MC-DOKU-" + status;
            return "MC-" + status;
        case AuthErrorKind::Network: return "AG-BAGLANTI";
        case AuthErrorKind::UnexpectedResponse:
            return error.step == AuthStep::XboxLive || error.step == AuthStep::Xsts ? "XBL-VERI" : "VERI-BICIM";
        case AuthErrorKind::Keychain: return error.unavailable ? "KC-ERISIM" : "KC-HATA";
        case AuthErrorKind::Storage: return "DOSYA-HATA";
        case AuthErrorKind::NoRefreshToken: return "MSA-NOREFRESH";
        case AuthErrorKind::DeviceCodeExpired: return "MSA-expired_token";
        case AuthErrorKind::DeviceCodeDeclined: return "MSA-authorization_declined";
        case AuthErrorKind::InvalidSkinFile: return "SKIN-DOSYA";
        case AuthErrorKind::NotInSkinHistory: return "SKIN-GECMIS";
        case AuthErrorKind::InvalidOfflineName: return error.name_problem == NameProblem::Taken ? "AD-VAR" : "AD-GECERSIZ";
        case AuthErrorKind::AccountNotFound: return "HESAP-YOK";
        case AuthErrorKind::NotMicrosoftAccount: return "HESAP-TUR";
        case AuthErrorKind::MissingSecrets: return "KC-YOK";
    }
    return "GENEL";
}

namespace {

// The websites the player is sent to, written as players type them.
constexpr std::string_view xbox_site = "xbox.com";
constexpr std::string_view game_site = "minecraft.net";

bool relogin_word(std::string_view word) {
    return word == "invalid_grant" || word == "login_required" || word == "consent_required" ||
           word == "interaction_required";
}

std::string xsts_message(const AuthError& error, bool en) {
    const std::string site(xbox_site);
    if (!error.xerr)
        return busy(error.status) ? (en ? "Xbox Live isn't answering right now. Try again in a bit."
                                        : "Xbox Live şu an yanıt vermiyor. Biraz sonra tekrar dene.")
                                  : (en ? "Couldn't finish the Xbox Live check. Try again."
                                        : "Xbox Live doğrulaması tamamlanamadı. Tekrar dene.");
    switch (*error.xerr) {
        case 2148916227u:
            return en ? "Xbox has banned this Microsoft account, so it can't sign in to Minecraft."
                      : "Bu Microsoft hesabı Xbox tarafından engellendiği için Minecraft'a giriş yapılamıyor.";
        case 2148916229u:
            return en ? "Online play is restricted on your account. Your parents can allow it in Microsoft's family settings."
                      : "Hesabında çevrimiçi oyun izni kısıtlanmış. Ailen bu izni Microsoft aile ayarlarından açabilir.";
        case 2148916233u:
            return en ? "This Microsoft account has no Xbox profile. Make a free one at " + site + " and try again."
                      : "Bu Microsoft hesabına bağlı bir Xbox profili yok. " + site +
                            "'dan ücretsiz bir profil oluşturup tekrar dene.";
        case 2148916234u:
            return en ? "The Xbox terms aren't accepted yet. Sign in at " + site + ", accept them, then try again."
                      : "Xbox kullanım koşulları henüz kabul edilmemiş. " + site +
                            "'da giriş yapıp koşulları kabul et, sonra tekrar dene.";
        case 2148916235u:
            return en ? "Xbox Live isn't available in the country or region your account is registered in."
                      : "Xbox Live, hesabının kayıtlı olduğu ülkede veya bölgede kullanılamıyor.";
        case 2148916236u:
        case 2148916237u:
            return en ? "Your account needs adult verification. Finish it at " + site + " and try again."
                      : "Hesabın için yetişkin doğrulaması gerekiyor. " + site +
                            "'da doğrulamayı tamamlayıp tekrar dene.";
        case 2148916238u:
            return en ? "This is a child account. To use Xbox Live, an adult needs to add it to a Microsoft family group."
                      : "Bu hesap bir çocuk hesabı. Xbox Live'a girebilmesi için bir yetişkinin bu hesabı Microsoft aile "
                        "grubuna eklemesi gerekiyor.";
        default:
            return en ? "Couldn't finish the Xbox Live check. Try again." : "Xbox Live doğrulaması tamamlanamadı. Tekrar dene.";
    }
}

std::string game_message(const AuthError& error, bool en) {
    const auto status = error.status;
    const bool login = error.kind == AuthErrorKind::MinecraftLogin;
    if (login && error.app_registration)
        return en ? "Signing in with Microsoft isn't working right now. The problem is in the launcher, not your account. "
                    "Meanwhile you can play with a username."
                  : "Microsoft ile giriş şu an kullanılamıyor. Sorun hesabında değil, launcher'da. Bu sürede oyuncu "
                    "adıyla oynayabilirsin.";
    if (login && (status == 401 || status == 403))
        return en ? "Your Minecraft account couldn't be verified. Make sure you bought the game with this Microsoft account."
                  : "Minecraft hesabın doğrulanamadı. Oyunu bu Microsoft hesabıyla satın aldığından emin ol.";
    if (status == 429)
        return en ? "Too many tries in a short time. Wait a few minutes and try again."
                  : "Kısa sürede çok fazla deneme yapıldı. Birkaç dakika bekleyip tekrar dene.";
    if (login || status >= 500 || status == 408)
        return en ? "Minecraft's servers aren't answering right now. Try again in a bit."
                  : "Minecraft sunucuları şu an yanıt vermiyor. Biraz sonra tekrar dene.";
    if (error.step == AuthStep::Skin && status == 400)
        return en ? "Minecraft didn't accept this skin. Pick a 64×64 or 64×32 PNG file."
                  : "Minecraft bu skini kabul etmedi. 64×64 ya da 64×32 boyutunda bir PNG dosyası seç.";
    if (error.step == AuthStep::Skin)
        return en ? "Couldn't change the skin. Try again." : "Skin güncellenemedi. Tekrar dene.";
    if (error.step == AuthStep::Cape)
        return en ? "Couldn't change the cape. Try again." : "Pelerin değiştirilemedi. Tekrar dene.";
    if (error.step == AuthStep::Texture)
        return en ? "Couldn't download the skin picture. Try again." : "Skin görüntüsü indirilemedi. Tekrar dene.";
    return en ? "Couldn't get the Minecraft profile. Try again." : "Minecraft profili alınamadı. Tekrar dene.";
}

std::string skin_file_message(const SkinPngError& problem, bool en) {
    switch (problem.kind) {
        case SkinPngErrorKind::NotPng:
            return en ? "This file isn't a PNG. Pick a 64×64 or 64×32 PNG file as the skin."
                      : "Bu dosya PNG değil. Skin olarak 64×64 ya da 64×32 boyutunda bir PNG dosyası seç.";
        case SkinPngErrorKind::BadDimensions:
            return en ? "A skin must be 64×64 or 64×32 pixels." : "Skin 64×64 ya da 64×32 piksel olmalı.";
        case SkinPngErrorKind::TooLarge:
            return en ? "The skin file is too big. Pick a smaller PNG file."
                      : "Skin dosyası çok büyük. Daha küçük bir PNG dosyası seç.";
        case SkinPngErrorKind::InvalidUrl:
            return en ? "That skin link isn't valid. Type a link to a picture."
                      : "Bu skin bağlantısı geçerli değil. Bir görsel bağlantısı yaz.";
        case SkinPngErrorKind::Unreadable:
            return en ? "Couldn't read the skin file. Make sure it's still there and try again."
                      : "Skin dosyası okunamadı. Dosyanın yerinde olduğundan emin olup tekrar dene.";
    }
    return {};
}

std::string name_message(NameProblem problem, bool en) {
    switch (problem) {
        case NameProblem::Empty: return en ? "Type a player name." : "Bir oyuncu adı yaz.";
        case NameProblem::TooShort:
            return en ? "A player name needs at least 3 characters." : "Oyuncu adı en az 3 karakter olmalı.";
        case NameProblem::TooLong:
            return en ? "A player name can have at most 16 characters." : "Oyuncu adı en fazla 16 karakter olabilir.";
        case NameProblem::InvalidCharacters:
            return en ? "A player name can only use the letters A to Z, numbers and underscores (_), with no spaces or "
                        "special letters."
                      : "Oyuncu adında yalnızca İngilizce harf, rakam ve alt çizgi (_) kullanılabilir. Boşluk ve Türkçe "
                        "harf kullanılamaz.";
        case NameProblem::Taken: return en ? "You already have an account with this name." : "Bu adla bir hesabın zaten var.";
    }
    return {};
}

}  // namespace

std::string user_message(const AuthError& error, zr_lang::Lang lang) {
    const bool en = lang == zr_lang::Lang::En;
    switch (error.kind) {
        case AuthErrorKind::Cancelled: return en ? "Sign-in cancelled." : "Giriş iptal edildi.";
        case AuthErrorKind::BrowserTimeout:
            return en ? "Sign-in timed out. Finish the steps in your browser within five minutes and try again."
                      : "Giriş süresi doldu. Tarayıcıdaki adımları beş dakika içinde tamamlayıp tekrar dene.";
        case AuthErrorKind::Loopback:
            return en ? "The sign-in answer didn't come back from the browser. Your security software may be blocking the "
                        "launcher. Allow it and try again."
                      : "Giriş yanıtı tarayıcıdan alınamadı. Güvenlik yazılımın launcher'ı engelliyor olabilir. İzin verip "
                        "tekrar dene.";
        case AuthErrorKind::StateMismatch:
            return en ? "The sign-in answer couldn't be verified, so sign-in stopped to keep you safe. Try again."
                      : "Giriş yanıtı doğrulanamadı, güvenliğin için giriş durduruldu. Tekrar dene.";
        case AuthErrorKind::MissingCode:
            return en ? "Microsoft didn't confirm the sign-in. Try again." : "Microsoft'tan giriş onayı alınamadı. Tekrar dene.";
        case AuthErrorKind::Authorize:
            if (detail::equals_ignoring_ascii_case(error.error.value_or(""), "access_denied"))
                return en ? "Permission wasn't given. To continue, accept the permission on the Microsoft page."
                          : "Giriş izni verilmedi. Devam etmek için Microsoft sayfasında istenen izni onayla.";
            return en ? "The Microsoft sign-in page turned the request down. Try again."
                      : "Microsoft giriş sayfası isteği reddetti. Tekrar dene.";
        case AuthErrorKind::MicrosoftToken: {
            const auto word = error.error.value_or("");
            if (relogin_word(word) && error.step == AuthStep::MicrosoftRefresh)
                return en ? "Your session expired. Sign in with your Microsoft account again."
                          : "Oturumunun süresi doldu. Microsoft hesabınla yeniden giriş yap.";
            if (relogin_word(word))
                return en ? "The sign-in confirmation is invalid or expired. Sign in again."
                          : "Giriş onayı geçersiz ya da süresi dolmuş. Yeniden giriş yap.";
            if (word == "invalid_client" || word == "unauthorized_client")
                return en ? "Signing in with Microsoft isn't working right now. Update the launcher. If it keeps happening, "
                            "write to our support team."
                          : "Microsoft ile giriş şu an kullanılamıyor. Launcher'ı güncelle. Sorun sürerse destek ekibimize yaz.";
            if (busy(error.status))
                return en ? "Microsoft's sign-in service can't be reached right now. Try again in a bit."
                          : "Microsoft giriş hizmetine şu an ulaşılamıyor. Biraz sonra tekrar dene.";
            return en ? "Couldn't finish signing in with Microsoft. Try again." : "Microsoft girişi tamamlanamadı. Tekrar dene.";
        }
        case AuthErrorKind::XboxLive:
            if (busy(error.status))
                return en ? "Xbox Live isn't answering right now. Try again in a bit."
                          : "Xbox Live şu an yanıt vermiyor. Biraz sonra tekrar dene.";
            return en ? "Couldn't sign in to Xbox Live. Make sure your Microsoft account has an Xbox profile and try again."
                      : "Xbox Live oturumu açılamadı. Microsoft hesabının bir Xbox profili olduğundan emin olup tekrar dene.";
        case AuthErrorKind::Xsts: return xsts_message(error, en);
        case AuthErrorKind::MinecraftLogin:
        case AuthErrorKind::MinecraftApi: return game_message(error, en);
        case AuthErrorKind::NoProfile:
            return en ? "This account owns Minecraft: Java Edition but has no player profile yet. Sign in at " +
                            std::string(game_site) + ", pick your player name, then try again."
                      : "Bu hesapta Minecraft: Java Edition var ama henüz oyuncu profili yok. " + std::string(game_site) +
                            "'te giriş yapıp oyuncu adını seç, sonra tekrar dene.";
        case AuthErrorKind::Network:
            return en ? "Couldn't reach the servers. Check your internet connection and try again."
                      : "Sunuculara ulaşılamadı. İnternet bağlantını kontrol edip tekrar dene.";
        case AuthErrorKind::UnexpectedResponse:
            return en ? "The server sent an unexpected answer. Try again." : "Sunucudan beklenmedik bir yanıt geldi. Tekrar dene.";
        case AuthErrorKind::Keychain:
            if (error.unavailable)
                return en ? "Couldn't reach your system's secure password storage. If it's locked, unlock it and try again. "
                            "On Linux, make sure a password store like GNOME Keyring or KWallet is running."
                          : "Sistemin güvenli parola deposuna erişilemedi. Kilitliyse kilidini açıp tekrar dene. Linux'ta "
                            "GNOME Keyring ya da KWallet gibi bir parola deposunun çalıştığından emin ol.";
            return en ? "Something went wrong with your system's secure password storage. Try again."
                      : "Sistemin güvenli parola deposunda bir sorun oluştu. Tekrar dene.";
        case AuthErrorKind::NoRefreshToken:
            return en ? "Your session expired. Sign in with your Microsoft account again."
                      : "Oturumunun süresi doldu. Microsoft hesabınla yeniden giriş yap.";
        case AuthErrorKind::DeviceCodeExpired:
            return en ? "The sign-in code expired. Get a new code and try again."
                      : "Giriş kodunun süresi doldu. Yeni bir kod alıp tekrar dene.";
        case AuthErrorKind::DeviceCodeDeclined:
            return en ? "The sign-in request was declined. Accept the request to continue."
                      : "Giriş isteği reddedildi. Devam etmek için isteği onayla.";
        case AuthErrorKind::InvalidSkinFile: return skin_file_message(error.skin_problem, en);
        case AuthErrorKind::NotInSkinHistory:
            return en ? "This skin isn't in your history anymore." : "Bu skin artık geçmişte yok.";
        case AuthErrorKind::InvalidOfflineName: return name_message(error.name_problem, en);
        case AuthErrorKind::AccountNotFound:
            return en ? "Account not found. The account list may have changed. Try again."
                      : "Hesap bulunamadı. Hesap listesi değişmiş olabilir, tekrar dene.";
        case AuthErrorKind::NotMicrosoftAccount:
            return en ? "This only works with Microsoft accounts." : "Bu işlem yalnızca Microsoft hesaplarında kullanılabilir.";
        case AuthErrorKind::MissingSecrets:
            return en ? "This account's session wasn't found. Sign in with your Microsoft account again."
                      : "Bu hesabın oturum bilgileri bulunamadı. Microsoft hesabınla yeniden giriş yap.";
        case AuthErrorKind::Storage:
            if (error.op == "read")
                return en ? "Couldn't read the account details. Make sure the launcher can access its data folder and try again."
                          : "Hesap bilgileri okunamadı. Veri klasörüne erişim izni olduğundan emin olup tekrar dene.";
            return en ? "Couldn't save the account details. Make sure there's space on the disk and the launcher can write "
                        "to its data folder."
                      : "Hesap bilgileri kaydedilemedi. Diskte yer olduğundan ve veri klasörüne yazma izni bulunduğundan "
                        "emin ol.";
    }
    return {};
}

namespace {

// The step line of the details, none for the kinds that have no step.
std::optional<AuthStep> details_step(const AuthError& error) {
    switch (error.kind) {
        case AuthErrorKind::MicrosoftToken:
        case AuthErrorKind::MinecraftApi:
        case AuthErrorKind::Network:
        case AuthErrorKind::UnexpectedResponse: return error.step;
        case AuthErrorKind::BrowserTimeout:
        case AuthErrorKind::Loopback:
        case AuthErrorKind::StateMismatch:
        case AuthErrorKind::MissingCode:
        case AuthErrorKind::Authorize: return AuthStep::Browser;
        case AuthErrorKind::NoRefreshToken: return AuthStep::MicrosoftRefresh;
        case AuthErrorKind::DeviceCodeExpired:
        case AuthErrorKind::DeviceCodeDeclined: return AuthStep::DeviceCode;
        case AuthErrorKind::XboxLive: return AuthStep::XboxLive;
        case AuthErrorKind::Xsts: return AuthStep::Xsts;
        case AuthErrorKind::MinecraftLogin: return AuthStep::MinecraftLogin;
        case AuthErrorKind::NoProfile: return AuthStep::Profile;
        case AuthErrorKind::InvalidSkinFile:
        case AuthErrorKind::NotInSkinHistory: return AuthStep::Skin;
        case AuthErrorKind::InvalidOfflineName: return AuthStep::Offline;
        case AuthErrorKind::MissingSecrets:
        case AuthErrorKind::Keychain: return AuthStep::Keychain;
        case AuthErrorKind::Storage: return AuthStep::Storage;
        case AuthErrorKind::Cancelled:
        case AuthErrorKind::AccountNotFound:
        case AuthErrorKind::NotMicrosoftAccount: return std::nullopt;
    }
    return std::nullopt;
}

bool carries_status(AuthErrorKind kind) {
    return kind == AuthErrorKind::MicrosoftToken || kind == AuthErrorKind::XboxLive || kind == AuthErrorKind::Xsts ||
           kind == AuthErrorKind::MinecraftLogin || kind == AuthErrorKind::MinecraftApi;
}

// Whether the raiser stamped the error; the others are dated when the details are made.
bool carries_time(AuthErrorKind kind) {
    switch (kind) {
        case AuthErrorKind::Cancelled:
        case AuthErrorKind::InvalidSkinFile:
        case AuthErrorKind::NotInSkinHistory:
        case AuthErrorKind::InvalidOfflineName:
        case AuthErrorKind::AccountNotFound:
        case AuthErrorKind::NotMicrosoftAccount:
        case AuthErrorKind::MissingSecrets: return false;
        default: return true;
    }
}

std::string details_detail(const AuthError& error) {
    switch (error.kind) {
        case AuthErrorKind::Loopback:
        case AuthErrorKind::Network:
        case AuthErrorKind::Keychain: return error.message;
        case AuthErrorKind::Authorize: return error.description.value_or("");
        case AuthErrorKind::MicrosoftToken:
        case AuthErrorKind::XboxLive:
        case AuthErrorKind::Xsts:
        case AuthErrorKind::MinecraftLogin:
        case AuthErrorKind::MinecraftApi:
        case AuthErrorKind::UnexpectedResponse: return error.detail;
        case AuthErrorKind::InvalidSkinFile:
            if (error.skin_problem.kind == SkinPngErrorKind::BadDimensions)
                return std::to_string(error.skin_problem.width) + "x" + std::to_string(error.skin_problem.height);
            if (error.skin_problem.kind == SkinPngErrorKind::Unreadable) return error.skin_problem.io_kind;
            return {};
        case AuthErrorKind::Storage: return error.path.string() + ": " + os_error_text(error.source);
        default: return {};
    }
}

std::string utc_text(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm parts{};
    ::gmtime_r(&seconds, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

constexpr std::string_view architecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#elif defined(__i386__)
    return "x86";
#else
    return "unknown";
#endif
}

}  // namespace

std::string error_details(const AuthError& error, std::string_view version) {
    std::string out = "Zorvanta Launcher hesap hatası\n";
    out += "Kod: " + support_code(error) + "\n";
    if (auto step = details_step(error)) out += "Adım: " + std::string(to_string(*step)) + "\n";
    if (carries_status(error.kind)) out += "HTTP: " + std::to_string(error.status) + "\n";
    out += "Zaman: " + utc_text(carries_time(error.kind) ? error.at : std::chrono::system_clock::now()) + "\n";
    out += "Sürüm: " + std::string(version) + " (linux " + std::string(architecture()) + ")\n";
    out += "Hata: " + tidy_error_text(to_string(error)) + "\n";
    if (auto detail = tidy_error_text(details_detail(error)); !detail.empty()) out += "Ayrıntı: " + detail + "\n";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
    return out;
}

}  // namespace zr_auth
