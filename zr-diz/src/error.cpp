#include "zr_diz/error.hpp"

namespace zr_diz {

DizError DizError::io(std::filesystem::path path, std::error_code code) {
    return DizError{DizErrorKind::Io, std::move(path), code, {}, {}};
}

DizError DizError::json(std::string what, std::string source) {
    return DizError{DizErrorKind::Json, {}, {}, std::move(what), std::move(source)};
}

DizError DizError::invalid_data(std::string message) {
    return DizError{DizErrorKind::InvalidData, {}, {}, {}, std::move(message)};
}

DizError DizError::secret(std::string message) {
    return DizError{DizErrorKind::Secret, {}, {}, {}, std::move(message)};
}

std::string to_string(const DizError& error) {
    switch (error.kind) {
        case DizErrorKind::Io:
            return "I/O error at " + error.path.string() + ": " + (error.code ? error.code.message() : error.message);
        case DizErrorKind::Json: return "invalid JSON in " + error.what + ": " + error.message;
        case DizErrorKind::InvalidData: return "invalid data: " + error.message;
        case DizErrorKind::Secret: return "secret store error: " + error.message;
    }
    return "DIZ error";
}

}  // namespace zr_diz
