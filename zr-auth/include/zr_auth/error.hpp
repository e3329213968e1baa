// The sign-in and accounts library's error.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "zr_lang/lang.hpp"

namespace zr_auth {

// Where in the sign-in and account work a failure happened.
enum class AuthStep {
    Browser,
    MicrosoftToken,
    MicrosoftRefresh,
    DeviceCode,
    XboxLive,
    Xsts,
    MinecraftLogin,
    Profile,
    Skin,
    Cape,
    Texture,
    Keychain,
    Storage,
    Migration,
    Offline,
};

// "browser", "microsoft-token", "microsoft-refresh", ...
std::string_view to_string(AuthStep step);

// Why a skin picture was refused.
enum class SkinPngErrorKind { NotPng, BadDimensions, TooLarge, InvalidUrl, Unreadable };

struct SkinPngError {
    SkinPngErrorKind kind = SkinPngErrorKind::NotPng;
    std::uint32_t width = 0;   // BadDimensions
    std::uint32_t height = 0;  // BadDimensions
    std::string io_kind;       // Unreadable: "NotFound", "PermissionDenied", "InvalidInput", "InvalidData", ...
    bool operator==(const SkinPngError&) const = default;

    static SkinPngError of(SkinPngErrorKind kind) { return {kind, 0, 0, {}}; }
    static SkinPngError bad_dimensions(std::uint32_t width, std::uint32_t height) {
        return {SkinPngErrorKind::BadDimensions, width, height, {}};
    }
    static SkinPngError unreadable(std::string io_kind) { return {SkinPngErrorKind::Unreadable, 0, 0, std::move(io_kind)}; }
};

// "NotPng", "BadDimensions { width: 64, height: 16 }", "Unreadable { kind: NotFound }", ...
std::string debug_string(const SkinPngError& error);
// The name of an I/O failure's kind for Unreadable ("NotFound", "PermissionDenied", ...).
std::string io_kind_name(std::error_code error);

// Why an offline player name was refused.
enum class NameProblem { Empty, TooShort, TooLong, InvalidCharacters, Taken };
std::string_view to_string(NameProblem problem);  // the names as written above

enum class AuthErrorKind {
    Cancelled,           // the operation's cancellation signal fired
    BrowserTimeout,      // the browser did not come back in time
    Loopback,            // the local listener could not start: message
    StateMismatch,       // the browser's answer did not carry this sign-in's state
    MissingCode,         // the browser's answer carried no code
    Authorize,           // the identity platform refused: error, description
    MicrosoftToken,      // the token endpoint refused: step, status, error, detail
    NoRefreshToken,      // the stored session has no refresh token
    DeviceCodeExpired,   // the device code ran out before the player finished
    DeviceCodeDeclined,  // the player declined the device code sign-in
    XboxLive,            // Xbox Live user authentication refused: status, detail
    Xsts,                // XSTS authorization refused: status, xerr, detail
    MinecraftLogin,      // the game's login refused: status, app_registration, detail
    NoProfile,           // the account owns no Java Edition profile yet
    MinecraftApi,        // a profile service request refused: step, status, detail
    InvalidSkinFile,     // a skin picture or link was refused: skin_problem
    NotInSkinHistory,    // the skin asked for is not in the account's history
    Network,             // no answer at all: step, message
    UnexpectedResponse,  // an answer that cannot be read: step, detail
    InvalidOfflineName,  // name_problem
    AccountNotFound,     // account_id
    NotMicrosoftAccount, // account_id
    MissingSecrets,      // account_id: no stored session
    Keychain,            // the secret store failed: op, message, unavailable
    Storage,             // a file of the library could not be read or written: op, path, source
};

struct AuthError {
    AuthErrorKind kind = AuthErrorKind::Storage;
    AuthStep step = AuthStep::Browser;      // MicrosoftToken, Network, UnexpectedResponse
    std::uint16_t status = 0;               // MicrosoftToken
    std::optional<std::string> error;       // MicrosoftToken, Authorize: the OAuth error word
    std::optional<std::string> description; // Authorize: tidied
    std::string detail;                     // the refusals and UnexpectedResponse: tidied
    std::optional<std::uint64_t> xerr;      // Xsts: the service's reason number
    bool app_registration = false;          // MinecraftLogin: the launcher's registration was refused, not the account
    std::string op;                         // Storage: "read" or "write"; Keychain: "load", "save" or "delete"
    std::filesystem::path path;             // Storage
    std::error_code source;                 // Storage
    std::string message;                    // Keychain, Network: the lower layer's text, tidied
    bool unavailable = false;               // Keychain: the keyring itself could not be reached or is locked
    SkinPngError skin_problem;              // InvalidSkinFile
    NameProblem name_problem = NameProblem::Empty;  // InvalidOfflineName
    std::string account_id;                 // AccountNotFound, NotMicrosoftAccount, MissingSecrets: hyphenated, lower case
    std::chrono::system_clock::time_point at{};

