// The content library's one error: a kind and the fields of that kind. Its display texts are
// English, lower case, without a final full stop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "zr_net/error.hpp"

namespace zr_content {

enum class ErrorKind {
    Net,                // the network error's own text
    Io,                 // "I/O error at {path}: {system error}"
    Json,               // "invalid JSON in {what}: {text}"
    InvalidKey,         // "invalid key: {text}"
    UntrustedKey,       // "the content index is signed by an untrusted key ({key_id})"
    BadSignature,       // "the content index signature is invalid"
    Rollback,           // "content index sequence {received} is older than the cached sequence {cached}"
    UnsupportedSchema,  // "{what} uses schema {found}; this build understands up to {supported}"
    Integrity,          // "{what} failed verification: expected {expected}, got {actual}"
    UnsafePath,         // "unsafe path {what, quoted}: {text}"
    Invalid,            // "invalid data: {text}"
    NoCache,            // "no cached content is available"
    Offline,            // "no content mirror could be reached: {text}"
    Cancelled,          // "operation cancelled"
};

struct Error {
    ErrorKind kind = ErrorKind::Invalid;
    std::filesystem::path path;  // Io
    std::error_code code;        // Io
    // Io: the failure's text when it has no system error; Json: the reader's message;
    // InvalidKey, Invalid, Offline: the message; UnsafePath: the reason.
    std::string text;
    std::string what;         // Json, UnsupportedSchema, Integrity: the document; UnsafePath: the refused path
    std::string key_id;       // UntrustedKey, as the signature file wrote it
    std::string expected;     // Integrity
    std::string actual;       // Integrity
    std::uint64_t received = 0;  // Rollback
    std::uint64_t cached = 0;    // Rollback
    std::uint32_t found = 0;     // UnsupportedSchema
    std::uint32_t supported = 0; // UnsupportedSchema
    zr_net::error::DownloadError net{};  // Net

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error from_net(zr_net::error::DownloadError error);
    static Error json(std::string what, std::string message);
    static Error invalid_key(std::string message);
    static Error untrusted_key(std::string key_id);
    static Error bad_signature();
    static Error rollback(std::uint64_t received, std::uint64_t cached);
    static Error unsupported_schema(std::string what, std::uint32_t found, std::uint32_t supported);
    static Error integrity(std::string what, std::string expected, std::string actual);
    static Error unsafe_path(std::string path, std::string reason);
    static Error invalid(std::string message);
    static Error no_cache();
    static Error offline(std::string message);
    static Error cancelled();

    // The network or the mirrors could not be reached: Offline always; Net when the network
    // error says so; no other kind.
    bool is_offline() const;
};

std::string to_string(const Error& error);

// A text in double quotes with `"` and `\` escaped and control characters written as escapes,
// as error and problem texts show a path or an id.
std::string quoted_form(std::string_view text);

}  // namespace zr_content
