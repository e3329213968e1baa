#include "zr_shell/assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "zr_shell/csp.hpp"

namespace zr_shell {
namespace {

std::uint64_t mix(std::uint64_t value) {
    // splitmix64 finaliser
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

PathHashes hash_path(std::string_view path, std::uint64_t key) {
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ key;
    for (unsigned char c : path) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    const std::uint64_t a = mix(hash ^ key);
    const std::uint64_t b = mix(a ^ 0x5851f42d4c957f2dULL);
    return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b >> 32)};
}

std::size_t displaced_index(const PathHashes& hashes, Displacement displacement, std::size_t entries) {
    const std::uint64_t value = static_cast<std::uint64_t>(displacement.second) +
                                static_cast<std::uint64_t>(hashes.first) * displacement.first + hashes.second;
    return static_cast<std::size_t>(value % entries);
}

const StoredFile* StoredAssets::lookup(std::string_view path) const {
    if (!table_ || table_->files.empty() || table_->displacements.empty())
        return nullptr;
    const auto hashes = hash_path(path, table_->key);
    const auto& displacement = table_->displacements[hashes.bucket % table_->displacements.size()];
    const auto& entry = table_->files[displaced_index(hashes, displacement, table_->files.size())];
    return entry.path == path ? &entry : nullptr;
}

std::optional<std::vector<std::uint8_t>> StoredAssets::find_file(std::string_view path) const {
    const StoredFile* file = lookup(path);
    if (!file)
        return std::nullopt;
    return brotli_decompress(file->stream);
}

std::vector<SourceHash> StoredAssets::hashes_for_page(std::string_view page) const {
    std::vector<SourceHash> hashes;
    if (!table_)
        return hashes;
    hashes.assign(table_->shared_hashes.begin(), table_->shared_hashes.end());
    for (const auto& entry : table_->page_hashes)
        if (entry.page == page)
            hashes.insert(hashes.end(), entry.hashes.begin(), entry.hashes.end());
    return hashes;
}

std::vector<std::string_view> StoredAssets::paths() const {
    std::vector<std::string_view> paths;
    if (table_)
        for (const auto& file : table_->files)
            paths.push_back(file.path);
    return paths;
}

std::size_t StoredAssets::size() const { return table_ ? table_->files.size() : 0; }

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream) {
    constexpr std::size_t kPiece = 4096;
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(stream.size());
    std::array<std::uint8_t, kPiece> buffer{};
    std::size_t offset = 0;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
    while (true) {
        std::size_t available_in = 0;
        const std::uint8_t* next_in = nullptr;
        if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
            if (offset >= stream.size())
                break;  // truncated
        }
        const std::size_t piece = std::min(kPiece, stream.size() - offset);
        available_in = piece;
        next_in = stream.data() + offset;
        std::size_t available_out = buffer.size();
        std::uint8_t* next_out = buffer.data();
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
        offset += piece - available_in;
        out.insert(out.end(), buffer.data(), next_out);
        if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR)
            break;
    }
    BrotliDecoderDestroyInstance(state);
    // Bytes after the end of the stream count as damage too.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || offset != stream.size())
        return std::nullopt;
    return out;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    // Replace invalid UTF-8 by U+FFFD, one replacement per maximal invalid prefix.
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char c = data[i];
        std::size_t length = 0;
        std::uint32_t min = 0;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            min = 0x10000;
        }
        bool valid = length > 0 && i + length <= size;
        std::uint32_t code = 0;
        std::size_t consumed = 1;
        if (length > 0) {
            code = c & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k) {
                if (i + k >= size || (data[i + k] & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                code = (code << 6) | (data[i + k] & 0x3F);
                consumed = k + 1;
            }
            if (valid && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
                valid = false;
                consumed = 1;
            }
        }
        if (valid) {
            out.append(bytes, i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            i += consumed;
        }
    }
    return out;
}

