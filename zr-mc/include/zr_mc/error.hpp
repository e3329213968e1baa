// The game library's error: a kind, the path or subject it concerns and the lower layer's text.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zr_mc {

enum class ErrorKind {
    Io,             // "I/O error at {path}: {system error}"
    InvalidData,    // "invalid data: {text}"
    NotFound,       // "{text} not found"
    AlreadyExists,  // "{path} already exists"
    Cancelled,      // "operation cancelled"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io, AlreadyExists
    std::error_code code;        // Io
    std::string text;            // InvalidData, NotFound; for Io an error without a code

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error invalid_data(std::string text);
    static Error not_found(std::string subject);
    static Error already_exists(std::filesystem::path path);
    static Error cancelled();
};

std::string to_string(const Error& error);

}  // namespace zr_mc
