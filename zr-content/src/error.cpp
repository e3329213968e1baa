#include "zr_content/error.hpp"

#include "zr_json/strict.hpp"

namespace zr_content {

Error Error::io(std::filesystem::path path, std::error_code code) {
    return Error{ErrorKind::Io, std::move(path), code, {}, {}};
}

Error Error::io(std::filesystem::path path, std::string text) {
    return Error{ErrorKind::Io, std::move(path), {}, std::move(text), {}};
}

Error Error::json(std::string what, std::string message) {
    return Error{ErrorKind::Json, {}, {}, std::move(message), std::move(what)};
}

Error Error::unsupported_schema(std::string what, std::uint32_t found, std::uint32_t supported) {
    return Error{ErrorKind::UnsupportedSchema, {}, {}, {}, std::move(what), found, supported};
}

Error Error::unsafe_path(std::string path, std::string reason) {
    return Error{ErrorKind::UnsafePath, {}, {}, std::move(reason), std::move(path)};
}

Error Error::invalid(std::string text) {
    return Error{ErrorKind::Invalid, {}, {}, std::move(text), {}};
}

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.text);
        case ErrorKind::Json: return "invalid JSON in " + error.what + ": " + error.text;
        case ErrorKind::UnsupportedSchema:
            return error.what + " uses schema " + std::to_string(error.found) + "; this build understands up to " +
                   std::to_string(error.supported);
        case ErrorKind::UnsafePath: return "unsafe path " + quoted_form(error.what) + ": " + error.text;
        case ErrorKind::Invalid: return "invalid data: " + error.text;
    }
    return "content error";
}

std::string quoted_form(std::string_view text) {
    std::string out;
    zr_json::append_quoted(out, text);
    return out;
}

}  // namespace zr_content
