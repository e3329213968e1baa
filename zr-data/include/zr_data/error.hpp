// The one error of the data folder library, with fixed display texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zr_data {

// Why a data folder move was refused.
enum class MoveReason { NotAbsolute, Same, InsideCurrent, ContainsCurrent, NotAFolder, NotEmpty, NotWritable };
std::string_view to_string(MoveReason reason);

enum class ErrorKind { Io, Cancelled, Zip, Json, Move, NoSpace, Differs, Link };

struct Error {
    ErrorKind kind = ErrorKind::Io;
    std::filesystem::path path;  // Io, Link: the path; Move: the target
    std::error_code source;      // Io, Link
    std::string text;            // Zip, Json: the lower layer's text; Differs: the first differing path
    MoveReason reason = MoveReason::NotAbsolute;
    std::uint64_t need = 0, available = 0;  // NoSpace
    std::uint64_t count = 0;                 // Differs
    bool to_folder = false;                  // Link

    static Error io(std::filesystem::path path, std::error_code source);
    static Error json(std::string text);
};

std::string to_string(const Error& error);

}  // namespace zr_data
