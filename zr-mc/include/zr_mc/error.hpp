// The game library's error: a kind, the path or subject it concerns and the lower layer's text.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "zr_net/error.hpp"

namespace zr_mc {

enum class ErrorKind {
    Io,             // "I/O error at {path}: {system error}"
    InvalidData,    // "invalid data: {text}"
    NotFound,       // "{text} not found"
    AlreadyExists,  // "{path} already exists"
    Cancelled,      // "operation cancelled"
    Network,        // the download layer's own text
    InvalidJson,    // "invalid JSON in {subject}: {message}"
    NotSupported,   // "not supported: {text}"
    Java,           // "no suitable Java runtime: {text}"
    Offline,        // "this operation needs an internet connection"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io, AlreadyExists
    std::error_code code;        // Io
    std::string text;            // InvalidData, NotFound, NotSupported, Java, InvalidJson's
                                 // subject; for Io an error without a code
    std::string detail;          // InvalidJson: the reader's message
    zr_net::error::DownloadError network{};  // Network

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error invalid_data(std::string text);
    static Error not_found(std::string subject);
    static Error already_exists(std::filesystem::path path);
    static Error cancelled();
    static Error from_download(zr_net::error::DownloadError error);
    static Error invalid_json(std::string subject, std::string message);
    static Error not_supported(std::string text);
    static Error java(std::string text);
    static Error offline();

    // Cancelled here, or the download layer's own cancellation.
    bool is_cancelled() const;
};

std::string to_string(const Error& error);

}  // namespace zr_mc
