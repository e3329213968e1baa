// Helpers for fuzz targets: the input as text, as a file for readers that take a path, and
// a check that turns a broken promise of a reader into a crash the fuzzer keeps.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zr_fuzz {

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
}

// A private folder for this process, made once and removed at exit.
inline const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zr-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(scratch_folder(), ignored); });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Writes the input to `name` in the scratch folder and gives its path.
inline std::filesystem::path input_file(std::string_view name, std::string_view bytes) {
    auto path = scratch_folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken promise: %s\n", file, line, what);
    std::abort();
}

}  // namespace zr_fuzz

#define ZR_FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) ::zr_fuzz::broken(#condition, __FILE__, __LINE__); \
    } while (false)
