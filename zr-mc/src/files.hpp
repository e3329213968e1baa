// Reading whole files of the data folder.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "zr_mc/error.hpp"

namespace zr_mc::files {

// The file's bytes; nothing when it does not exist; the I/O kind naming it otherwise. Blocking.
std::expected<std::optional<std::string>, Error> read_if_present(const std::filesystem::path& path);

}  // namespace zr_mc::files
