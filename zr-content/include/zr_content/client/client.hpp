// The client of the maker's signed content service: the content index and its signature from
// an ordered list of mirrors, the documents it names (checked against their SHA-256 and size),
// the offline cache in the data folder (verified again on every load), the rollback check and
// the pack manifests.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_content/error.hpp"
#include "zr_content/fsutil.hpp"
#include "zr_content/index.hpp"
#include "zr_content/model/manifest.hpp"
#include "zr_content/signing/keys.hpp"

namespace zr_net::client {
class HttpClient;
}

namespace zr_content::client {

// The digests (lower-case SHA-256) of the cached files an index refers to, per cache folder.
struct Retained {
    std::set<std::string> docs;
    std::set<std::string> media;
    std::set<std::string> overlay;
    bool operator==(const Retained&) const = default;

    // The index's documents and the overlay builds' files. The media of the launcher
    // configuration join once the configuration is read as its record.
    static Retained collect(const RootIndex& index);
    // Both sets joined.
    Retained joined(const Retained& other) const;
};

// The cache state file `current.json`.
struct CacheState {
    std::string index;  // the exact text of the verified index.json
    SignatureFile signature;
    std::string mirror_used;
    Timestamp fetched_at;
    std::map<std::string, std::string> etags;  // mirror address -> the index's last ETag there
    Retained previous;                         // the files of the index the last refresh replaced
    bool operator==(const CacheState&) const = default;
};

// Reads `current.json`; failures are the JSON error naming "current.json".
std::expected<CacheState, Error> read_cache_state(std::string_view text);
// Two-space indented, members in the file's order.
std::string write_cache_state(const CacheState& state);

// The launcher configuration and the news as verified texts: the configuration a JSON object
// of schema 1, the news an array of items or an object with `items` (schema 1).
struct Documents {
    std::string config;
    std::string news;
    bool operator==(const Documents&) const = default;
};

// Reads the two documents the index names; a failure names the document's path.
std::expected<Documents, Error> read_documents(const RootIndex& index, std::span<const std::uint8_t> config,
                                               std::span<const std::uint8_t> news);

// What a refresh or the cache gives.
struct ContentSnapshot {
    Documents documents;
    RootIndex index;
    std::string mirror;
    Timestamp fetched_at;
    std::optional<std::string> failure;  // every mirror's failure, when the cache stood in
    bool from_cache = false;
    bool offline = false;
};

// A usable cache: its state, its verified and valid index, and its documents when both are
// cached whole.
struct LoadedCache {
    CacheState state;
    RootIndex index;
    std::optional<Documents> documents;
};

// A mirror text as the client keeps it: trimmed, http or https, the path ending in `/`, no
// query and no fragment.
std::expected<std::string, Error> read_mirror(std::string_view text);
// `relative` joined onto the mirror; with a tag, the query is `t=<tag>`.
std::expected<std::string, Error> content_url(std::string_view mirror, std::string_view relative,
                                              const std::optional<std::string>& tag);
// The preferred mirror first, then the others in their order.
std::vector<std::string> mirror_order(const std::vector<std::string>& mirrors, const std::optional<std::string>& preferred);
// `docs/<digest>.json` below the cache folder.
std::filesystem::path cached_doc_path(const std::filesystem::path& cache_folder, std::string_view digest);
// Whether `current.json` in the folder is a regular file; false on any error.
bool cache_state_present(const std::filesystem::path& cache_folder);
// Removes the digest-named files of `folder` whose digest is not kept, and `.part`/`.tmp`
// files older than a day; other names stay. The number removed.
std::expected<std::uint64_t, Error> prune_cache_dir(const std::filesystem::path& folder,
                                                    const std::set<std::string>& keep);

// What a pruning of the cache removed from each folder.
struct PruneCounts {
    std::uint64_t docs = 0;
    std::uint64_t media = 0;
    std::uint64_t overlay = 0;
};

struct ClientSettings {
    std::vector<std::string> mirrors;  // base addresses, tried in this order
    std::filesystem::path cache_folder;
    std::vector<signing::TrustedKey> keys;
    std::chrono::milliseconds request_timeout{4000};
};

class ContentClient {
public:
    // Refused without a mirror ("at least one mirror is required"), with a mirror that does
    // not read, and without a key ("at least one trusted key is required").
    static std::expected<std::shared_ptr<ContentClient>, Error> create(
        ClientSettings settings, std::shared_ptr<const zr_net::client::HttpClient> http);

