// The game library's error: a kind, the path or subject it concerns and the lower layer's text.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zr_mc {

enum class ErrorKind {
    Io,             // "I/O error at {path}: {system error}"
    InvalidJson,    // "invalid JSON in {subject}: {reader message}"
    InvalidData,    // "invalid data: {text}"
    NotFound,       // "{text} not found"
    AlreadyExists,  // "{path} already exists"
    Cancelled,      // "operation cancelled"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io, AlreadyExists
    std::error_code code;        // Io
    std::string text;            // InvalidData, NotFound, InvalidJson's message; for Io an error without a code
    std::string subject;         // InvalidJson

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error invalid_json(std::string subject, std::string message);
    static Error invalid_data(std::string text);
    static Error not_found(std::string subject);
    static Error already_exists(std::filesystem::path path);
    static Error cancelled();
};

std::string to_string(const Error& error);

// Accepts one path component taken from outside (an instance, version or world id, a
// component name); refuses "", ".", ".." and anything holding "/", "\" or NUL.
std::expected<std::string, Error> check_component(std::string_view name);

}  // namespace zr_mc
