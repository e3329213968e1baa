// The content library's error: a kind with the path it concerns and the system's error.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zr_content {

enum class ErrorKind {
    Io,  // "I/O error at {path}: {system error}"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io
    std::error_code code;        // Io
    std::string text;            // Io: the failure's text when it has no system error

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
};

std::string to_string(const Error& error);

}  // namespace zr_content
