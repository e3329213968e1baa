#include "zr_net/error.hpp"

#include "text.hpp"

#include <boost/url/parse.hpp>

#include <cerrno>
#include <charconv>

namespace zr_net::error {
namespace {

using zr_net::detail::lower_ascii;

std::string_view status_code_word(std::uint16_t status) {
    if (status == 403)
        return "http403";
    if (status == 404)
        return "http404";
    if (status == 429)
        return "http429";
    if (status >= 400 && status <= 499)
        return "http4xx";
    if (status >= 500 && status <= 599)
        return "http5xx";
    return "http";
}

}  // namespace

DownloadError DownloadError::request(std::string url, TransportError source) {
    DownloadError e;
    e.kind = DownloadErrorKind::Request;
    e.url = std::move(url);
    e.transport = std::move(source);
    return e;
}

DownloadError DownloadError::http_status(std::string url, std::uint16_t status) {
    DownloadError e;
    e.kind = DownloadErrorKind::Status;
    e.url = std::move(url);
    e.status = status;
    return e;
}

DownloadError DownloadError::json(std::string url, std::string source) {
    DownloadError e;
    e.kind = DownloadErrorKind::Json;
    e.url = std::move(url);
    e.detail = std::move(source);
    return e;
}

DownloadError DownloadError::checksum(std::filesystem::path path, std::string expected, std::string actual) {
    DownloadError e;
    e.kind = DownloadErrorKind::Checksum;
    e.path = std::move(path);
    e.expected_digest = std::move(expected);
    e.actual_digest = std::move(actual);
    return e;
}

DownloadError DownloadError::size(std::filesystem::path path, std::uint64_t expected, std::uint64_t actual) {
    DownloadError e;
    e.kind = DownloadErrorKind::Size;
    e.path = std::move(path);
    e.expected_size = expected;
    e.actual_size = actual;
    return e;
}

DownloadError DownloadError::io_error(std::filesystem::path path, std::error_code source) {
    DownloadError e;
    e.kind = DownloadErrorKind::Io;
    e.path = std::move(path);
    e.io = source;
    return e;
}

DownloadError DownloadError::no_source(std::filesystem::path path) {
    DownloadError e;
    e.kind = DownloadErrorKind::NoSource;
    e.path = std::move(path);
    return e;
}

DownloadError DownloadError::all_mirrors_failed(std::string what, std::string last) {
    DownloadError e;
    e.kind = DownloadErrorKind::AllMirrorsFailed;
    e.what = std::move(what);
    e.detail = std::move(last);
    return e;
}

DownloadError DownloadError::batch(std::uint64_t failed, std::uint64_t total, std::string first, bool offline,
                                   std::string cause, std::string origin) {
    DownloadError e;
    e.kind = DownloadErrorKind::Batch;
    e.failed = failed;
    e.total = total;
    e.detail = std::move(first);
    e.offline = offline;
    e.cause = std::move(cause);
    e.origin = std::move(origin);
    return e;
}

DownloadError DownloadError::cancelled() {
    DownloadError e;
    e.kind = DownloadErrorKind::Cancelled;
    return e;
}

DownloadError DownloadError::setup(std::string text) {
    DownloadError e;
    e.kind = DownloadErrorKind::Setup;
    e.detail = std::move(text);
    return e;
}

std::string_view DownloadError::code() const {
    switch (kind) {
    case DownloadErrorKind::Request:
        switch (transport.kind) {
        case TransportClass::Timeout:
            return "timeout";
        case TransportClass::Connect:
            return "connect";
        case TransportClass::Body:
        case TransportClass::Decode:
            return "dropped";
        case TransportClass::Invalid:
        case TransportClass::Exchange:
        case TransportClass::Redirect:
        case TransportClass::Limit:
        case TransportClass::Other:
            return "request";
        }
        return "request";
    case DownloadErrorKind::Status:
        return status_code_word(status);
    case DownloadErrorKind::Json:
        return "json";
    case DownloadErrorKind::Checksum:
        return "checksum";
    case DownloadErrorKind::Size:
        return "size";
    case DownloadErrorKind::Io:
        return "io";
    case DownloadErrorKind::NoSource:
        return "nosource";
    case DownloadErrorKind::AllMirrorsFailed: {
        constexpr std::string_view marker = "returned HTTP ";
        if (auto at = detail.find(marker); at != std::string::npos) {
            auto digits = std::string_view(detail).substr(at + marker.size(), 3);
            std::uint16_t value = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
            if (ec == std::errc{} && end != digits.data())
                return status_code_word(value);
        }
        auto lower = lower_ascii(detail);
        if (lower.find("timed out") != std::string::npos || lower.find("timeout") != std::string::npos)
            return "timeout";
        if (lower.find("connect") != std::string::npos || lower.find("dns") != std::string::npos)
            return "connect";
        return "mirrors";
    }
    case DownloadErrorKind::Batch:
        return cause;
    case DownloadErrorKind::Cancelled:
        return "cancelled";
    case DownloadErrorKind::Setup:
        return "setup";
    }
    return "request";
}

bool DownloadError::is_offline() const {
    switch (kind) {
    case DownloadErrorKind::Request:
        return transport.kind == TransportClass::Connect || transport.kind == TransportClass::Timeout ||
               transport.kind == TransportClass::Exchange;
    case DownloadErrorKind::AllMirrorsFailed:
        return is_connection_failure(detail);
    case DownloadErrorKind::Batch:
        return offline;
    case DownloadErrorKind::Status:
    case DownloadErrorKind::Json:
    case DownloadErrorKind::Checksum:
    case DownloadErrorKind::Size:
    case DownloadErrorKind::Io:
    case DownloadErrorKind::NoSource:
    case DownloadErrorKind::Cancelled:
    case DownloadErrorKind::Setup:
        return false;
    }
    return false;
}

bool DownloadError::is_disk_full() const {
    switch (kind) {
    case DownloadErrorKind::Io:
        return (io.category() == std::system_category() || io.category() == std::generic_category()) &&
               (io.value() == ENOSPC || io.value() == EDQUOT);
    case DownloadErrorKind::Batch:
    case DownloadErrorKind::AllMirrorsFailed:
        return error::is_disk_full(detail);
    case DownloadErrorKind::Request:
    case DownloadErrorKind::Status:
    case DownloadErrorKind::Json:
    case DownloadErrorKind::Checksum:
    case DownloadErrorKind::Size:
    case DownloadErrorKind::NoSource:
    case DownloadErrorKind::Cancelled:
    case DownloadErrorKind::Setup:
        return false;
    }
    return false;
}

std::string io_text(const std::error_code& error) {
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return error.message() + " (os error " + std::to_string(error.value()) + ")";
    return error.message();
}

std::string to_string(const DownloadError& e) {
    switch (e.kind) {
    case DownloadErrorKind::Request:
        return "request to " + e.url + " failed: " + e.transport.text;
    case DownloadErrorKind::Status:
        return e.url + " returned HTTP " + std::to_string(e.status);
    case DownloadErrorKind::Json:
        return "invalid JSON from " + e.url + ": " + e.detail;
    case DownloadErrorKind::Checksum:
        return "checksum mismatch for " + e.path.string() + ": expected " + e.expected_digest + ", got " +
               e.actual_digest;
    case DownloadErrorKind::Size:
        return "size mismatch for " + e.path.string() + ": expected " + std::to_string(e.expected_size) +
               " bytes, got " + std::to_string(e.actual_size);
    case DownloadErrorKind::Io:
        return "I/O error at " + e.path.string() + ": " + io_text(e.io);
    case DownloadErrorKind::NoSource:
        return "no download URL for " + e.path.string();
    case DownloadErrorKind::AllMirrorsFailed:
        return "all sources failed for " + e.what + ": " + e.detail;
    case DownloadErrorKind::Batch:
        return std::to_string(e.failed) + " of " + std::to_string(e.total) + " downloads failed; first error: " +
               e.detail;
    case DownloadErrorKind::Cancelled:
        return "operation cancelled";
    case DownloadErrorKind::Setup:
        return "HTTP client setup failed: " + e.detail;
    }
    return {};
}

bool host_in_domain(std::string_view host, std::string_view domain) {
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

std::string_view classify_download_source(std::string_view url, std::string_view maker_domain) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed || !parsed->has_authority())
        return "other";
    auto host = lower_ascii(parsed->encoded_host());
    if (host.empty())
        return "other";
    if (host == "libraries.minecraft.net")
        return "libraries";
    if (host == "resources.download.minecraft.net")
        return "assets";
    if (host_in_domain(host, "mojang.com") || host_in_domain(host, "minecraft.net"))
        return "mojang";
    for (std::string_view loader : {"fabricmc.net", "quiltmc.org", "minecraftforge.net", "neoforged.net"})
        if (host_in_domain(host, loader))
            return "loader";
    if (host_in_domain(host, "modrinth.com"))
        return "modrinth";
    if (!maker_domain.empty() && host_in_domain(host, lower_ascii(maker_domain)))
        return "zorvanta";
    if (host == "repo1.maven.org" || host == "repo.maven.apache.org")
        return "maven";
    if (host_in_domain(host, "github.com") || host_in_domain(host, "githubusercontent.com"))
        return "github";
    return "other";
}

bool is_connection_failure(std::string_view text) {
    auto lower = lower_ascii(text);
    for (std::string_view word : {"dns", "connect", "timed out", "timeout", "unreachable", "network", "no route"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

bool is_disk_full(std::string_view text) {
    return text.find("(os error 28)") != std::string_view::npos ||
           text.find("(os error 122)") != std::string_view::npos;
}

}  // namespace zr_net::error
