#include "zr_mc/error.hpp"

#include <cerrno>

namespace zr_mc {

namespace {
Error make(ErrorKind kind, std::filesystem::path path = {}, std::error_code code = {}, std::string text = {}) {
    Error error{};
    error.kind = kind;
    error.path = std::move(path);
    error.code = code;
    error.text = std::move(text);
    return error;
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
Error Error::invalid_json(std::string subject, std::string text) {
    auto error = make(ErrorKind::InvalidJson, {}, {}, std::move(text));
    error.subject = std::move(subject);
    return error;
}
Error Error::archive(std::filesystem::path path, std::string text) {
    return make(ErrorKind::Archive, std::move(path), {}, std::move(text));
}
Error Error::offline() { return make(ErrorKind::Offline); }
Error Error::not_enough_room(std::uint64_t required, std::uint64_t needed, std::uint64_t free) {
    auto error = make(ErrorKind::NotEnoughRoom);
    error.required = required;
    error.needed = needed;
    error.free = free;
    return error;
}
Error Error::network(std::string text, bool disk_full) {
    auto error = make(ErrorKind::Network, {}, {}, std::move(text));
    error.disk_full = disk_full;
    return error;
}
Error Error::version_not_found(std::string id) { return make(ErrorKind::VersionNotFound, {}, {}, std::move(id)); }

bool Error::is_disk_full() const {
    if (kind == ErrorKind::NotEnoughRoom || disk_full) return true;
    if (code == std::errc::no_space_on_device || (code.category() == std::system_category() && code.value() == EDQUOT))
        return true;
    return text.find("(os error 28)") != std::string::npos || text.find("(os error 122)") != std::string::npos ||
           text.find("No space left on device") != std::string::npos ||
           text.find("Disk quota exceeded") != std::string::npos;
}

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.text);
        case ErrorKind::InvalidData: return "invalid data: " + error.text;
        case ErrorKind::NotFound: return error.text + " not found";
        case ErrorKind::AlreadyExists: return error.path.string() + " already exists";
        case ErrorKind::Cancelled: return "operation cancelled";
        case ErrorKind::InvalidJson: return "invalid JSON in " + error.subject + ": " + error.text;
        case ErrorKind::Archive: return "archive error in " + error.path.string() + ": " + error.text;
        case ErrorKind::Offline: return "this operation needs an internet connection";
        case ErrorKind::NotEnoughRoom:
            return "not enough room: " + std::to_string(error.required) + " bytes needed for " +
                   std::to_string(error.needed) + " bytes, " + std::to_string(error.free) + " bytes free";
        case ErrorKind::Network: return error.text;
        case ErrorKind::VersionNotFound: return "Minecraft version " + error.text + " was not found";
    }
    return "operation failed";
}

}  // namespace zr_mc