std::optional<std::string> sniff_content_type(std::span<const std::uint8_t> bytes) {
    auto starts = [&](std::string_view magic, std::size_t at = 0) {
        return bytes.size() >= at + magic.size() &&
               std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
    };
    if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    if (starts("RIFF") && starts("WEBP", 8)) return "image/webp";
    if (starts("BM")) return "image/bmp";
    if (starts(std::string_view("\0\0\1\0", 4))) return "image/vnd.microsoft.icon";
    if (starts(std::string_view("\0asm", 4))) return "application/wasm";
    if (starts("wOF2") || starts("wOFF")) return "application/font-woff";
    if (starts(std::string_view("\0\1\0\0", 4)) || starts("OTTO")) return "font/ttf";
    if (starts("%PDF-")) return "application/pdf";
    if (starts("PK\x03\x04")) return "application/zip";
    if (starts("\x1f\x8b")) return "application/gzip";
    if (starts("OggS")) return "audio/ogg";
    if (starts("ID3")) return "audio/mpeg";
    if (starts("\x1a\x45\xdf\xa3")) return "video/webm";
    if (starts("ftyp", 4)) return "video/mp4";
    // Markup: skip a byte-order mark and white space, then compare case-insensitively.
    std::size_t i = starts("\xEF\xBB\xBF") ? 3 : 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\f'))
        ++i;
    auto tag = [&](std::string_view word) {
        if (bytes.size() < i + word.size() + 1)
            return false;
        for (std::size_t k = 0; k < word.size(); ++k) {
            unsigned char c = bytes[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            if (c != static_cast<unsigned char>(word[k]))
                return false;
        }
        const unsigned char end = bytes[i + word.size()];
        return end == ' ' || end == '>';
    };
    for (std::string_view word : {"<!doctype html", "<html", "<head", "<script", "<iframe", "<h1", "<div", "<font",
                                  "<table", "<a", "<style", "<title", "<b", "<body", "<br", "<p", "<!--"}) {
        if (tag(word))
            return "text/html";
    }
    if (tag("<?xml")) return "text/xml";
    return std::nullopt;
}

std::string content_type_for_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    struct Row { std::string_view extension, type; };
    static constexpr Row kTable[] = {
        {"css", "text/css"}, {"less", "text/css"}, {"sass", "text/css"}, {"styl", "text/css"},
        {"csv", "text/csv"}, {"html", "text/html"}, {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"}, {"mjs", "text/javascript"}, {"json", "application/json"},
        {"jsonld", "application/ld+json"}, {"mp4", "video/mp4"}, {"bin", "application/octet-stream"},
        {"rtf", "application/rtf"}, {"svg", "image/svg+xml"}, {"txt", "text/plain"},
    };
    for (const auto& row : kTable)
        if (row.extension == extension)
            return std::string(row.type);
    return "text/html";
}

AssetResponse serve_request(const StoredAssets& assets, std::string_view url_path,
                            const ContentSecurityPolicy& policy, std::span<const std::string> fixed_directives) {
    if (!url_path.empty() && url_path.back() == '/')
        url_path.remove_suffix(1);
    std::string candidate = percent_decode_lossy(url_path);
    if (candidate.empty())
        candidate = "index.html";
    else if (candidate.front() == '/')
        candidate.erase(0, 1);

    auto rooted = [](std::string path) { return path.starts_with('/') ? path : "/" + path; };
    const std::string tries[] = {rooted(candidate), rooted(candidate + ".html"), rooted(candidate + "/index.html"),
                                 "/index.html"};
    AssetResponse response;
    for (const auto& path : tries) {
        if (auto bytes = assets.find_file(path)) {
            response.body = std::move(*bytes);
            response.served_path = path;
            break;
        }
    }
    if (response.served_path.empty()) {
        response.status = 500;
        response.content_type = "text/plain";
        const std::string text = "asset not found: " + candidate;
        response.body.assign(text.begin(), text.end());
        return response;
    }
    if (ends_with(response.served_path, ".html")) {
        ContentSecurityPolicy page_policy = policy;
        const auto hashes = assets.hashes_for_page(response.served_path);
        page_policy.add_hashes(hashes, fixed_directives);
        response.content_security_policy = page_policy.header();
    }
    std::optional<std::string> sniffed;
    if (!ends_with(candidate, ".svg"))
        sniffed = sniff_content_type(response.body);
    response.content_type = sniffed ? *sniffed : content_type_for_extension(candidate);
    return response;
}

std::vector<std::string> named_files(std::string_view html) {
    std::vector<std::string> files;
    for (const std::string_view attribute : {std::string_view("src=\"/"), std::string_view("href=\"/")}) {
        for (auto at = html.find(attribute); at != std::string_view::npos; at = html.find(attribute, at + 1)) {
            const auto begin = at + attribute.size() - 1;
            const auto end = html.find('"', begin);
            if (end == std::string_view::npos)
                break;
            std::string path(html.substr(begin, end - begin));
            // a protocol-relative address ("//host/...") names no stored file
            if (path.starts_with("//") || std::find(files.begin(), files.end(), path) != files.end())
                continue;
            files.push_back(std::move(path));
        }
    }
    return files;
}

void PreparedAnswers::prepare(const StoredAssets& assets, std::string_view url_path, const ContentSecurityPolicy& policy,
                              std::span<const std::string> fixed_directives) {
    auto page = serve_request(assets, url_path, policy, fixed_directives);
    if (page.status != 200 || !page.served_path.ends_with(".html"))
        return;
    const std::string html(page.body.begin(), page.body.end());
    {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(std::string(url_path), std::move(page));
    }
    for (const auto& path : named_files(html)) {
        // only files of the store: a missing one would be answered with the page itself
        if (!assets.contains(path))
            continue;
        auto answer = serve_request(assets, path, policy, fixed_directives);
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(path, std::move(answer));
    }
}

std::optional<AssetResponse> PreparedAnswers::take(std::string_view url_path) {
    std::lock_guard lock(mutex_);
    auto found = answers_.find(url_path);
    if (found == answers_.end())
        return std::nullopt;
    auto answer = std::move(found->second);
    answers_.erase(found);
    return answer;
}

std::size_t PreparedAnswers::size() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

}  // namespace zr_shell