    const std::vector<std::string>& mirrors() const { return settings_.mirrors; }
    const std::filesystem::path& cache_folder() const { return settings_.cache_folder; }

    // Brings the cached content up to date from the first mirror that serves a genuine index
    // not older than the cached one; falls back to the cache when no mirror can be used.
    // Refreshes never overlap.
    boost::asio::awaitable<std::expected<ContentSnapshot, Error>> refresh();
    // The complete cache as a snapshot, without network; NoCache without one.
    boost::asio::awaitable<std::expected<ContentSnapshot, Error>> cached_index();
    // Nothing without a cache; an error for a cache that cannot be used.
    boost::asio::awaitable<std::expected<std::optional<LoadedCache>, Error>> load_cache();
    // An unusable cache is logged and counts as none.
    boost::asio::awaitable<std::optional<LoadedCache>> load_cache_or_ignore();
    // Writes current.json; a failure is only logged.
    boost::asio::awaitable<void> save_cache_state(CacheState state);
    // Prunes docs, media and overlay to the kept digests, in that order; the numbers removed.
    boost::asio::awaitable<std::expected<PruneCounts, Error>> retain_files(Retained keep);

    // The document's verified bytes: from the cache when a whole copy is there, else from the
    // mirrors (the preferred one first), checked against size and SHA-256 and then cached.
    boost::asio::awaitable<std::expected<std::vector<std::uint8_t>, Error>> fetch_document(
        DocRef reference, std::optional<std::string> preferred);
    // The cached copy when it matches its digest; a corrupt copy is removed.
    boost::asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, Error>> read_cached_document(
        DocRef reference);

    // The manifest the pack names: the document fetched as fetch_document does (the fetch's
    // error unchanged), read as a PackManifest ("invalid JSON in <manifest path>: ...") and
    // checked. A whole, checked manifest or an error; nothing is kept.
    boost::asio::awaitable<std::expected<model::manifest::PackManifest, Error>> pack_manifest(PackRef pack);

    struct IndexFetch {
        bool not_modified = false;
        std::vector<std::uint8_t> body;
        std::optional<std::string> etag;
    };
    struct FetchedIndex {
        std::string text;
        SignatureFile signature;
        RootIndex index;
        std::optional<std::string> etag;
    };
    struct IndexCheck {
        bool unchanged = false;
        std::optional<std::string> etag;       // unchanged
        std::optional<FetchedIndex> fetched;   // new
    };
    boost::asio::awaitable<std::expected<IndexFetch, Error>> get_index(std::string mirror, std::optional<std::string> etag,
                                                                      std::optional<std::string> tag);
    boost::asio::awaitable<std::expected<IndexCheck, Error>> verify_index(std::string mirror, std::vector<std::uint8_t> body,
                                                                         std::optional<std::string> etag,
                                                                         const LoadedCache* cache,
                                                                         std::optional<std::string> tag);
    boost::asio::awaitable<std::expected<Documents, Error>> fetch_documents(const RootIndex& index, std::string mirror);

private:
    ContentClient(ClientSettings settings, std::shared_ptr<const zr_net::client::HttpClient> http);

    // One GET with a whole-request time limit and a body limit.
    boost::asio::awaitable<std::expected<std::vector<std::uint8_t>, Error>> limited_get(std::string url,
                                                                                      std::chrono::milliseconds timeout,
                                                                                      std::uint64_t limit);

    ClientSettings settings_;
    std::shared_ptr<const zr_net::client::HttpClient> http_;
    std::shared_ptr<fsutil::AsyncLock> refresh_lock_;
};

}  // namespace zr_content::client
