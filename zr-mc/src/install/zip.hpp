// A small ZIP reader for the jars of native libraries: the central directory, and entries
// read whole with their declared size and CRC-32 checked. Stored and Deflate entries only.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zr_mc::install::zip {

struct Entry {
    std::string raw_name;
    std::uint16_t method = 0;
    std::uint32_t crc32 = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    std::uint64_t local_header_offset = 0;
    bool utf8_flag = false;
};

struct OpenError {
    bool io = false;  // the file could not be opened (else: the directory could not be read)
    std::error_code code;
    std::string message;
};

class Archive {
public:
    static std::expected<Archive, OpenError> open(const std::filesystem::path& path);
    Archive(Archive&&) noexcept;
    Archive& operator=(Archive&&) noexcept;
    ~Archive();

    const std::vector<Entry>& entries() const { return entries_; }
    // The whole uncompressed contents; refuses entries above `limit` bytes, data longer or
    // shorter than declared, and a CRC-32 that does not match.
    std::expected<std::vector<std::uint8_t>, std::string> read(const Entry& entry, std::uint64_t limit) const;

private:
    Archive() = default;
    int fd_ = -1;
    std::uint64_t file_size_ = 0;
    std::vector<Entry> entries_;
};

// CP437 to UTF-8, for names written without the UTF-8 flag that are not valid UTF-8.
std::string cp437_to_utf8(const std::string& raw);
bool is_valid_utf8(const std::string& text);
std::uint32_t crc32_of(const std::vector<std::uint8_t>& bytes);

}  // namespace zr_mc::install::zip
