#include "zr_net/download.hpp"

#include "test_support.hpp"
#include "zr_log/log.hpp"

#include <zr_testkit/stand_in_server.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;
using namespace zr_net::download;
using zr_net::error::DownloadErrorKind;
using Answer = zr_testkit::Response;
using zr_testkit::StandInServer;
using zr_net_test::content;
using zr_net_test::sha1_of;
using zr_net_test::write_file;

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

Download entry_for(const StandInServer& server, std::string_view name, const std::string& bytes,
                   const std::filesystem::path& folder) {
    auto entry = Download::with_sha1(server.url("/files/" + std::string(name)), folder / name, sha1_of(bytes));
    entry.size = bytes.size();
    return entry;
}

// The bytes of file "f{i}" of a served set.
std::string set_file(int i, std::size_t size) { return content(size, static_cast<char>('a' + i % 20)); }

// Files "f0" to "f{count - 1}" served and their entries in `folder`.
std::vector<Download> serve_set(StandInServer& server, int count, std::size_t size, const std::filesystem::path& folder) {
    std::vector<Download> entries;
    for (int i = 0; i < count; ++i) {
        auto name = "f" + std::to_string(i);
        server.route("GET", "/files/" + name, Answer::file(set_file(i, size)));
        entries.push_back(entry_for(server, name, set_file(i, size), folder));
    }
    return entries;
}

struct Sink {
    std::mutex mutex;
    std::vector<DownloadProgress> seen;
    ProgressSink sink() {
        return std::make_shared<std::function<void(const DownloadProgress&)>>([this](const DownloadProgress& p) {
            std::lock_guard lock(mutex);
            seen.push_back(p);
        });
    }
};

DownloadOptions reporting_to(Sink& sink, unsigned concurrency) {
    DownloadOptions options;
    options.progress = sink.sink();
    options.concurrency = concurrency;
    return options;
}

std::size_t count_requests(const StandInServer& server, std::string_view path) {
    std::size_t n = 0;
    for (const auto& request : server.requests())
        n += request.path() == path;
    return n;
}

}  // namespace

