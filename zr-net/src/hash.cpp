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

// The digest algorithms, fetched once. An algorithm given as EVP_sha1() and the like is looked up
// again in the provider store at every initialisation, under a lock shared by all threads,
// which costs about as much as hashing a small file.
const EVP_MD* algorithm(HashKind kind) {
    static const std::array<const EVP_MD*, 3> fetched = [] {
        auto fetch = [](const char* name, const EVP_MD* fallback) -> const EVP_MD* {
            const EVP_MD* found = EVP_MD_fetch(nullptr, name, nullptr);
            return found != nullptr ? found : fallback;
        };
        return std::array<const EVP_MD*, 3>{fetch("SHA1", EVP_sha1()), fetch("SHA256", EVP_sha256()),
                                            fetch("SHA512", EVP_sha512())};
    }();
    switch (kind) {
    case HashKind::Sha1:
        return fetched[0];
    case HashKind::Sha256:
        return fetched[1];
    case HashKind::Sha512:
        return fetched[2];
    }
    return fetched[0];
}

// This thread's digest context for whole files, made once and initialised again per file.
EVP_MD_CTX* file_context() {
    struct Free {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    thread_local std::unique_ptr<EVP_MD_CTX, Free> context(EVP_MD_CTX_new());
    if (!context)
        throw std::bad_alloc();
    return context.get();
}

struct Digest {
    std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
    unsigned int length = 0;
};

// The digest of the open regular file `fd` whose metadata gave `size`, read from its start
// to its end. A read that comes back short exactly at `size` is the end of a regular file, so
// the usual last read that returns nothing is left out; a file that grew meanwhile is read on.
std::expected<Digest, error::DownloadError> digest_open_file(int fd, std::uint64_t size, HashKind kind,
                                                             const std::filesystem::path& path,
                                                             const download::CancelToken* stop) {
    auto* context = file_context();
    if (EVP_DigestInit_ex(context, algorithm(kind), nullptr) != 1)
        throw std::bad_alloc();
    auto buffer = read_buffer();
    std::uint64_t done = 0;
    for (;;) {
        if (stop != nullptr && stop->is_cancelled())
            return std::unexpected(error::DownloadError::cancelled());
        auto got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(error::DownloadError::io_error(path, {errno, std::system_category()}));
        }
        if (got == 0)
            break;
        EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
        if (done == size && static_cast<std::size_t>(got) < buffer.size())
            break;
    }
    Digest digest;
    EVP_DigestFinal_ex(context, digest.bytes.data(), &digest.length);
    return digest;
}

bool same_digest(const Digest& digest, std::string_view hex) {
    constexpr char alphabet[] = "0123456789abcdef";
    if (hex.size() != 2 * static_cast<std::size_t>(digest.length))
        return false;
    for (unsigned int i = 0; i < digest.length; ++i)
        if (hex[2 * i] != alphabet[digest.bytes[i] >> 4] || hex[2 * i + 1] != alphabet[digest.bytes[i] & 0xf])
            return false;
    return true;
}

struct OpenFile {
    int fd = -1;
    struct stat info {};
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens `path` for reading and reads its metadata. Never waits: a pipe or device found at the
// path opens at once and is then told apart by its metadata.
std::error_code open_for_digest(const std::filesystem::path& path, OpenFile& file) {
    file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file.fd < 0 || ::fstat(file.fd, &file.info) != 0)
        return {errno, std::system_category()};
    return {};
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
    OpenFile file;
    if (auto failure = open_for_digest(path, file))
        return std::unexpected(error::DownloadError::io_error(path, failure));
    auto digest = digest_open_file(file.fd, static_cast<std::uint64_t>(file.info.st_size), kind, path, stop);
    if (!digest)
        return std::unexpected(std::move(digest.error()));
    return hex_text(std::span<const std::uint8_t>(digest->bytes.data(), digest->length));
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
    if (mode != VerifyMode::Full || !expected) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        return mode == VerifyMode::Exists || !size || static_cast<std::uint64_t>(info.st_size) == *size;
    }
    // The digest is wanted: the metadata comes with the open file, one path lookup in all.
    OpenFile file;
    if (open_for_digest(path, file) || !S_ISREG(file.info.st_mode))
        return false;
    auto length = static_cast<std::uint64_t>(file.info.st_size);
    if (size && length != *size)
        return false;
    auto digest = digest_open_file(file.fd, length, expected->kind, path, stop);
    return digest && same_digest(*digest, expected->hex);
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
