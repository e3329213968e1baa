#include "zr_mc/paths.hpp"

#include "zr_mc/safe_path.hpp"
#include "zr_net/hash.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace zr_mc::paths {
namespace fs = std::filesystem;
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

std::string random_hex_uuid() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        auto got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return zr_net::hash::hex_text(bytes);
}

// Writes every byte, repeating partial writes and writes interrupted by a signal.
std::error_code write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        if (written == 0) return std::make_error_code(std::errc::io_error);  // "failed to write whole buffer"
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

int fsync_retrying(int fd) {
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::expected<void, Error> write_via_temporary(const fs::path& target, std::span<const std::uint8_t> bytes, bool durable) {
    auto replaced = replace_through_temporary(target, temp_path_beside(target), bytes, durable);
    if (!replaced) return std::unexpected(Error::io(replaced.error().at, replaced.error().code));
    if (durable) {
        auto parent = target.parent_path();
        fsync_path(parent.empty() ? fs::path(".") : parent);
    }
    return {};
}

}  // namespace

std::expected<void, Error> ensure_layout(const fs::path& data_dir) {
    static constexpr std::string_view folders[] = {
        "", "meta", "libraries", "assets/indexes", "assets/objects", "assets/virtual", "assets/log_configs",
        "versions", "runtimes", "natives", "instances", "cache/content", "diz", "logs",
    };
    for (auto folder : folders) {
        auto path = folder.empty() ? data_dir : data_dir / folder;
        std::error_code error;
        fs::create_directories(path, error);
        if (error) return std::unexpected(Error::io(path, error));
    }
    return {};
}

std::expected<fs::path, Error> asset_object_path(const fs::path& data_dir, std::string_view hash) {
    bool hex = hash.size() >= 2;
    for (char c : hash) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex) return std::unexpected(Error::invalid_data("asset hash `" + std::string(hash) + "`"));
    // One text for the whole tail: an install builds this for thousands of objects.
    std::string tail;
    tail.reserve(18 + hash.size());
    tail.append("assets/objects/").append(hash.substr(0, 2)).append("/").append(hash);
    return data_dir / tail;
}

fs::path temp_path_beside(const fs::path& target) {
    auto name = target.filename();
    std::string base = (name.empty() || name == "." || name == "..") ? std::string() : name.string();
    return target.parent_path() / (base + "." + random_hex_uuid() + ".tmp");
}

std::expected<void, ReplaceFailure> replace_through_temporary(const fs::path& target, const fs::path& temporary,
                                                              std::span<const std::uint8_t> bytes, bool durable) {
    if (auto parent = target.parent_path(); !parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) return std::unexpected(ReplaceFailure{parent, error});
    }
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(ReplaceFailure{temporary, last_error()});
    auto fail = [&](const fs::path& at, std::error_code code) -> std::expected<void, ReplaceFailure> {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(ReplaceFailure{at, code});
    };
    if (auto error = write_all(fd, bytes)) return fail(temporary, error);
    if (durable && fsync_retrying(fd) != 0) return fail(temporary, last_error());
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) return fail(temporary, last_error());
    if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(target, last_error());
    return {};
}

std::expected<void, Error> write_file_synced(const fs::path& target, std::span<const std::uint8_t> bytes) {
    return write_via_temporary(target, bytes, true);
}
std::expected<void, Error> write_file_synced(const fs::path& target, std::string_view bytes) {
    return write_via_temporary(target, as_bytes(bytes), true);
}
std::expected<void, Error> write_file_atomic(const fs::path& target, std::span<const std::uint8_t> bytes) {
    return write_via_temporary(target, bytes, false);
}
std::expected<void, Error> write_file_atomic(const fs::path& target, std::string_view bytes) {
    return write_via_temporary(target, as_bytes(bytes), false);
}

void fsync_path(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fsync_retrying(fd);
    ::close(fd);
}

namespace {
std::expected<fs::path, Error> version_file(const fs::path& root, std::string_view id, std::string_view suffix) {
    auto folder = gamefiles::version_dir(root, id);
    if (!folder) return std::unexpected(folder.error());
    return *folder / (std::string(id) + std::string(suffix));
}
}  // namespace

std::expected<fs::path, Error> version_json_path(const fs::path& root, std::string_view id) {
    return version_file(root, id, ".json");
}
std::expected<fs::path, Error> version_jar_path(const fs::path& root, std::string_view name) {
    return version_file(root, name, ".jar");
}
std::expected<fs::path, Error> natives_dir(const fs::path& root, std::string_view key) {
    auto checked = check_component(key);
    if (!checked) return std::unexpected(checked.error());
    return root / "natives" / std::string(key);
}

}  // namespace zr_mc::paths
