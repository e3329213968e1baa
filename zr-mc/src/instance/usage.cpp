#include "zr_mc/instance/usage.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zr_mc::instance::usage {

namespace {

namespace fs = std::filesystem;

struct SipState {
    std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                  v3 = 0x7465646279746573ULL;
    void round() {
        v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
        v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
        v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
        v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
    }
    void block(std::uint64_t m) {
        v3 ^= m;
        round();
        v0 ^= m;
    }
};

// SipHash-1-3 with both keys zero.
std::uint64_t siphash13(std::string_view data) {
    SipState state;
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        std::uint64_t m = 0;
        for (int i = 0; i < 8; ++i) m |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
        state.block(m);
    }
    std::uint64_t last = static_cast<std::uint64_t>(data.size() & 0xff) << 56;
    for (std::size_t i = 0; whole + i < data.size(); ++i)
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[whole + i])) << (8 * i);
    state.block(last);
    state.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) state.round();
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

void put_u64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The names of a folder's entries, sorted; an unreadable folder has none.
std::vector<std::string> sorted_names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return names;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        names.push_back(it->path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

void feed_level(std::string& fed, const fs::path& folder, const std::string& relative, int depth) {
    for (const auto& name : sorted_names(folder)) {
        const auto path = folder / name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        const auto entry = relative.empty() ? name : relative + "/" + name;
        const bool is_dir = S_ISDIR(info.st_mode);
        fed.append(entry);
        fed.push_back('\0');
        fed.push_back(is_dir ? 1 : 0);
        fed.push_back(S_ISLNK(info.st_mode) ? 1 : 0);
        put_u64(fed, static_cast<std::uint64_t>(info.st_size));
        put_u64(fed, static_cast<std::uint64_t>(info.st_mtim.tv_sec));
        put_u64(fed, static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
        if (is_dir && depth < 3) feed_level(fed, path, entry, depth + 1);
    }
}

}  // namespace

std::uint64_t signature(const fs::path& folder) {
    std::string fed;
    feed_level(fed, folder, "", 1);
    return siphash13(fed);
}

std::expected<Usage, Error> measure(const fs::path& folder, const std::atomic<bool>& stop) {
    Usage usage;
    std::set<std::pair<dev_t, ino_t>> linked;
    std::vector<fs::path> pending{folder};
    std::uint64_t seen = 0;
    while (!pending.empty()) {
        const auto current = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        fs::directory_iterator it(current, error);
        if (error) continue;
        for (const fs::directory_iterator end; it != end; it.increment(error)) {
            if (error) break;
            if (++seen % 256 == 0 && stop.load(std::memory_order_relaxed)) return std::unexpected(Error::cancelled());
            struct stat info {};
            if (::lstat(it->path().c_str(), &info) != 0) continue;
            if (S_ISDIR(info.st_mode)) {
                pending.push_back(it->path());
                continue;
            }
            if (!S_ISREG(info.st_mode)) continue;
            if (info.st_nlink > 1 && !linked.emplace(info.st_dev, info.st_ino).second) continue;
            const auto size = static_cast<std::uint64_t>(info.st_size);
            usage.bytes = size > std::numeric_limits<std::uint64_t>::max() - usage.bytes
                              ? std::numeric_limits<std::uint64_t>::max()
                              : usage.bytes + size;
            ++usage.files;
        }
    }
    if (stop.load(std::memory_order_relaxed)) return std::unexpected(Error::cancelled());
    return usage;
}

}  // namespace zr_mc::instance::usage