TEST(DownloadAll, FetchesASetWithProgressAndReplacesInOneStep) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    std::vector<Download> entries;
    std::uint64_t total_bytes = 0;
    for (int i = 0; i < 12; ++i) {
        auto bytes = content(1000 + i * 50'000, static_cast<char>('a' + i));
        auto name = "lib/f" + std::to_string(i) + ".jar";
        server.route("GET", "/files/" + name, Answer::file(bytes));
        entries.push_back(entry_for(server, name, bytes, dir.path()));
        total_bytes += bytes.size();
    }
    entries[3].executable = true;
    // A size the set learns from the answer, and a duplicate destination.
    entries[4].size.reset();
    entries.push_back(entries[0]);
    entries.back().path = dir.path() / "lib//f0.jar";  // the same file, spelled with a doubled separator
    write_file(dir.path() / "lib/f1.jar", "old content");

    Sink sink;
    auto options = reporting_to(sink, 4);
    auto client = zr_net_test::make_client(1);
    auto summary = rt.run(download_all(entries, client, options));
    ASSERT_TRUE(summary) << zr_net::error::to_string(summary.error());
    EXPECT_EQ(summary->total, 12u);
    EXPECT_EQ(summary->downloaded, 12u);
    EXPECT_EQ(summary->present, 0u);
    EXPECT_EQ(summary->bytes, total_bytes);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(read_file(entries[i].path), content(1000 + i * 50'000, static_cast<char>('a' + i))) << i;
    EXPECT_FALSE(std::filesystem::exists(part_path(entries[1].path)));
    struct stat info {};
    ASSERT_EQ(::stat(entries[3].path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat(entries[2].path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0111, 0u);
    EXPECT_EQ(count_requests(server, "/files/lib/f0.jar"), 1u);

    ASSERT_FALSE(sink.seen.empty());
    auto last = sink.seen.back();
    EXPECT_EQ(last, (DownloadProgress{12, 12, total_bytes, total_bytes, total_bytes, 0}));
    for (std::size_t i = 1; i < sink.seen.size(); ++i)
        EXPECT_GE(sink.seen[i].bytes_received, sink.seen[i - 1].bytes_received);

    // Everything is present now: no request at all.
    server.clear_requests();
    auto again = rt.run(download_all(entries, client, options));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->present, 12u);
    EXPECT_EQ(again->downloaded, 0u);
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_FALSE(rt.run(download_file(entries[0], client, DownloadOptions{})).value());
}

TEST(DownloadAll, EmptySetAndEntriesWithoutSources) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    auto client = zr_net_test::make_client(0);
    Sink sink;
    DownloadOptions options;
    options.progress = sink.sink();
    auto empty = rt.run(download_all({}, client, options));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->total, 0u);
    EXPECT_EQ(sink.seen.back(), DownloadProgress{});

    Download sourceless;
    sourceless.path = dir.path() / "none.bin";
    auto failed = rt.run(download_all({sourceless}, client, DownloadOptions{}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DownloadErrorKind::Batch);
    EXPECT_EQ(failed.error().code(), "nosource");
    EXPECT_EQ(failed.error().origin, "none");
    // A file already there needs no source.
    write_file(sourceless.path, "here");
    EXPECT_TRUE(rt.run(download_all({sourceless}, client, DownloadOptions{})));
}

TEST(DownloadAttempt, ResumesWithRangeAndHandlesServersThatDoNot) {
    zr_net_test::Runtime rt;
    StandInServer server;
    auto bytes = content(300'000);
    server.route("GET", "/files/serve.bin", Answer::file(bytes));
    auto ignoring = Answer::file(bytes);
    ignoring.ranges = zr_testkit::Ranges::Ignore;
    server.route("GET", "/files/ignore.bin", ignoring);
    server.route("GET", "/files/refuse.bin", [bytes](const zr_testkit::Request& request) -> Answer {
        if (request.header("Range"))
            return Answer::status_only(416).with_header("Content-Range", "bytes */300000");
        return Answer::file(bytes);
    });
    server.route("GET", "/files/elsewhere.bin", [bytes](const zr_testkit::Request& request) -> Answer {
        if (request.header("Range"))
            return Answer{.status = 206, .headers = {{"Content-Range", "bytes 0-299999/300000"}}, .body = bytes, .shared_body = {}};
        return Answer::file(bytes);
    });
    struct Case {
        std::string name;
        std::size_t requests;
        bool resumed;
    };
    const Case cases[] = {
        {"serve.bin", 1, true}, {"ignore.bin", 1, false}, {"refuse.bin", 2, false}, {"elsewhere.bin", 2, false}};
    auto client = zr_net_test::make_client(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_net_test::TempDir dir;
        server.clear_requests();
        auto entry = Download::with_sha1(server.url("/files/" + c.name), dir.path() / c.name, sha1_of(bytes));
        // A partial file from an earlier run, with a stale tail past what the server will add.
        write_file(part_path(entry.path), bytes.substr(0, 1000));
        auto summary = rt.run(download_all({entry}, client, DownloadOptions{}));
        ASSERT_TRUE(summary) << zr_net::error::to_string(summary.error());
        EXPECT_EQ(summary->bytes, bytes.size());
        EXPECT_EQ(read_file(entry.path), bytes);
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests[0].header("Range"), "bytes=1000-");
        EXPECT_EQ(requests[0].header("Accept-Encoding"), "identity");
        if (c.requests == 2) {
            EXPECT_FALSE(requests[1].header("Range"));
        }
        EXPECT_FALSE(std::filesystem::exists(part_path(entry.path)));
    }
}

TEST(DownloadAttempt, PartialFilesWithoutDigestOrAtFullLengthStartAfresh) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server{{.scheme = zr_testkit::Scheme::Https}};
    auto bytes = content(5000);
    server.route("GET", "/files/a.bin", Answer::file(bytes));
    auto client = zr_net_test::make_client(0, zr_net::client::RedirectPolicy::limited(10), server.ca_file());

    auto plain = Download::from_url(server.url("/files/a.bin"), dir.path() / "plain.bin");
    write_file(part_path(plain.path), std::string(9000, 'z'));
    ASSERT_TRUE(rt.run(download_all({plain}, client, DownloadOptions{})));
    EXPECT_EQ(read_file(plain.path), bytes);

    auto full = entry_for(server, "a.bin", bytes, dir.path() / "full");
    write_file(part_path(full.path), bytes);
    ASSERT_TRUE(rt.run(download_all({full}, client, DownloadOptions{})));
    EXPECT_EQ(read_file(full.path), bytes);
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.header("Range"));
}

