// The sign-in and accounts library's error.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zr_auth {

enum class AuthErrorKind {
    Storage,   // a file of the library could not be read or written
    Keychain,  // the secret store failed
};

struct AuthError {
    AuthErrorKind kind = AuthErrorKind::Storage;
    std::string op;                         // Storage: "read" or "write"; Keychain: "load", "save" or "delete"
    std::filesystem::path path;             // Storage
    std::error_code source;                 // Storage
    std::string message;                    // Keychain: the keyring's text, tidied
    bool unavailable = false;               // Keychain: the keyring itself could not be reached or is locked
    std::chrono::system_clock::time_point at{};

    static AuthError storage(std::string op, std::filesystem::path path, std::error_code source);
    // Tidies `message` itself.
    static AuthError keychain(std::string op, std::string_view message, bool unavailable);
};

using Error = AuthError;

// "could not read /data/accounts.json: Permission denied"
std::string to_string(const AuthError& error);

// A server's or library's text made fit to store or log: white space runs become one blank,
// words of 40 characters or more that are not links (tokens, long codes) become
// "[gizlendi]", and the result is cut to 400 characters followed by "…".
std::string tidy_error_text(std::string_view text);

}  // namespace zr_auth
