// Build-time tool: packs the page build's output folder into a generated C++ source that
// holds every file as one brotli stream (22-bit window), a hash-and-displace table over the
// paths, and the script hashes of the content security policy.
//
//   zr_page_pack <dist folder> <output .cpp> <function name> [namespace]
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "zr_shell/assets.hpp"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string path;
    std::vector<std::uint8_t> stream;
};

std::vector<std::uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes, int quality) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    if (size == 0)
        size = bytes.size() + 1024;
    std::vector<std::uint8_t> out(size);
    if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(), &size, out.data())) {
        std::cerr << "zr_page_pack: brotli failed\n";
        std::exit(1);
    }
    out.resize(size);
    return out;
}

std::string sha256_source(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
    return "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'";
}

std::string literal(const std::vector<std::uint8_t>& bytes) {
    std::string out = "\"";
    std::size_t column = 0;
    for (std::uint8_t b : bytes) {
        if (b >= 0x20 && b < 0x7f && b != '"' && b != '\\' && b != '?') {
            out.push_back(static_cast<char>(b));
            column += 1;
        } else {
            char buffer[5];
            std::snprintf(buffer, sizeof buffer, "\\%03o", b);
            out += buffer;
            column += 4;
        }
        if (column >= 120) {
            out += "\"\n\"";
            column = 0;
        }
    }
    return out + "\"";
}

