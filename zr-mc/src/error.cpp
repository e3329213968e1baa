#include "zr_mc/error.hpp"

#include <algorithm>

#include <cerrno>

namespace zr_mc {

namespace {
Error make(ErrorKind kind, std::filesystem::path path = {}, std::error_code code = {}, std::string text = {}) {
    Error out{};
    out.kind = kind;
    out.path = std::move(path);
    out.code = code;
    out.text = std::move(text);
    return out;
}
}  // namespace

Error Error::io(std::filesystem::path path, std::error_code code) { return make(ErrorKind::Io, std::move(path), code); }
Error Error::io(std::filesystem::path path, std::string text) {
    return make(ErrorKind::Io, std::move(path), {}, std::move(text));
}
Error Error::invalid_data(std::string text) { return make(ErrorKind::InvalidData, {}, {}, std::move(text)); }
Error Error::not_found(std::string subject) { return make(ErrorKind::NotFound, {}, {}, std::move(subject)); }
Error Error::already_exists(std::filesystem::path path) { return make(ErrorKind::AlreadyExists, std::move(path)); }
Error Error::cancelled() { return make(ErrorKind::Cancelled); }
Error Error::from_download(zr_net::error::DownloadError error) {
    auto out = make(ErrorKind::Network);
    out.network = std::move(error);
    return out;
}
Error Error::invalid_json(std::string subject, std::string message) {
    auto out = make(ErrorKind::InvalidJson, {}, {}, std::move(subject));
    out.detail = std::move(message);
    return out;
}
Error Error::archive(std::filesystem::path path, std::string text) {
    return make(ErrorKind::Archive, std::move(path), {}, std::move(text));
}
Error Error::not_supported(std::string text) { return make(ErrorKind::NotSupported, {}, {}, std::move(text)); }
Error Error::java(std::string text) { return make(ErrorKind::Java, {}, {}, std::move(text)); }
Error Error::offline() { return make(ErrorKind::Offline); }
Error Error::not_enough_room(std::uint64_t required, std::uint64_t needed, std::uint64_t free) {
    auto out = make(ErrorKind::NotEnoughRoom);
    out.required = required;
    out.needed = needed;
    out.free = free;
    return out;
}
Error Error::version_not_found(std::string id) { return make(ErrorKind::VersionNotFound, {}, {}, std::move(id)); }
Error Error::process(std::string text) { return make(ErrorKind::Process, {}, {}, std::move(text)); }
Error Error::trash(std::filesystem::path path, std::string reason) {
    return make(ErrorKind::Trash, std::move(path), {}, std::move(reason));
}
Error Error::server_ping(std::string address, std::string reason) {
    auto out = make(ErrorKind::ServerPing, {}, {}, std::move(address));
    out.detail = std::move(reason);
    return out;
}

bool Error::is_cancelled() const {
    return kind == ErrorKind::Cancelled ||
           (kind == ErrorKind::Network && network.kind == zr_net::error::DownloadErrorKind::Cancelled);
}

bool Error::is_disk_full() const {
    if (kind == ErrorKind::NotEnoughRoom) return true;
    if (kind == ErrorKind::Network && network.is_disk_full()) return true;
    if (code == std::errc::no_space_on_device || (code.category() == std::system_category() && code.value() == EDQUOT))
        return true;
    return text.find("No space left on device") != std::string::npos || text.find("Disk quota exceeded") != std::string::npos;
}

bool Error::is_network() const {
    if (kind == ErrorKind::Offline) return true;
    if (kind != ErrorKind::Network) return false;
    if (network.is_offline()) return true;
    auto text = to_string(*this);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c); });
    for (std::string_view word : {"dns", "connect", "timed out", "timeout", "unreachable", "network", "no route"})
        if (text.find(word) != std::string::npos) return true;
    return false;
}

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.text);
        case ErrorKind::InvalidData: return "invalid data: " + error.text;
        case ErrorKind::NotFound: return error.text + " not found";
        case ErrorKind::AlreadyExists: return error.path.string() + " already exists";
        case ErrorKind::Cancelled: return "operation cancelled";
        case ErrorKind::Network: return zr_net::error::to_string(error.network);
        case ErrorKind::InvalidJson: return "invalid JSON in " + error.text + ": " + error.detail;
        case ErrorKind::Archive: return "archive error in " + error.path.string() + ": " + error.text;
        case ErrorKind::NotSupported: return "not supported: " + error.text;
        case ErrorKind::Java: return "no suitable Java runtime: " + error.text;
        case ErrorKind::Offline: return "this operation needs an internet connection";
        case ErrorKind::NotEnoughRoom:
            return "not enough room: " + std::to_string(error.required) + " bytes needed for " +
                   std::to_string(error.needed) + " bytes, " + std::to_string(error.free) + " bytes free";
        case ErrorKind::VersionNotFound: return "Minecraft version " + error.text + " was not found";
        case ErrorKind::Process: return "process error: " + error.text;
        case ErrorKind::Trash: return "could not move " + error.path.string() + " to the trash: " + error.text;
        case ErrorKind::ServerPing: return "server ping to " + error.text + " failed: " + error.detail;
    }
    return "operation failed";
}

namespace {

std::string download_tag(const zr_net::error::DownloadError& failure) {
    using Kind = zr_net::error::DownloadErrorKind;
    std::string source = "none";
    switch (failure.kind) {
        case Kind::Request:
        case Kind::Status:
        case Kind::Json:
        case Kind::AllMirrorsFailed:
            if (!failure.url.empty())
                source = zr_net::error::classify_download_source(failure.url);
            break;
        case Kind::Batch:
            if (!failure.origin.empty())
                source = failure.origin;
            break;
        case Kind::Checksum:
        case Kind::Size:
        case Kind::Io:
        case Kind::NoSource:
        case Kind::Cancelled:
        case Kind::Setup:
            break;
    }
    return std::string(failure.code()) + "." + source;
}

// What kind of thing a "{} not found" names, by the words its makers put in the subject.
std::string not_found_tag(std::string_view subject) {
    if (subject.ends_with("(created by the mod loader installer)") ||
        subject.find("(needed by installer step ") != std::string_view::npos)
        return "loader-installer";
    if (subject.starts_with("client jar of ")) return "client-jar";
    if (subject.starts_with("files of Modrinth version ") || subject.starts_with("Modrinth ")) return "modrinth";
    if (subject.find(" for Minecraft ") != std::string_view::npos) return "loader-version";
    if (subject.starts_with("instance ")) return "instance";
    if (subject.starts_with("world folder ")) return "world";
    if (subject.starts_with("trash item ")) return "trash";
    if (subject == "user data directory") return "data-dir";
    return "other";
}

}  // namespace

std::optional<std::string> usage_tag(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Network: return download_tag(error.network);
        case ErrorKind::NotFound: return not_found_tag(error.text);
        case ErrorKind::Io:
        case ErrorKind::InvalidData:
        case ErrorKind::AlreadyExists:
        case ErrorKind::Cancelled:
        case ErrorKind::InvalidJson:
        case ErrorKind::Archive:
        case ErrorKind::NotSupported:
        case ErrorKind::Java:
        case ErrorKind::Offline:
        case ErrorKind::NotEnoughRoom:
        case ErrorKind::VersionNotFound:
        case ErrorKind::Process:
        case ErrorKind::Trash:
        case ErrorKind::ServerPing:
            break;
    }
    return std::nullopt;
}

}  // namespace zr_mc
