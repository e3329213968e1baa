#include "zr_data/error.hpp"

#include <fmt/format.h>

namespace zr_data {

std::string_view to_string(MoveReason reason) {
    switch (reason) {
        case MoveReason::NotAbsolute: return "NotAbsolute";
        case MoveReason::Same: return "Same";
        case MoveReason::InsideCurrent: return "InsideCurrent";
        case MoveReason::ContainsCurrent: return "ContainsCurrent";
        case MoveReason::NotAFolder: return "NotAFolder";
        case MoveReason::NotEmpty: return "NotEmpty";
        case MoveReason::NotWritable: return "NotWritable";
    }
    return "NotAbsolute";
}

Error Error::io(std::filesystem::path path, std::error_code source) {
    Error error;
    error.kind = ErrorKind::Io;
    error.path = std::move(path);
    error.source = source;
    return error;
}

Error Error::json(std::string text) {
    Error error;
    error.kind = ErrorKind::Json;
    error.text = std::move(text);
    return error;
}

std::string to_string(const Error& error) {
    switch (error.kind) {
        case ErrorKind::Io: return fmt::format("{}: {}", error.path.string(), error.source.message());
        case ErrorKind::Cancelled: return "cancelled";
        case ErrorKind::Zip: return "zip: " + error.text;
        case ErrorKind::Json: return "JSON: " + error.text;
        case ErrorKind::Move:
            return fmt::format("cannot move the data folder to {}: {}", error.path.string(), to_string(error.reason));
        case ErrorKind::NoSpace:
            return fmt::format("not enough free space: {} bytes needed, {} available", error.need, error.available);
        case ErrorKind::Differs: return fmt::format("{} copied files differ from the original (first: {})", error.count, error.text);
        case ErrorKind::Link: return fmt::format("cannot make the link {} in the copy: {}", error.path.string(), error.source.message());
    }
    return "data folder error";
}

}  // namespace zr_data
