// File downloads: entries, options and progress counters, one attempt at one file, one
// entry over its sources, and whole sets with bounded concurrency, progress reports and a
// stop on a full disk.
#pragma once

#include "zr_net/cancel.hpp"
#include "zr_net/client.hpp"
#include "zr_net/error.hpp"
#include "zr_net/hash.hpp"

#include <boost/asio/awaitable.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zr_net::download {

using error::DownloadError;
using hash::Checksum;
using hash::VerifyMode;

// One file of a set. An entry without an expected digest is fetched from https addresses
// only: nothing else could tell it from a file changed on the way.
struct Download {
    std::optional<std::uint64_t> size;
    std::vector<std::string> urls;  // the primary first, then mirrors
    std::filesystem::path path;
    std::optional<Checksum> expected;
    bool executable = false;

    static Download from_url(std::string url, std::filesystem::path path);
    // The SHA-1 text is trimmed and lower-cased; a blank text means no digest.
    static Download with_sha1(std::string url, std::filesystem::path path, std::string_view sha1);
};

struct DownloadProgress {
    std::uint64_t files_total = 0;
    std::uint64_t files_done = 0;
    std::uint64_t bytes_total = 0;
    std::uint64_t bytes_done = 0;
    std::uint64_t bytes_received = 0;
    std::uint64_t bytes_per_sec = 0;
    bool operator==(const DownloadProgress&) const = default;
};

using ProgressSink = std::shared_ptr<std::function<void(const DownloadProgress&)>>;

struct DownloadOptions {
    std::chrono::milliseconds progress_interval{120};
    CancelToken cancel;
    unsigned concurrency = 16;  // 0 counts as 1
    ProgressSink progress;
    VerifyMode verify = VerifyMode::Full;
};

// The shared counters of one set.
struct Counters {
    std::atomic<std::uint64_t> files_total{0};
    std::atomic<std::uint64_t> files_done{0};
    std::atomic<std::uint64_t> bytes_total{0};
    std::atomic<std::uint64_t> bytes_done{0};
    std::atomic<std::uint64_t> bytes_received{0};

    DownloadProgress snapshot(std::uint64_t bytes_per_sec) const;
};

struct Downloaded {
    std::uint64_t bytes = 0;
};
struct Present {};
using EntryOutcome = std::variant<Downloaded, Present>;

struct EntryReport {
    std::filesystem::path dest;
    std::string origin;
    std::expected<EntryOutcome, DownloadError> result;
};

struct DownloadSummary {
    std::uint64_t total = 0;
    std::uint64_t downloaded = 0;
    std::uint64_t present = 0;
    std::uint64_t bytes = 0;
};

// The partial file beside a destination: "y.jar" downloads into "y.jar.part".
std::filesystem::path part_path(const std::filesystem::path& destination);

// Whether a 206 answer continues the file at `offset`.
bool accepts_resume(std::uint16_t status, std::optional<std::string_view> content_range, std::uint64_t offset);

// A failed attempt: the error and whether it struck after the partial file was opened
// (the write half), when the caller decides whether the partial file stays.
struct AttemptError {
    DownloadError error;
    bool write_half = false;
};

// One attempt at one entry from one URL. `size_learned` lives across the attempts of an
// entry; `written` is the partial file's length as the attempt knows it. `measured_partial`
// is the partial file's length when the caller has just measured it (0: none).
boost::asio::awaitable<std::expected<void, AttemptError>> download_attempt(
    const client::HttpClient& client, const Download& entry, const std::string& url, const CancelToken& stop,
    const std::shared_ptr<Counters>& counters, bool& size_learned, std::uint64_t& written,
    std::optional<std::uint64_t> measured_partial = std::nullopt);

// Feeds the first `count` bytes of a partial file to the hasher; blocking, for the blocking
// pool. A given token is asked between chunks: `Cancelled` once it fires.
std::expected<hash::Hasher, DownloadError> hash_prefix(hash::Hasher hasher, const std::filesystem::path& part,
                                                       std::uint64_t count, const CancelToken* stop = nullptr);

// After a failed write half: takes the attempt's bytes back out of the progress and keeps
// the partial file for a later resume or deletes it.
boost::asio::awaitable<void> after_failure(const client::HttpClient& client, const Download& entry,
                                           const DownloadError& error, std::uint64_t written,
                                           const std::shared_ptr<Counters>& counters);

// Whether a failed attempt is worth another try on the same URL.
bool is_transient(const DownloadError& error);

// One entry: the present check, then every URL with retries and backoff.
boost::asio::awaitable<std::expected<EntryOutcome, DownloadError>> download_entry(
    const client::HttpClient& client, const Download& entry, const DownloadOptions& options,
    const std::shared_ptr<Counters>& counters);

boost::asio::awaitable<std::expected<DownloadSummary, DownloadError>> download_all(
    std::vector<Download> entries, const client::HttpClient& client, const DownloadOptions& options);

// True when the file was fetched now, false when it was already there.
boost::asio::awaitable<std::expected<bool, DownloadError>> download_file(Download entry,
                                                                        const client::HttpClient& client,
                                                                        const DownloadOptions& options);

// Bytes of a set that are not on disk yet, judged by declared sizes.
boost::asio::awaitable<std::expected<std::uint64_t, DownloadError>> missing_bytes(std::vector<Download> entries,
                                                                                 CancelToken cancel);

// Reports progress every `interval` until the token is cancelled.
boost::asio::awaitable<void> report_progress(std::chrono::milliseconds interval, std::shared_ptr<Counters> counters,
                                             ProgressSink sink, CancelToken token);

namespace detail {
// Runs `operation` unless the token fires first; false when it did.
boost::asio::awaitable<bool> run_unless_cancelled(const CancelToken& token, boost::asio::awaitable<void> operation);
template <class T>
boost::asio::awaitable<void> store_result(boost::asio::awaitable<T> operation, std::optional<T>& out) {
    out.emplace(co_await std::move(operation));
}
}  // namespace detail

// Runs `operation` unless or until the token fires; `Cancelled` then. A token that has
// already fired never starts the operation.
template <class T>
boost::asio::awaitable<std::expected<T, DownloadError>> cancellable(
    CancelToken token, boost::asio::awaitable<std::expected<T, DownloadError>> operation) {
    std::optional<std::expected<T, DownloadError>> result;
    if (!co_await detail::run_unless_cancelled(token, detail::store_result(std::move(operation), result)) || !result)
        co_return std::unexpected(DownloadError::cancelled());
    co_return std::move(*result);
}

}  // namespace zr_net::download