TEST(DownloadEntry, FilesWithoutChecksumNeedHttps) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer plain;
    plain.route("GET", "/a.bin", Answer::file("data"));
    StandInServer secure{{.scheme = zr_testkit::Scheme::Https}};
    secure.route("GET", "/a.bin", Answer::file("data"));
    // Three retries would cost seconds of backoff if the refusal were taken for a network fault.
    // The limits leave room for a loaded test machine and still catch that.
    auto client = zr_net_test::make_client(3, zr_net::client::RedirectPolicy::limited(10), secure.ca_file());
    auto seconds_since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    auto entry = Download::from_url(plain.url("/a.bin"), dir.path() / "a.bin");
    entry.urls.push_back(plain.url("/a.bin?mirror"));
    auto start = std::chrono::steady_clock::now();
    auto refused = rt.run(download_all({entry}, client, DownloadOptions{}));
    EXPECT_LT(seconds_since(start), 1.5);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().cause, "request");
    EXPECT_EQ(plain.requests().size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(entry.path));

    // A secure mirror after the refused address is used at once.
    entry.urls = {plain.url("/a.bin"), secure.url("/a.bin")};
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(rt.run(download_all({entry}, client, DownloadOptions{})));
    EXPECT_LT(seconds_since(start), 1.5);
    EXPECT_EQ(read_file(entry.path), "data");
    EXPECT_EQ(plain.requests().size(), 0u);
    EXPECT_EQ(secure.requests().size(), 1u);
}

TEST(DownloadAttempt, CutBodiesAreRetriedAndResumedWhenKept) {
    zr_net_test::Runtime rt;
    StandInServer server;
    auto bytes = content(200'000);
    auto calls = std::make_shared<std::atomic<int>>(0);
    server.route("GET", "/files/cut.bin", [bytes, calls](const zr_testkit::Request&) -> Answer {
        if ((*calls)++ == 0)
            return Answer::cut(bytes, 100'000);
        return Answer::file(bytes);
    });
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        zr_net_test::TempDir dir;
        *calls = 0;
        server.clear_requests();
        auto client = zr_net_test::make_client(2);
        client.keep_partial = keep;
        auto entry = Download::with_sha1(server.url("/files/cut.bin"), dir.path() / "cut.bin", sha1_of(bytes));
        Sink sink;
        DownloadOptions options;
        options.progress = sink.sink();
        auto summary = rt.run(download_all({entry}, client, options));
        ASSERT_TRUE(summary) << zr_net::error::to_string(summary.error());
        EXPECT_EQ(read_file(entry.path), bytes);
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        if (keep) {
            ASSERT_TRUE(requests[1].header("Range"));
            EXPECT_NE(*requests[1].header("Range"), "bytes=0-");
        } else {
            EXPECT_FALSE(requests[1].header("Range"));
        }
        // Done bytes fell back after the cut; received bytes never do.
        const auto& last = sink.seen.back();
        EXPECT_EQ(last.bytes_done, bytes.size());
        EXPECT_EQ(last.bytes_total, bytes.size());
        EXPECT_GE(last.bytes_received, bytes.size());
    }
}

TEST(DownloadAttempt, SizeAndDigestFailuresLeaveTheDestinationAlone) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    auto bytes = content(4000);
    server.route("GET", "/files/a.bin", Answer::file(bytes));
    auto client = zr_net_test::make_client(1);

    auto wrong_size = entry_for(server, "a.bin", bytes, dir.path() / "size");
    wrong_size.size = 5000;
    auto wrong_digest = entry_for(server, "a.bin", bytes, dir.path() / "digest");
    wrong_digest.expected->hex = sha1_of("something else");
    for (auto* entry : {&wrong_size, &wrong_digest}) {
        SCOPED_TRACE(entry->path.string());
        server.clear_requests();
        write_file(entry->path, "the old file");
        auto result = rt.run(download_all({*entry}, client, DownloadOptions{}));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, DownloadErrorKind::Batch);
        EXPECT_EQ(result.error().failed, 1u);
        EXPECT_EQ(read_file(entry->path), "the old file");
        EXPECT_FALSE(std::filesystem::exists(part_path(entry->path)));
        // Transient: the same address is tried again.
        EXPECT_EQ(server.requests().size(), 2u);
    }
    auto size_failure = rt.run(download_all({wrong_size}, client, DownloadOptions{}));
    EXPECT_EQ(size_failure.error().code(), "size");
    auto digest_failure = rt.run(download_all({wrong_digest}, client, DownloadOptions{}));
    EXPECT_EQ(digest_failure.error().code(), "checksum");
    EXPECT_NE(digest_failure.error().detail.find(sha1_of(bytes)), std::string::npos);
}

