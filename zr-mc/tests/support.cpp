#include "support.hpp"

#include <zr_net/client.hpp>
#include <zr_net/hash.hpp>

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zr_mc_test {

std::filesystem::path fixtures_dir() {
    if (const char* dir = std::getenv("ZR_FIXTURES_DIR"); dir && std::filesystem::is_directory(dir)) return dir;
    const char* source = std::getenv("ZR_SOURCE_DIR");
    for (std::filesystem::path at = source ? source : std::filesystem::current_path(); !at.empty(); at = at.parent_path()) {
        if (std::filesystem::is_directory(at / "shared" / "fixtures")) return at / "shared" / "fixtures";
        if (at == at.parent_path()) break;
    }
    return {};
}

std::vector<std::filesystem::path> fixture_files(const std::string& folder, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    auto root = fixtures_dir() / folder;
    if (!std::filesystem::is_directory(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {
void put16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
std::string raw_deflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
}  // namespace

std::string make_zip(const std::vector<ZipEntry>& entries) {
    std::string out, directory;
    for (const auto& entry : entries) {
        auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size()));
        auto body = entry.deflate ? raw_deflate(entry.data) : entry.data;
        auto offset = static_cast<std::uint32_t>(out.size());
        unsigned method = entry.deflate ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, method), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, static_cast<std::uint32_t>(body.size())), put32(out, static_cast<std::uint32_t>(entry.data.size()));
        put16(out, static_cast<unsigned>(entry.name.size())), put16(out, 0);
        out += entry.name + body;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, method);
        put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, static_cast<std::uint32_t>(body.size()));
        put32(directory, static_cast<std::uint32_t>(entry.data.size()));
        put16(directory, static_cast<unsigned>(entry.name.size())), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory += entry.name;
    }
    auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, static_cast<unsigned>(entries.size())), put16(out, static_cast<unsigned>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size())), put32(out, directory_offset), put16(out, 0);
    return out;
}

std::string sha1_hex(std::string_view bytes) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

zr_mc::paths::GamePaths quick_game_paths(const std::filesystem::path& root) {
    zr_net::client::ClientConfig config;
    config.connect_timeout = std::chrono::seconds(1);
    config.read_timeout = std::chrono::seconds(2);
    config.retries = 0;
    auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::none()).value();
    client.retries = 0;
    zr_mc::paths::GamePaths game;
    game.data_dir = root;
    game.platform = zr_mc::paths::host_platform();
    game.client = std::make_shared<const zr_net::client::HttpClient>(std::move(client));
    return game;
}

}  // namespace zr_mc_test
