#include "zr_mc/error.hpp"

namespace zr_mc {

Error Error::io(std::filesystem::path path, std::error_code code) { return {ErrorKind::Io, std::move(path), code, {}, {}}; }
Error Error::io(std::filesystem::path path, std::string text) { return {ErrorKind::Io, std::move(path), {}, std::move(text), {}}; }
Error Error::invalid_json(std::string subject, std::string message) {
    return {ErrorKind::InvalidJson, {}, {}, std::move(message), std::move(subject)};
}
Error Error::invalid_data(std::string text) { return {ErrorKind::InvalidData, {}, {}, std::move(text), {}}; }
Error Error::not_found(std::string subject) { return {ErrorKind::NotFound, {}, {}, std::move(subject), {}}; }
Error Error::already_exists(std::filesystem::path path) { return {ErrorKind::AlreadyExists, std::move(path), {}, {}, {}}; }
Error Error::cancelled() { return {ErrorKind::Cancelled, {}, {}, {}, {}}; }

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.text);
        case ErrorKind::InvalidJson: return "invalid JSON in " + error.subject + ": " + error.text;
        case ErrorKind::InvalidData: return "invalid data: " + error.text;
        case ErrorKind::NotFound: return error.text + " not found";
        case ErrorKind::AlreadyExists: return error.path.string() + " already exists";
        case ErrorKind::Cancelled: return "operation cancelled";
    }
    return "operation failed";
}

std::expected<std::string, Error> check_component(std::string_view name) {
    bool unsafe = name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
    if (unsafe) return std::unexpected(Error::invalid_data("unsafe path component `" + std::string(name) + "`"));
    return std::string(name);
}

}  // namespace zr_mc