    static AuthError cancelled();
    // Tidies `message` itself.
    static AuthError network(AuthStep step, std::string_view message);
    // Tidies `detail` itself.
    static AuthError microsoft_token(AuthStep step, std::uint16_t status, std::optional<std::string> error,
                                     std::string_view detail);
    // Each tidies `detail` itself.
    static AuthError xbox_live(std::uint16_t status, std::string_view detail);
    static AuthError xsts(std::uint16_t status, std::optional<std::uint64_t> xerr, std::string_view detail);
    static AuthError minecraft_login(std::uint16_t status, bool app_registration, std::string_view detail);
    static AuthError no_profile();
    // Stamped now: BrowserTimeout, StateMismatch, MissingCode.
    static AuthError at_now(AuthErrorKind kind);
    static AuthError loopback(std::string_view message);
    static AuthError authorize(std::string error, std::optional<std::string_view> description);
    static AuthError minecraft_api(AuthStep step, std::uint16_t status, std::string_view detail);
    static AuthError storage(std::string op, std::filesystem::path path, std::error_code source);
    // Tidies `message` itself.
    static AuthError keychain(std::string op, std::string_view message, bool unavailable);
    // The kinds without fields, and the ones with only a stamp.
    static AuthError plain(AuthErrorKind kind);
    static AuthError invalid_skin(SkinPngError problem);
    static AuthError invalid_name(NameProblem problem);
    // AccountNotFound, NotMicrosoftAccount or MissingSecrets of the account (its id text).
    static AuthError about_account(AuthErrorKind kind, std::string account_id);
};

using Error = AuthError;

// "could not read /data/accounts.json: Permission denied"
std::string to_string(const AuthError& error);

// A server's or library's text made fit to store or log: white space runs become one blank,
// words of 40 characters or more that are not links (tokens, long codes) become
// "[gizlendi]", and the result is cut to 400 characters followed by "…".
std::string tidy_error_text(std::string_view text);

// Whether the player must sign in again, or the service or network is away for now.
enum class FailureClass { NeedsRelogin, Offline, Other };

std::string_view to_string(FailureClass value);  // "NeedsRelogin", "Offline", "Other"
FailureClass failure_class(const AuthError& error);

// The player's text in `lang`: what went wrong and what to do.
std::string user_message(const AuthError& error, zr_lang::Lang lang);

// The short code support asks for, e.g. "KC-ERISIM" or "MSA-invalid_grant".
std::string support_code(const AuthError& error);
// The letters, digits and "_" of a server's error word, at most 40; "HATA" when none.
std::string code_suffix(std::string_view word);

// An answer of `step` that could not be read, with `text` tidied, stamped now.
AuthError error_with_detail(AuthStep step, std::string_view text);

// The block support asks for: the code, the step, the HTTP status, the time, the launcher's
// `version` with the system, the display text and the server's or system's own text, each
// tidied so that no token reaches it.
std::string error_details(const AuthError& error, std::string_view version);

}  // namespace zr_auth
