#include "zr_net/hash.hpp"

#include "blocking.hpp"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zr_net::hash {
namespace {

constexpr std::size_t read_buffer_size = 262'144;

// The read buffer of this thread, made once: a fresh buffer per file would be zeroed and, at
// this size, mapped and unmapped by the allocator every time, which costs more than hashing a
// small file.
std::span<std::uint8_t> read_buffer() {
    thread_local std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[read_buffer_size]);
    return {buffer.get(), read_buffer_size};
}

const EVP_MD* algorithm(HashKind kind) {
    switch (kind) {
    case HashKind::Sha1:
        return EVP_sha1();
    case HashKind::Sha256:
        return EVP_sha256();
    case HashKind::Sha512:
        return EVP_sha512();
    }
    return EVP_sha1();
}

}  // namespace

std::size_t hex_length(HashKind kind) {
    switch (kind) {
    case HashKind::Sha1:
        return 40;
    case HashKind::Sha256:
        return 64;
    case HashKind::Sha512:
        return 128;
    }
    return 0;
}

void Hasher::Free::operator()(evp_md_ctx_st* context) const { EVP_MD_CTX_free(context); }

Hasher::Hasher(HashKind kind) : kind_(kind), context_(EVP_MD_CTX_new()) {
    if (!context_ || EVP_DigestInit_ex(context_.get(), algorithm(kind), nullptr) != 1)
        throw std::bad_alloc();
}

Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;
Hasher::~Hasher() = default;

void Hasher::update(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty())
        EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

void Hasher::update(std::string_view bytes) {
    if (!bytes.empty())
        EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

std::string hex_text(std::span<const std::uint8_t> bytes) {
    constexpr char alphabet[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto byte : bytes) {
        text.push_back(alphabet[byte >> 4]);
        text.push_back(alphabet[byte & 0xf]);
    }
    return text;
}

std::string hex_digest(Hasher hasher) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(hasher.context_.get(), digest.data(), &length);
    return hex_text(std::span<const std::uint8_t>(digest.data(), length));
}

std::expected<std::string, error::DownloadError> file_digest_blocking(const std::filesystem::path& path,
                                                                      HashKind kind, const download::CancelToken* stop) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(error::DownloadError::io_error(path, {errno, std::system_category()}));
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close_on_exit{fd};
    Hasher hasher(kind);
    auto buffer = read_buffer();
    for (;;) {
        if (stop != nullptr && stop->is_cancelled())
            return std::unexpected(error::DownloadError::cancelled());
        auto got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0)
            return std::unexpected(error::DownloadError::io_error(path, {errno, std::system_category()}));
        if (got == 0)
            break;
        hasher.update(std::span(buffer.data(), static_cast<std::size_t>(got)));
    }
    return hex_digest(std::move(hasher));
}

boost::asio::awaitable<std::expected<std::string, error::DownloadError>> file_digest(std::filesystem::path path,
                                                                                      HashKind kind) {
    auto work = [path = std::move(path), kind] { return file_digest_blocking(path, kind); };
    std::optional<std::expected<std::string, error::DownloadError>> result;
    std::string failure;
    try {
        result.emplace(co_await detail::on_blocking_pool(std::move(work)));
    } catch (const std::exception& thrown) {
        failure = thrown.what();
    }
    if (!result)
        co_return std::unexpected(error::DownloadError::setup("hash task panicked: " + failure));
    co_return std::move(*result);
}

bool file_matches_blocking(const std::filesystem::path& path, std::optional<std::uint64_t> size,
                           const std::optional<Checksum>& expected, VerifyMode mode,
                           const download::CancelToken* stop) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (mode == VerifyMode::Exists)
        return true;
    if (size && static_cast<std::uint64_t>(info.st_size) != *size)
        return false;
    if (mode == VerifyMode::Size || !expected)
        return true;
    auto digest = file_digest_blocking(path, expected->kind, stop);
    return digest && *digest == expected->hex;
}

boost::asio::awaitable<bool> file_matches(std::filesystem::path path, std::optional<std::uint64_t> size,
                                          std::optional<Checksum> expected, VerifyMode mode) {
    // Metadata first and the digest only when it is still needed, in one trip to the pool.
    auto check = [path = std::move(path), size, expected = std::move(expected), mode] {
        try {
            return file_matches_blocking(path, size, expected, mode);
        } catch (const std::exception&) {
            return false;
        }
    };
    co_return co_await detail::on_blocking_pool(std::move(check));
}

}  // namespace zr_net::hash