TEST(DownloadEntry, FallsBackToMirrors) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    auto bytes = content(3000);
    server.route("GET", "/missing/a.bin", Answer::status_only(404));
    server.route("GET", "/busy/a.bin", Answer::status_only(503));
    server.route("GET", "/files/a.bin", Answer::file(bytes));
    auto client = zr_net_test::make_client(1);

    auto entry = entry_for(server, "a.bin", bytes, dir.path());
    entry.urls = {server.url("/missing/a.bin"), server.url("/busy/a.bin"), server.url("/files/a.bin")};
    auto summary = rt.run(download_all({entry}, client, DownloadOptions{}));
    ASSERT_TRUE(summary) << zr_net::error::to_string(summary.error());
    EXPECT_EQ(read_file(entry.path), bytes);
    EXPECT_EQ(count_requests(server, "/missing/a.bin"), 1u);  // final: tried once
    EXPECT_EQ(count_requests(server, "/busy/a.bin"), 2u);     // transient: retries + 1

    // Every source failing ends with the last one's error.
    std::filesystem::remove(entry.path);
    entry.urls = {server.url("/busy/a.bin"), server.url("/missing/a.bin")};
    auto failed = rt.run(download_all({entry}, client, DownloadOptions{}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code(), "http404");
    EXPECT_FALSE(failed.error().offline);
}

// Streamed bodies go through receive buffers that the client keeps for the next transfers:
// bodies of several MiB, one after another and side by side, each arrive byte for byte.
TEST(DownloadAll, LargeBodiesOneAfterAnotherAndSideBySideArriveWhole) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    const std::size_t sizes[] = {5'300'000, 2'400'000, 3'100'000, 700'000};
    std::vector<Download> entries;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        auto name = "big" + std::to_string(i);
        auto bytes = content(sizes[i], static_cast<char>('a' + i));
        server.route("GET", "/files/" + name, Answer::file(bytes));
        entries.push_back(entry_for(server, name, bytes, dir.path() / "one"));
    }
    auto client = zr_net_test::make_client(0);
    for (const auto& entry : entries)
        ASSERT_TRUE(rt.run(download_all({entry}, client, DownloadOptions{}))) << entry.path;
    auto together = entries;
    for (auto& entry : together)
        entry.path = dir.path() / "all" / entry.path.filename();
    DownloadOptions options;
    options.concurrency = 4;
    ASSERT_TRUE(rt.run(download_all(together, client, options)));
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        auto expected = content(sizes[i], static_cast<char>('a' + i));
        EXPECT_EQ(read_file(entries[i].path), expected) << i;
        EXPECT_EQ(read_file(together[i].path), expected) << i;
    }
}

// Folders are made only when the first open of a partial file finds one missing; a file that
// stands where a folder belongs fails its entry naming that place, for small and large bodies.
TEST(DownloadAll, MissingFoldersAreMadeAndAFileInAFoldersPlaceFailsItsEntry) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    write_file(dir.path() / "blocker", "x");
    auto client = zr_net_test::make_client(0);
    for (std::size_t size : {3000u, 1'500'000u}) {
        SCOPED_TRACE(size);
        auto bytes = content(size);
        auto name = "s" + std::to_string(size);
        server.route("GET", "/files/" + name, Answer::file(bytes));
        auto deep = entry_for(server, name, bytes, dir.path() / ("deep" + std::to_string(size)) / "a" / "b");
        auto blocked = entry_for(server, name, bytes, dir.path() / "blocker" / "c");
        auto result = rt.run(download_all({deep, blocked}, client, DownloadOptions{}));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().failed, 1u);
        EXPECT_NE(zr_net::error::to_string(result.error()).find("I/O error at " + (dir.path() / "blocker" / "c").string() + ":"), std::string::npos)
            << zr_net::error::to_string(result.error());
        EXPECT_EQ(read_file(deep.path), bytes);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "blocker"));
    }
}

