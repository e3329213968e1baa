#include "zip.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include "../text.hpp"

namespace zr_mc::install::zip {
namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool read_at(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        auto got = ::pread(fd, out, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

constexpr std::uint32_t end_signature = 0x06054b50;
constexpr std::uint32_t central_signature = 0x02014b50;
constexpr std::uint32_t local_signature = 0x04034b50;
constexpr std::size_t max_entries = 65535;

}  // namespace

Archive::Archive(Archive&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), file_size_(other.file_size_), entries_(std::move(other.entries_)) {}
Archive& Archive::operator=(Archive&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        file_size_ = other.file_size_;
        entries_ = std::move(other.entries_);
    }
    return *this;
}
Archive::~Archive() {
    if (fd_ >= 0) ::close(fd_);
}

std::expected<Archive, OpenError> Archive::open(const std::filesystem::path& path) {
    Archive archive;
    archive.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive.fd_ < 0) return std::unexpected(OpenError{true, {errno, std::system_category()}, {}});
    auto fail = [](std::string message) { return std::unexpected(OpenError{false, {}, std::move(message)}); };
    auto end = ::lseek(archive.fd_, 0, SEEK_END);
    if (end < 0) return std::unexpected(OpenError{true, {errno, std::system_category()}, {}});
    archive.file_size_ = static_cast<std::uint64_t>(end);
    // The end record lies in the last 22 bytes plus a comment of up to 65,535 bytes.
    std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(archive.file_size_, 22 + 65535));
    if (tail_size < 22) return fail("not a zip archive");
    std::vector<std::uint8_t> tail(tail_size);
    if (!read_at(archive.fd_, archive.file_size_ - tail_size, tail.data(), tail_size)) return fail("cannot read the end record");
    std::optional<std::size_t> at;
    for (std::size_t i = tail_size - 22 + 1; i-- > 0;)
        if (u32(&tail[i]) == end_signature) {
            at = i;
            break;
        }
    if (!at) return fail("not a zip archive (no end record)");
    const std::uint8_t* record = &tail[*at];
    std::uint16_t count = u16(record + 10);
    std::uint32_t directory_size = u32(record + 12);
    std::uint32_t directory_offset = u32(record + 16);
    if (count == 0xFFFF || directory_offset == 0xFFFFFFFF) return fail("zip64 archives are not supported");
    if (static_cast<std::uint64_t>(directory_offset) + directory_size > archive.file_size_)
        return fail("central directory lies outside the file");
    std::vector<std::uint8_t> directory(directory_size);
    if (!read_at(archive.fd_, directory_offset, directory.data(), directory_size)) return fail("cannot read the central directory");
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && i < max_entries; ++i) {
        if (pos + 46 > directory.size() || u32(&directory[pos]) != central_signature)
            return fail("broken central directory entry " + std::to_string(i));
        const std::uint8_t* header = &directory[pos];
        Entry entry;
        entry.utf8_flag = (u16(header + 8) & 0x0800) != 0;
        entry.method = u16(header + 10);
        entry.crc32 = u32(header + 16);
        entry.compressed_size = u32(header + 20);
        entry.size = u32(header + 24);
        std::size_t name_length = u16(header + 28), extra_length = u16(header + 30), comment_length = u16(header + 32);
        entry.local_header_offset = u32(header + 42);
        if (pos + 46 + name_length + extra_length + comment_length > directory.size())
            return fail("broken central directory entry " + std::to_string(i));
        entry.raw_name.assign(reinterpret_cast<const char*>(header + 46), name_length);
        if (entry.compressed_size == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.local_header_offset == 0xFFFFFFFF)
            return fail("zip64 entries are not supported");
        archive.entries_.push_back(std::move(entry));
        pos += 46 + name_length + extra_length + comment_length;
    }
    return archive;
}

std::expected<std::vector<std::uint8_t>, std::string> Archive::read(const Entry& entry, std::uint64_t limit) const {
    if (entry.size > limit) return std::unexpected("entry of " + std::to_string(entry.size) + " bytes is over the limit");
    std::uint8_t local[30];
    if (!read_at(fd_, entry.local_header_offset, local, sizeof local) || u32(local) != local_signature)
        return std::unexpected(std::string("broken local header"));
    std::uint64_t data_offset = entry.local_header_offset + 30 + u16(local + 26) + u16(local + 28);
    if (data_offset + entry.compressed_size > file_size_) return std::unexpected(std::string("entry data lies outside the file"));
    std::vector<std::uint8_t> compressed(static_cast<std::size_t>(entry.compressed_size));
    if (!read_at(fd_, data_offset, compressed.data(), compressed.size()))
        return std::unexpected(std::string("cannot read the entry data"));
    std::vector<std::uint8_t> out;
    if (entry.method == 0) {
        if (entry.compressed_size != entry.size) return std::unexpected(std::string("stored entry sizes differ"));
        out = std::move(compressed);
    } else if (entry.method == 8) {
        // Reserve the declared size but not without bound: a lying header costs nothing.
        out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry.size, 64ull << 20)));
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::unexpected(std::string("inflate set-up failed"));
        stream.next_in = compressed.data();
        stream.avail_in = static_cast<uInt>(compressed.size());
        std::uint8_t buffer[65536];
        int status = Z_OK;
        while (status != Z_STREAM_END) {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                inflateEnd(&stream);
                return std::unexpected(std::string("corrupt deflate data"));
            }
            std::size_t produced = sizeof buffer - stream.avail_out;
            if (out.size() + produced > entry.size) {
                inflateEnd(&stream);
                return std::unexpected(std::string("data longer than the declared size"));
            }
            out.insert(out.end(), buffer, buffer + produced);
            if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
                inflateEnd(&stream);
                return std::unexpected(std::string("truncated deflate data"));
            }
        }
        inflateEnd(&stream);
    } else {
        return std::unexpected("unsupported compression method " + std::to_string(entry.method));
    }
    if (out.size() != entry.size) return std::unexpected(std::string("data shorter than the declared size"));
    if (crc32_of(out) != entry.crc32) return std::unexpected(std::string("CRC-32 mismatch"));
    return out;
}

std::uint32_t crc32_of(const std::vector<std::uint8_t>& bytes) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        crc = ::crc32(crc, bytes.data() + done, chunk);
        done += chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

bool is_valid_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        if (length == 2 && c < 0xC2) return false;
        i += length;
    }
    return true;
}

std::string cp437_to_utf8(const std::string& raw) {
    static constexpr char16_t high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
        0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
        0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
        0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
        0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
        0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
        0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
        0x25A0, 0x00A0};
    std::string out;
    for (char byte : raw) {
        auto c = static_cast<unsigned char>(byte);
        char32_t code = c < 0x80 ? c : high[c - 0x80];
        zr_mc::text::append_utf8(out, code);
    }
    return out;
}

}  // namespace zr_mc::install::zip
