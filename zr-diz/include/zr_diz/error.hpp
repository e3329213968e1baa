// The local DIZ feature's error: English lower-case texts for the log and a command's details.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace zr_diz {

enum class DizErrorKind {
    Io,           // "I/O error at {path}: {source}"
    Json,         // "invalid JSON in {what}: {source}"
    InvalidData,  // "invalid data: {message}"
    Secret,       // "secret store error: {message}"
};

struct DizError {
    DizErrorKind kind;
    std::filesystem::path path;  // Io
    std::error_code code;        // Io
    std::string what;            // Json: what was read
    std::string message;         // Io without a system error, Json's source, InvalidData, Secret

    static DizError io(std::filesystem::path path, std::error_code code);
    static DizError json(std::string what, std::string source);
    static DizError invalid_data(std::string message);
    static DizError secret(std::string message);
};

std::string to_string(const DizError& error);

}  // namespace zr_diz
