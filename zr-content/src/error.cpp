#include "zr_content/error.hpp"

#include "zr_json/strict.hpp"

namespace zr_content {
namespace {

Error made(ErrorKind kind) {
    Error error;
    error.kind = kind;
    return error;
}

}  // namespace

Error Error::io(std::filesystem::path path, std::error_code code) {
    Error error = made(ErrorKind::Io);
    error.path = std::move(path);
    error.code = code;
    return error;
}

Error Error::io(std::filesystem::path path, std::string text) {
    Error error = made(ErrorKind::Io);
    error.path = std::move(path);
    error.text = std::move(text);
    return error;
}

Error Error::from_net(zr_net::error::DownloadError source) {
    Error error = made(ErrorKind::Net);
    error.net = std::move(source);
    return error;
}

Error Error::json(std::string what, std::string message) {
    Error error = made(ErrorKind::Json);
    error.what = std::move(what);
    error.text = std::move(message);
    return error;
}

Error Error::invalid_key(std::string message) {
    Error error = made(ErrorKind::InvalidKey);
    error.text = std::move(message);
    return error;
}

Error Error::untrusted_key(std::string key_id) {
    Error error = made(ErrorKind::UntrustedKey);
    error.key_id = std::move(key_id);
    return error;
}

Error Error::bad_signature() { return made(ErrorKind::BadSignature); }

Error Error::rollback(std::uint64_t received, std::uint64_t cached) {
    Error error = made(ErrorKind::Rollback);
    error.received = received;
    error.cached = cached;
    return error;
}

Error Error::unsupported_schema(std::string what, std::uint32_t found, std::uint32_t supported) {
    Error error = made(ErrorKind::UnsupportedSchema);
    error.what = std::move(what);
    error.found = found;
    error.supported = supported;
    return error;
}

Error Error::integrity(std::string what, std::string expected, std::string actual) {
    Error error = made(ErrorKind::Integrity);
    error.what = std::move(what);
    error.expected = std::move(expected);
    error.actual = std::move(actual);
    return error;
}

Error Error::unsafe_path(std::string path, std::string reason) {
    Error error = made(ErrorKind::UnsafePath);
    error.what = std::move(path);
    error.text = std::move(reason);
    return error;
}

Error Error::invalid(std::string message) {
    Error error = made(ErrorKind::Invalid);
    error.text = std::move(message);
    return error;
}

Error Error::no_cache() { return made(ErrorKind::NoCache); }

Error Error::offline(std::string message) {
    Error error = made(ErrorKind::Offline);
    error.text = std::move(message);
    return error;
}

Error Error::cancelled() { return made(ErrorKind::Cancelled); }

bool Error::is_offline() const {
    switch (kind) {
        case ErrorKind::Offline:
            return true;
        case ErrorKind::Net:
            return net.is_offline();
        case ErrorKind::Io:
        case ErrorKind::Json:
        case ErrorKind::InvalidKey:
        case ErrorKind::UntrustedKey:
        case ErrorKind::BadSignature:
        case ErrorKind::Rollback:
        case ErrorKind::UnsupportedSchema:
        case ErrorKind::Integrity:
        case ErrorKind::UnsafePath:
        case ErrorKind::Invalid:
        case ErrorKind::NoCache:
        case ErrorKind::Cancelled:
            return false;
    }
    return false;
}

std::string quoted_form(std::string_view text) {
    std::string out;
    zr_json::append_quoted(out, text);
    return out;
}

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Net:
            return zr_net::error::to_string(error.net);
        case ErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.text);
        case ErrorKind::Json:
            return "invalid JSON in " + error.what + ": " + error.text;
        case ErrorKind::InvalidKey:
            return "invalid key: " + error.text;
        case ErrorKind::UntrustedKey:
            return "the content index is signed by an untrusted key (" + error.key_id + ")";
        case ErrorKind::BadSignature:
            return "the content index signature is invalid";
        case ErrorKind::Rollback:
            return "content index sequence " + std::to_string(error.received) + " is older than the cached sequence " +
                   std::to_string(error.cached);
        case ErrorKind::UnsupportedSchema:
            return error.what + " uses schema " + std::to_string(error.found) + "; this build understands up to " +
                   std::to_string(error.supported);
        case ErrorKind::Integrity:
            return error.what + " failed verification: expected " + error.expected + ", got " + error.actual;
        case ErrorKind::UnsafePath:
            return "unsafe path " + zr_content::quoted_form(error.what) + ": " + error.text;
        case ErrorKind::Invalid:
            return "invalid data: " + error.text;
        case ErrorKind::NoCache:
            return "no cached content is available";
        case ErrorKind::Offline:
            return "no content mirror could be reached: " + error.text;
        case ErrorKind::Cancelled:
            return "operation cancelled";
    }
    return "content error";
}

}  // namespace zr_content