std::string quoted(std::string_view text) {
    return literal(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Finds a key and displacements that give every path its own slot.
std::optional<std::pair<std::uint64_t, std::vector<zr_shell::Displacement>>> build_table(
    const std::vector<Entry>& entries, std::vector<std::size_t>& slot_of) {
    const std::size_t n = entries.size();
    const std::size_t bucket_count = std::max<std::size_t>(1, (n + 4) / 5);
    for (std::uint64_t key = 1; key < 10000; ++key) {
        std::vector<zr_shell::PathHashes> hashes;
        for (const auto& entry : entries)
            hashes.push_back(zr_shell::hash_path(entry.path, key * 0x9e3779b97f4a7c15ULL));
        std::vector<std::vector<std::size_t>> buckets(bucket_count);
        for (std::size_t i = 0; i < n; ++i)
            buckets[hashes[i].bucket % bucket_count].push_back(i);
        std::vector<std::size_t> order(bucket_count);
        for (std::size_t i = 0; i < bucket_count; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });
        std::vector<zr_shell::Displacement> displacements(bucket_count, {0, 0});
        std::vector<bool> taken(n, false);
        slot_of.assign(n, 0);
        bool ok = true;
        for (std::size_t bucket : order) {
            if (buckets[bucket].empty())
                continue;
            bool placed = false;
            for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
                for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                    std::vector<std::size_t> slots;
                    bool fits = true;
                    for (std::size_t i : buckets[bucket]) {
                        const auto slot = zr_shell::displaced_index(hashes[i], {d1, d2}, n);
                        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
                            fits = false;
                            break;
                        }
                        slots.push_back(slot);
                    }
                    if (!fits)
                        continue;
                    for (std::size_t k = 0; k < slots.size(); ++k) {
                        taken[slots[k]] = true;
                        slot_of[buckets[bucket][k]] = slots[k];
                    }
                    displacements[bucket] = {d1, d2};
                    placed = true;
                }
            }
            if (!placed) {
                ok = false;
                break;
            }
        }
        if (ok)
            return std::pair{key * 0x9e3779b97f4a7c15ULL, displacements};
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: zr_page_pack <dist folder> <output .cpp> <function name> [namespace]\n";
        return 2;
    }
    const fs::path dist = argv[1];
    const fs::path output = argv[2];
    const std::string function = argv[3];
    const std::string name_space = argc > 4 ? argv[4] : "";
    const int quality = std::getenv("ZR_PAGE_PACK_QUALITY") ? std::atoi(std::getenv("ZR_PAGE_PACK_QUALITY")) : 11;
    if (!fs::is_directory(dist)) {
        std::cerr << "zr_page_pack: " << dist << " is not a folder\n";
        return 1;
    }
    std::vector<fs::path> files;
    for (const auto& item : fs::recursive_directory_iterator(dist))
        if (item.is_regular_file())
            files.push_back(item.path());
    std::sort(files.begin(), files.end());

    std::vector<Entry> entries;
    std::vector<std::string> script_hashes;
    std::vector<std::string> pages;
    for (const auto& file : files) {
        const std::string path = "/" + fs::relative(file, dist).generic_string();
        const auto bytes = read_file(file);
        entries.push_back({path, compress(bytes, quality)});
        if (file.extension() == ".js")
            script_hashes.push_back(sha256_source(bytes));
        if (file.extension() == ".html")
            pages.push_back(path);
    }

    std::ostringstream out;
    out << "// Generated by zr_page_pack from the page build; do not edit.\n"
        << "#include \"zr_shell/assets.hpp\"\n\nnamespace {\n";
    std::vector<std::size_t> slot_of;
    std::uint64_t key = 0;
    std::vector<zr_shell::Displacement> displacements;
    if (!entries.empty()) {
        auto table = build_table(entries, slot_of);
        if (!table) {
            std::cerr << "zr_page_pack: no perfect hash found\n";
            return 1;
        }
        key = table->first;
        displacements = table->second;
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        out << "const unsigned char kStream" << i << "[] =\n" << literal(entries[i].stream) << ";\n";
    std::vector<std::size_t> at_slot(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        at_slot[slot_of[i]] = i;
    out << "const zr_shell::StoredFile kFiles[] = {\n";
    for (std::size_t slot = 0; slot < entries.size(); ++slot) {
        const auto i = at_slot[slot];
        out << "    {" << quoted(entries[i].path) << ", {kStream" << i << ", " << entries[i].stream.size() << "}},\n";
    }
    if (entries.empty())
        out << "    {\"\", {}},\n";
    out << "};\nconst zr_shell::Displacement kDisplacements[] = {\n";
    for (const auto& d : displacements)
        out << "    {" << d.first << "u, " << d.second << "u},\n";
    if (displacements.empty())
        out << "    {0u, 0u},\n";
    out << "};\nconst zr_shell::SourceHash kSharedHashes[] = {\n";
    for (const auto& hash : script_hashes)
        out << "    {zr_shell::SourceHashKind::Script, " << quoted(hash) << "},\n";
    if (script_hashes.empty())
        out << "    {zr_shell::SourceHashKind::Script, \"\"},\n";
    out << "};\nconst zr_shell::PageHashes kPageHashes[] = {\n";
    for (const auto& page : pages)
        out << "    {" << quoted(page) << ", {}},\n";
    if (pages.empty())
        out << "    {\"\", {}},\n";
    out << "};\n}  // namespace\n\n";
    if (!name_space.empty())
        out << "namespace " << name_space << " {\n";
    out << "const zr_shell::StoredAssetTable* " << function << "() {\n"
        << "    static const zr_shell::StoredAssetTable table{" << key << "ull,\n"
        << "        std::span<const zr_shell::Displacement>(kDisplacements, " << displacements.size() << "),\n"
        << "        std::span<const zr_shell::StoredFile>(kFiles, " << entries.size() << "),\n"
        << "        std::span<const zr_shell::SourceHash>(kSharedHashes, " << script_hashes.size() << "),\n"
        << "        std::span<const zr_shell::PageHashes>(kPageHashes, " << pages.size() << ")};\n"
        << "    return &table;\n}\n";
    if (!name_space.empty())
        out << "}  // namespace " << name_space << "\n";

    // Write only when changed, so an unchanged page does not rebuild its users.
    const std::string text = out.str();
    {
        std::ifstream existing(output, std::ios::binary);
        std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
        if (old == text)
            return 0;
    }
    const fs::path temporary = output.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << text;
        if (!file) {
            std::cerr << "zr_page_pack: cannot write " << output << "\n";
            return 1;
        }
    }
    fs::rename(temporary, output);
    return 0;
}