TEST(DownloadAll, OneFailureDoesNotStopTheOthers) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    auto entries = serve_set(server, 10, 2000, dir.path());
    entries[6].expected->hex = sha1_of("not it");
    auto client = zr_net_test::make_client(0);
    auto result = rt.run(download_all(entries, client, DownloadOptions{}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().failed, 1u);
    EXPECT_EQ(result.error().total, 10u);
    EXPECT_EQ(result.error().cause, "checksum");
    EXPECT_EQ(result.error().origin, "other");
    EXPECT_TRUE(result.error().detail.starts_with("checksum mismatch for "));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(std::filesystem::exists(entries[i].path), i != 6) << i;
}

TEST(DownloadAll, AFileThatCannotBePutInPlaceFailsItsEntryAfterTheOthersAreWritten) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    auto entries = serve_set(server, 40, 3000, dir.path());
    // The body arrives and verifies, but the rename over a folder that is not empty fails.
    write_file(entries[17].path / "keep", "x");
    Sink sink;
    auto options = reporting_to(sink, 8);
    auto client = zr_net_test::make_client(1);
    auto result = rt.run(download_all(entries, client, options));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().failed, 1u);
    EXPECT_EQ(result.error().total, 40u);
    EXPECT_EQ(count_requests(server, "/files/f17"), 1u);  // a write failure is not retried
    EXPECT_FALSE(std::filesystem::exists(part_path(entries[17].path)));
    for (int i = 0; i < 40; ++i)
        if (i != 17) {
            EXPECT_EQ(read_file(entries[i].path), set_file(i, 3000)) << i;
        }
    ASSERT_FALSE(sink.seen.empty());
    EXPECT_EQ(sink.seen.back().files_done, 39u);
    EXPECT_EQ(sink.seen.back().bytes_done, 39u * 3000u);
}

TEST(DownloadAll, CallerCancellationStopsEverythingPromptly) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    server.route_prefix("GET", "/slow/", Answer::file(content(1000)).with_delay(10s));
    std::vector<Download> entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(Download::with_sha1(server.url("/slow/" + std::to_string(i)), dir.path() / std::to_string(i),
                                              sha1_of(content(1000))));
    Sink sink;
    DownloadOptions options;
    options.progress = sink.sink();
    options.concurrency = 2;
    auto client = zr_net_test::make_client(3);
    std::thread canceller([token = options.cancel] {
        std::this_thread::sleep_for(300ms);
        token.cancel();
    });
    auto start = std::chrono::steady_clock::now();
    auto result = rt.run(download_all(entries, client, options));
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, DownloadErrorKind::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // No final snapshot after a cancellation: the last report is not the all-zero final one.
    for (const auto& p : sink.seen)
        EXPECT_EQ(p.files_done, 0u);
}

TEST(MissingBytes, CountsDeclaredSizesOfAbsentFiles) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    std::vector<Download> entries;
    for (int i = 0; i < 100; ++i) {
        auto entry = Download::from_url("http://127.0.0.1:9/unused", dir.path() / std::to_string(i));
        entry.size = 10;
        entries.push_back(entry);
    }
    for (int i = 0; i < 30; ++i)
        write_file(entries[i].path, "0123456789");
    write_file(entries[30].path, "short");    // wrong size: missing
    entries[99].size.reset();                 // no size: adds nothing
    // The room check judges sizes only: a digest that would not match is never computed.
    entries[0].expected = zr_net::hash::Checksum{std::string(40, '0'), zr_net::hash::HashKind::Sha1};
    EXPECT_EQ(rt.run(missing_bytes(entries, CancelToken{})).value(), 69u * 10);
    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(rt.run(missing_bytes(entries, cancelled)).error().kind, DownloadErrorKind::Cancelled);
}

namespace {

struct CapturedLog : zr_log::Sink {
    std::mutex mutex;
    std::vector<std::string> lines;
    void write(const zr_log::Record& record) override {
        std::lock_guard lock(mutex);
        lines.push_back(std::string(record.message));
    }
    std::size_t count(std::string_view message) {
        std::lock_guard lock(mutex);
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), message));
    }
};

