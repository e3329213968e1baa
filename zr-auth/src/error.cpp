#include "zr_auth/error.hpp"

namespace zr_auth {

AuthError AuthError::storage(std::string op, std::filesystem::path path, std::error_code source) {
    return {AuthErrorKind::Storage, std::move(op), std::move(path), source, std::chrono::system_clock::now()};
}

std::string to_string(const AuthError& error) {
    switch (error.kind) {
        case AuthErrorKind::Storage: return "could not " + error.op + " " + error.path.string() + ": " + error.source.message();
    }
    return "account error";
}

}  // namespace zr_auth
