// The one error type of the network library, its stable code words and the source labels
// of download addresses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zr_net::error {

// How the HTTP library's failure of one request is classed. The classes drive retries, the
// code words and the offline test; the text is the library's own and is only shown.
enum class TransportClass : std::uint8_t {
    Invalid,   // the request could not be built: a bad address, an unsupported scheme
    Connect,   // name lookup, TCP connection or TLS handshake failed
    Timeout,   // connect time-out or too long a silence while waiting
    Exchange,  // sending the request or receiving the answer's head failed
    Body,      // the connection broke while the body was read
    Decode,    // the body's content encoding could not be decoded
    Redirect,  // more redirects than allowed, or a redirect the policy refuses
    Limit,     // the body is larger than an in-memory read allows
    Other,
};

struct TransportError {
    TransportClass kind = TransportClass::Other;
    int curl_code = 0;  // the library's result code, 0 when the failure is our own
    int os_error = 0;   // errno of the failing system call, 0 when none
    std::string text;
};

enum class DownloadErrorKind : std::uint8_t {
    Request,
    Status,
    Json,
    Checksum,
    Size,
    Io,
    NoSource,
    AllMirrorsFailed,
    Batch,
    Cancelled,
    Setup,
};

struct DownloadError {
    DownloadErrorKind kind = DownloadErrorKind::Cancelled;
    std::string url;                 // Request, Status, Json
    std::filesystem::path path;      // Checksum, Size, Io, NoSource
    std::uint16_t status = 0;        // Status
    TransportError transport;        // Request
    std::error_code io;              // Io
    std::string expected_digest;     // Checksum
    std::string actual_digest;       // Checksum
    std::uint64_t expected_size = 0; // Size
    std::uint64_t actual_size = 0;   // Size
    std::string detail;              // Json: the reader's text; Setup: the text;
                                     // AllMirrorsFailed: last; Batch: first
    std::string what;                // AllMirrorsFailed
    std::uint64_t failed = 0;        // Batch
    std::uint64_t total = 0;         // Batch
    bool offline = false;            // Batch
    std::string cause;               // Batch: the first failure's code word
    std::string origin;              // Batch: the first failure's source label

    static DownloadError request(std::string url, TransportError source);
    static DownloadError http_status(std::string url, std::uint16_t status);
    static DownloadError json(std::string url, std::string source);
    static DownloadError checksum(std::filesystem::path path, std::string expected, std::string actual);
    static DownloadError size(std::filesystem::path path, std::uint64_t expected, std::uint64_t actual);
    static DownloadError io_error(std::filesystem::path path, std::error_code source);
    static DownloadError no_source(std::filesystem::path path);
    static DownloadError all_mirrors_failed(std::string what, std::string last);
    static DownloadError batch(std::uint64_t failed, std::uint64_t total, std::string first, bool offline,
                               std::string cause, std::string origin);
    static DownloadError cancelled();
    static DownloadError setup(std::string text);

    // The stable lower-case code word ("timeout", "http404", "checksum", ...).
    std::string_view code() const;
    // The network could not be reached.
    bool is_offline() const;
    // The disk (or the user's quota) is full.
    bool is_disk_full() const;
};

// "request to {url} failed: {source}" and the other display texts: English, lower case,
// no final full stop.
std::string to_string(const DownloadError& error);

// An I/O error's text in the form "{message} (os error {n})", so that the full-disk test on
// texts works on every error that carries one.
std::string io_text(const std::error_code& error);

// Which kind of server a download address belongs to ("libraries", "assets", "mojang",
// "loader", "modrinth", "zorvanta", "maven", "github" or "other").
// The maker's own domain is a setting; this is its shipped value.
inline constexpr std::string_view default_maker_domain = "zorvanta.net";
std::string_view classify_download_source(std::string_view url,
                                          std::string_view maker_domain = default_maker_domain);
bool host_in_domain(std::string_view host, std::string_view domain);

// Text tests for callers that only have an error's display text.
bool is_connection_failure(std::string_view text);
bool is_disk_full(std::string_view text);

}  // namespace zr_net::error