// Runs inside a private mount namespace with a 1 MiB tmpfs on `folder`.
void fill_the_disk(const std::filesystem::path& folder) {
    ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    auto log = std::make_shared<CapturedLog>();
    zr_log::set_sink(log);
    zr_net_test::Runtime rt;
    StandInServer server;
    std::vector<Download> entries;
    for (int i = 0; i < 30; ++i) {
        auto bytes = content(100'000, static_cast<char>('a' + i % 20));
        auto name = "f" + std::to_string(i);
        server.route("GET", "/files/" + name, Answer::file(bytes).with_delay(std::chrono::milliseconds(20 * (i % 4))));
        entries.push_back(entry_for(server, name, bytes, folder));
    }
    DownloadOptions options;
    options.concurrency = 4;
    auto client = zr_net_test::make_client(3);
    client.keep_partial = true;
    auto result = rt.run(download_all(entries, client, options));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is_disk_full()) << zr_net::error::to_string(result.error());
    EXPECT_EQ(result.error().kind, DownloadErrorKind::Io);
    EXPECT_TRUE(zr_net::error::is_disk_full(zr_net::error::to_string(result.error())));
    EXPECT_EQ(log->count("downloads stopped: the disk is full"), 1u);
    EXPECT_EQ(log->count("download failed"), 0u);
    // The set stopped: later entries were never asked for, and no attempt went on retrying.
    EXPECT_LT(server.requests().size(), 30u);
    std::size_t complete = 0;
    for (const auto& entry : entries)
        complete += std::filesystem::exists(entry.path);
    EXPECT_LT(complete, 30u);
    zr_log::set_sink(nullptr);
}

}  // namespace

TEST(DownloadAll, FullDiskStopsTheWholeSet) {
    if (const char* folder = std::getenv("ZR_NET_FULL_DISK_FOLDER")) {
        fill_the_disk(folder);
        return;
    }
    if (std::system("unshare -Urm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "private mount namespaces are not available here";
    zr_net_test::TempDir dir;
    auto self = std::filesystem::read_symlink("/proc/self/exe");
    auto command = "ZR_NET_FULL_DISK_FOLDER='" + dir.path().string() + "' unshare -Urm '" + self.string() +
                   "' --gtest_filter=DownloadAll.FullDiskStopsTheWholeSet --gtest_brief=1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(DownloadEntry, LearnedSizeCountsOnceAcrossSources) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    auto bytes = content(50'000);
    server.route("GET", "/cut/a.bin", Answer::cut(bytes, 20'000));
    server.route("GET", "/files/a.bin", Answer::file(bytes));
    auto client = zr_net_test::make_client(0);
    auto entry = Download::with_sha1(server.url("/cut/a.bin"), dir.path() / "a.bin", sha1_of(bytes));
    entry.urls.push_back(server.url("/files/a.bin"));
    Sink sink;
    DownloadOptions options;
    options.progress = sink.sink();
    auto fetched = rt.run(download_file(entry, client, options));
    ASSERT_TRUE(fetched) << zr_net::error::to_string(fetched.error());
    EXPECT_TRUE(*fetched);
    EXPECT_EQ(sink.seen.back().bytes_total, bytes.size());
    EXPECT_EQ(sink.seen.back().bytes_done, bytes.size());

    // A single failed file comes back as a set of one.
    auto missing = Download::with_sha1(server.url("/nothing"), dir.path() / "b.bin", sha1_of("x"));
    auto failed = rt.run(download_file(missing, client, DownloadOptions{}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DownloadErrorKind::Batch);
    EXPECT_EQ(failed.error().failed, 1u);
    EXPECT_EQ(failed.error().total, 1u);
    EXPECT_EQ(failed.error().code(), "http404");
}

TEST(DownloadAll, UnreachableServersMakeAnOfflineBatch) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    std::string origin;
    {
        StandInServer closed;
        origin = closed.url("");
    }
    auto client = zr_net_test::make_client(0);
    std::vector<Download> entries;
    for (int i = 0; i < 3; ++i)
        entries.push_back(
            Download::with_sha1(origin + "/f" + std::to_string(i), dir.path() / std::to_string(i), sha1_of("x")));
    auto result = rt.run(download_all(entries, client, DownloadOptions{}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().failed, 3u);
    EXPECT_TRUE(result.error().offline);
    EXPECT_TRUE(result.error().is_offline());
    EXPECT_EQ(result.error().cause, "connect");
    EXPECT_EQ(result.error().origin, "other");
}
