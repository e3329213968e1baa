// The page's files, stored brotli-compressed in the binary by the page packer, and the
// answers the shell gives to the web view's requests on its page scheme.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {

enum class SourceHashKind { Script, Style };

// "'sha256-<base64>'" over the bytes of one served file.
struct SourceHash {
    SourceHashKind kind;
    std::string_view text;
};

// One stored file: its path ("/assets/x.js") and its brotli stream.
struct StoredFile {
    std::string_view path;
    std::span<const std::uint8_t> stream;
};

struct PageHashes {
    std::string_view page;  // "/index.html"
    std::span<const SourceHash> hashes;
};

// Hash-and-displace table: a path hashes (with `key`) to a displacement pair, which picks the
// one candidate entry; the entry is accepted only when its path is byte-equal.
struct Displacement {
    std::uint32_t first;
    std::uint32_t second;
};

// The generated tables. All of it is static data of the generated source.
struct StoredAssetTable {
    std::uint64_t key = 0;
    std::span<const Displacement> displacements;
    std::span<const StoredFile> files;
    std::span<const SourceHash> shared_hashes;
    std::span<const PageHashes> page_hashes;
};

// The three 32-bit hashes of a path under `key`, shared by the packer and the lookup.
struct PathHashes {
    std::uint32_t bucket;
    std::uint32_t first;
    std::uint32_t second;
};
PathHashes hash_path(std::string_view path, std::uint64_t key);
std::size_t displaced_index(const PathHashes& hashes, Displacement displacement, std::size_t entries);

// A read-only view of the generated tables; cheap to copy, shared by every window.
class StoredAssets {
public:
    StoredAssets() = default;
    explicit StoredAssets(const StoredAssetTable* table) : table_(table) {}

    // The stored file at `path` exactly (it must begin with "/"), decompressed into a new
    // buffer; nothing when it is not stored or its stream does not decompress completely.
    std::optional<std::vector<std::uint8_t>> find_file(std::string_view path) const;
    // Whether a file is stored at `path` exactly.
    bool contains(std::string_view path) const { return lookup(path) != nullptr; }
    // The shared script hashes in stored order, then the page's own.
    std::vector<SourceHash> hashes_for_page(std::string_view page) const;
    // Every stored path, in table order.
    std::vector<std::string_view> paths() const;
    std::size_t size() const;

private:
    const StoredFile* lookup(std::string_view path) const;
    const StoredAssetTable* table_ = nullptr;
};

// Decompresses one complete brotli stream; nothing when it is damaged or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream);

// Percent-decodes a URL path; bytes that are not valid UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

// The MIME type recognised from the leading bytes, or nothing for text and unknown bytes.
std::optional<std::string> sniff_content_type(std::span<const std::uint8_t> bytes);
// The type given by the extension of `path`, "text/html" for an unknown one.
std::string content_type_for_extension(std::string_view path);

struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::uint8_t> body;
    std::optional<std::string> content_security_policy;
    std::string served_path;  // empty when nothing was found
};

class ContentSecurityPolicy;

// Answers one request on the page scheme from the store, given the path part of its URL;
// `policy` and `fixed_directives` (the directives that stay as configured) make the
// Content-Security-Policy header of pages.
AssetResponse serve_request(const StoredAssets& assets, std::string_view url_path,
                            const ContentSecurityPolicy& policy,
                            std::span<const std::string> fixed_directives);

// The stored files an HTML page names in its `src="/..."` and `href="/..."` attributes (its
// entry script, module preloads and style sheets), each once: those of `src` first.
std::vector<std::string> named_files(std::string_view html);

// Answers made ahead for the first requests of a window's page: its document and the files it
// names, unpacked on a worker while the web view's process starts, so that those requests are
// answered at once. Each answer is given to the first request for its exact path and then
// dropped; any other request is served as usual.
class PreparedAnswers {
public:
    // Prepares the answers for the page at `url_path` (as the window will ask for it).
    void prepare(const StoredAssets& assets, std::string_view url_path, const ContentSecurityPolicy& policy,
                 std::span<const std::string> fixed_directives);
    std::optional<AssetResponse> take(std::string_view url_path);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, AssetResponse, std::less<>> answers_;
};

}  // namespace zr_shell
