// The game library's error: a kind, the path or subject it concerns and the lower layer's text.
#pragma once

#include <cstdint>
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
    InvalidJson,    // "invalid JSON in {subject}: {text}"
    Archive,        // "archive error in {path}: {text}"
    Offline,        // "this operation needs an internet connection"
    NotEnoughRoom,  // "not enough room: {required} bytes needed for {needed} bytes, {free} bytes free"
    Network,        // the download layer's own text
    VersionNotFound,  // "Minecraft version {text} was not found"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io, AlreadyExists
    std::error_code code;        // Io
    std::string text;            // InvalidData, NotFound, InvalidJson, Archive, Network; for Io an error without a code
    std::string subject;         // InvalidJson: what was read (a path as displayed, or a label)
    std::uint64_t required = 0;  // NotEnoughRoom
    std::uint64_t needed = 0;    // NotEnoughRoom
    std::uint64_t free = 0;      // NotEnoughRoom
    bool disk_full = false;      // Network: the download stopped on a full disk or quota

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error invalid_data(std::string text);
    static Error not_found(std::string subject);
    static Error already_exists(std::filesystem::path path);
    static Error cancelled();
    static Error invalid_json(std::string subject, std::string text);
    static Error archive(std::filesystem::path path, std::string text);
    static Error offline();
    static Error not_enough_room(std::uint64_t required, std::uint64_t needed, std::uint64_t free);
    static Error network(std::string text, bool disk_full);
    static Error version_not_found(std::string id);

    // The not-enough-room kind, and any error whose system error (or text) reports a full
    // disk or an exceeded quota.
    bool is_disk_full() const;
};

std::string to_string(const Error& error);

}  // namespace zr_mc
