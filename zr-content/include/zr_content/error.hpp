// The content library's error: a kind with the fields that say where, and the lower layer's text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zr_content {

enum class ErrorKind {
    Io,                 // "I/O error at {path}: {system error}"
    Json,               // "invalid JSON in {what}: {text}"
    UnsupportedSchema,  // "{what} uses schema {found}; this build understands up to {supported}"
    UnsafePath,         // "unsafe path {what, quoted}: {text}"
    Invalid,            // "invalid data: {text}"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io
    std::error_code code;        // Io
    // Io: the failure's text when it has no system error; Json: the reader's message;
    // UnsafePath: the reason; Invalid: the whole text.
    std::string text;
    std::string what;  // Json, UnsupportedSchema: the document; UnsafePath: the refused path
    std::uint32_t found = 0;      // UnsupportedSchema
    std::uint32_t supported = 0;  // UnsupportedSchema

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error json(std::string what, std::string message);
    static Error unsupported_schema(std::string what, std::uint32_t found, std::uint32_t supported);
    static Error unsafe_path(std::string path, std::string reason);
    static Error invalid(std::string text);
};

std::string to_string(const Error& error);

// A text in double quotes with `"` and `\` escaped and control characters written as escapes,
// as error and problem texts show a path or an id.
std::string quoted_form(std::string_view text);

}  // namespace zr_content
