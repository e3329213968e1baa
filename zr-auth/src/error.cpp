#include "zr_auth/error.hpp"

#include <cstdint>

namespace zr_auth {
namespace {

// Every code point Unicode classes as white space.
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

bool is_word_break(char32_t c) {
    switch (c) {
        case '"': case '\'': case '{': case '}': case '[': case ']':
        case '(': case ')': case ',': case ';': case '<': case '>': return true;
        default: return false;
    }
}

// The length in bytes of the UTF-8 sequence at `at` and its code point; a broken sequence
// counts as one character of one byte, so that nothing is lost or read past the end.
std::pair<std::size_t, char32_t> next_character(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return {1, 0xfffd};
    char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1f) : length == 3 ? (lead & 0x0f) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return {1, 0xfffd};
        code = (code << 6) | (next & 0x3f);
    }
    return {length, code};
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

std::string to_string(const AuthError& error) {
    switch (error.kind) {
        case AuthErrorKind::Storage: return "could not " + error.op + " " + error.path.string() + ": " + error.source.message();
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
    }
    return "GENEL";
}

}  // namespace zr_auth
