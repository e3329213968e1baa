#include "zr_content/error.hpp"

namespace zr_content {

Error Error::io(std::filesystem::path path, std::error_code code) {
    return Error{ErrorKind::Io, std::move(path), code, {}};
}

Error Error::io(std::filesystem::path path, std::string text) {
    return Error{ErrorKind::Io, std::move(path), {}, std::move(text)};
}

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.text);
    }
    return "I/O error";
}

}  // namespace zr_content
