// SHA-1, SHA-256 and SHA-512 digests of byte streams and files, and the check whether a
// file that is already on disk is the one wanted.
#pragma once

#include "zr_net/cancel.hpp"
#include "zr_net/error.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct evp_md_ctx_st;

namespace zr_net::hash {

enum class HashKind : std::uint8_t { Sha1, Sha256, Sha512 };

// Length of the lower-case hexadecimal text of a digest: 40, 64 or 128.
std::size_t hex_length(HashKind kind);

// An expected digest; `hex` is compared byte for byte, so it holds lower-case digits.
struct Checksum {
    std::string hex;
    HashKind kind = HashKind::Sha1;
    bool operator==(const Checksum&) const = default;
};

// How a file that is already present is judged.
enum class VerifyMode : std::uint8_t {
    Full,    // the expected size and the expected digest, each when there is one
    Size,    // the expected size only
    Exists,  // any regular file
};

// A streaming digest; a plain movable value.
class Hasher {
public:
    explicit Hasher(HashKind kind);
    Hasher(Hasher&&) noexcept;
    Hasher& operator=(Hasher&&) noexcept;
    ~Hasher();

    HashKind kind() const { return kind_; }
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view bytes);

private:
    friend std::string hex_digest(Hasher hasher);
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    HashKind kind_;
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// Bytes as lower-case hexadecimal text, two digits each.
std::string hex_text(std::span<const std::uint8_t> bytes);

// The digest as lower-case hexadecimal text; consumes the hasher.
std::string hex_digest(Hasher hasher);

// Hashes a whole file on the blocking pool.
boost::asio::awaitable<std::expected<std::string, error::DownloadError>> file_digest(std::filesystem::path path,
                                                                                      HashKind kind);

// Whether the file at `path` is already what is wanted; never an error.
boost::asio::awaitable<bool> file_matches(std::filesystem::path path, std::optional<std::uint64_t> size,
                                          std::optional<Checksum> expected, VerifyMode mode);

// The synchronous body of file_matches, for code that already runs on the blocking pool. A
// given token is asked between chunks of the digest: once it fires the file counts as not
// matching and the rest is not read.
bool file_matches_blocking(const std::filesystem::path& path, std::optional<std::uint64_t> size,
                           const std::optional<Checksum>& expected, VerifyMode mode,
                           const download::CancelToken* stop = nullptr);

// The synchronous body of file_digest, for code that already runs on the blocking pool; with
// a token, `Cancelled` as soon as it fires between two chunks.
std::expected<std::string, error::DownloadError> file_digest_blocking(const std::filesystem::path& path,
                                                                      HashKind kind,
                                                                      const download::CancelToken* stop = nullptr);

}  // namespace zr_net::hash
