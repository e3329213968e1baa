// The sign-in and accounts library's error.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

namespace zr_auth {

enum class AuthErrorKind {
    Storage,  // a file of the library could not be read or written
};

struct AuthError {
    AuthErrorKind kind = AuthErrorKind::Storage;
    std::string op;                         // Storage: "read" or "write"
    std::filesystem::path path;             // Storage
    std::error_code source;                 // Storage
    std::chrono::system_clock::time_point at{};

    static AuthError storage(std::string op, std::filesystem::path path, std::error_code source);
};

using Error = AuthError;

// "could not read /data/accounts.json: Permission denied"
std::string to_string(const AuthError& error);

}  // namespace zr_auth
