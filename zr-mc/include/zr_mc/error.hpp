// The game library's error: a kind, the path or subject it concerns and the lower layer's text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "zr_net/error.hpp"

namespace zr_mc {

enum class ErrorKind {
    Io,               // "I/O error at {path}: {system error}"
    InvalidData,      // "invalid data: {text}"
    NotFound,         // "{text} not found"
    AlreadyExists,    // "{path} already exists"
    Cancelled,        // "operation cancelled"
    Network,          // the download layer's own text
    InvalidJson,      // "invalid JSON in {subject}: {message}"
    Archive,          // "archive error in {path}: {text}"
    NotSupported,     // "not supported: {text}"
    Java,             // "no suitable Java runtime: {text}"
    Offline,          // "this operation needs an internet connection"
    NotEnoughRoom,    // "not enough room: {required} bytes needed for {needed} bytes, {free} bytes free"
    VersionNotFound,  // "Minecraft version {text} was not found"
    Process,          // "process error: {text}"
    Trash,            // "could not move {path} to the trash: {text}"
    ServerPing,       // "server ping to {text} failed: {detail}"
};

struct Error {
    ErrorKind kind;
    std::filesystem::path path;  // Io, AlreadyExists, Archive
    std::error_code code;        // Io
    std::string text;            // InvalidData, NotFound, NotSupported, Java, Archive, VersionNotFound, Trash,
                                 // InvalidJson's subject, ServerPing's address; for Io an error without a code
    std::string detail;          // InvalidJson: the reader's message; ServerPing: why it failed
    zr_net::error::DownloadError network{};  // Network
    std::uint64_t required = 0;  // NotEnoughRoom
    std::uint64_t needed = 0;    // NotEnoughRoom
    std::uint64_t free = 0;      // NotEnoughRoom

    static Error io(std::filesystem::path path, std::error_code code);
    static Error io(std::filesystem::path path, std::string text);
    static Error invalid_data(std::string text);
    static Error not_found(std::string subject);
    static Error already_exists(std::filesystem::path path);
    static Error cancelled();
    static Error from_download(zr_net::error::DownloadError error);
    static Error invalid_json(std::string subject, std::string message);
    static Error archive(std::filesystem::path path, std::string text);
    static Error not_supported(std::string text);
    static Error java(std::string text);
    static Error offline();
    static Error not_enough_room(std::uint64_t required, std::uint64_t needed, std::uint64_t free);
    static Error version_not_found(std::string id);
    static Error process(std::string text);
    static Error trash(std::filesystem::path path, std::string reason);
    static Error server_ping(std::string address, std::string reason);

    // Cancelled here, or the download layer's own cancellation.
    bool is_cancelled() const;
    // The offline kind, or a download that failed for want of a network (no answer, no route,
    // a name that does not resolve, a time-out).
    bool is_network() const;
    // The not-enough-room kind, a download stopped by a full disk or quota, and any error
    // whose system error (or text) reports one.
    bool is_disk_full() const;
};

std::string to_string(const Error& error);

// The short, stable cause of a failure, counted in usage data (never shown): for a download its
// failure and source words ("http5xx.libraries"), for a missing thing the kind of thing
// ("loader-installer", "client-jar", ...); none for every other kind.
std::optional<std::string> usage_tag(const Error& error);

}  // namespace zr_mc
