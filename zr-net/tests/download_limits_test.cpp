// Downloads under pressure: present files that must be read once, bodies that outgrow what
// was declared, and cancels behind slow blocking work.
#include "zr_net/download.hpp"

#include "test_support.hpp"

#include <zr_testkit/stand_in_server.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace zr_net::download;
using zr_net::error::DownloadErrorKind;
using Answer = zr_testkit::Response;
using zr_testkit::StandInServer;
using zr_net_test::content;
using zr_net_test::sha1_of;
using zr_net_test::write_file;

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(DownloadAll, PresentFilesAreReadOnce) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    std::vector<Download> entries;
    for (int i = 0; i < 64; ++i) {
        auto bytes = content(20'000 + static_cast<std::size_t>(i));
        auto entry = Download::with_sha1("http://127.0.0.1:9/unused", dir.path() / ("f" + std::to_string(i)),
                                         sha1_of(bytes));
        entry.size = bytes.size();
        write_file(entry.path, bytes);
        entries.push_back(std::move(entry));
    }
    // Every opening of a file in the folder is seen, whichever thread makes it.
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_OPEN), 0);

    DownloadOptions options;
    options.concurrency = 16;
    auto client = zr_net_test::make_client(0);
    auto summary = rt.run(download_all(entries, client, options));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->present, 64u);

    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        auto got = ::read(watch, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (char* at = buffer; at < buffer + got;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            if (event->len > 0)
                ++opens[event->name];
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(opens.size(), 64u);
    for (const auto& [name, count] : opens)
        EXPECT_EQ(count, 1) << name;
}

TEST(DownloadAttempt, BodiesStopAtTheDeclaredSizeOrTheBodyLimit) {
    zr_net_test::Runtime rt;
    zr_net_test::TempDir dir;
    StandInServer server;
    const auto flood = content(8 * 1024 * 1024);
    server.route("GET", "/flood", Answer::file(flood));

    struct Case {
        std::string name;
        std::optional<std::uint64_t> declared;
        std::uint64_t body_limit;
        DownloadErrorKind kind;
        std::uint64_t cap;
    };
    const Case cases[] = {
        {"declared 1000 bytes", 1000, zr_net::client::default_body_limit, DownloadErrorKind::Size, 1000},
        {"nothing declared, 64 KiB limit", std::nullopt, 64 * 1024, DownloadErrorKind::Request, 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_net::client::ClientConfig config;
        config.user_agent = "test";
        config.body_limit = c.body_limit;
        auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(1)).value();
        client.keep_partial = true;
        auto entry = Download::with_sha1(server.url("/flood"), dir.path() / "flood.bin", sha1_of(flood));
        entry.size = c.declared;

        // The partial file never holds more than the cap, while the body is still coming.
        std::atomic<bool> done{false};
        std::atomic<std::uint64_t> largest{0};
        std::thread watcher([&] {
            while (!done) {
                struct stat info {};
                if (::stat(part_path(entry.path).c_str(), &info) == 0)
                    largest = std::max<std::uint64_t>(largest, static_cast<std::uint64_t>(info.st_size));
                std::this_thread::sleep_for(1ms);
            }
        });
        auto counters = std::make_shared<Counters>();
        bool size_learned = true;
        std::uint64_t written = 0;
        auto result = rt.run(download_attempt(client, entry, entry.urls.front(), CancelToken{}, counters, size_learned,
                                              written));
        done = true;
        watcher.join();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().error.kind, c.kind) << zr_net::error::to_string(result.error().error);
        EXPECT_LE(counters->bytes_received.load(), c.cap);
        EXPECT_LE(largest.load(), c.cap);
        EXPECT_LE(written, c.cap);
        std::filesystem::remove(part_path(entry.path));
    }
}

TEST(DownloadAll, CancelIsNotHeldByALongDigest) {
    zr_testkit::TempDir dir;
    auto path = dir.path() / "huge.bin";
    {
        // Sparse: reading it costs hashing time, not disk.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4ll * 1024 * 1024 * 1024), 0);
        ::close(fd);
    }
    auto entry = Download::with_sha1("http://127.0.0.1:9/unused", path, std::string(40, '0'));
    entry.size = 4ull * 1024 * 1024 * 1024;
    DownloadOptions options;
    std::thread canceller([token = options.cancel] {
        std::this_thread::sleep_for(200ms);
        token.cancel();
    });
    auto start = std::chrono::steady_clock::now();
    {
        zr_net_test::Runtime rt;
        auto client = zr_net_test::make_client(0);
        auto result = rt.run(download_all({entry}, client, options));
        // Hashing the whole file takes seconds; a loaded test machine may add a little.
        EXPECT_LT(seconds_since(start), 2.0);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, DownloadErrorKind::Cancelled);
    }
    // The digest itself stopped: the runtime's blocking pool was free to shut down.
    EXPECT_LT(seconds_since(start), 3.0);
    canceller.join();
}

TEST(DownloadAll, CancelIsNotHeldByAHungWrite) {
    // The partial file is a pipe that nobody drains: the first write of the body hangs.
    std::signal(SIGPIPE, SIG_IGN);
    for (bool keep_partial : {false, true}) {
        SCOPED_TRACE(keep_partial ? "partial file kept" : "partial file dropped");
        zr_net_test::TempDir dir;
        StandInServer server;
        const auto body = content(1024 * 1024);
        server.route("GET", "/big.bin", Answer::file(body));
        auto entry = Download::with_sha1(server.url("/big.bin"), dir.path() / "big.bin", sha1_of(body));
        entry.size = body.size();
        ASSERT_EQ(::mkfifo(part_path(entry.path).c_str(), 0600), 0);
        int reader = ::open(part_path(entry.path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);

        DownloadOptions options;
        double waited = 0;
        {
            zr_net_test::Runtime rt;
            auto client = zr_net_test::make_client(0);
            client.keep_partial = keep_partial;
            std::thread canceller([token = options.cancel] {
                std::this_thread::sleep_for(300ms);
                token.cancel();
            });
            auto cancelled_at = std::chrono::steady_clock::now() + 300ms;
            auto result = rt.run(download_all({entry}, client, options));
            waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled_at).count();
            canceller.join();
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind, DownloadErrorKind::Cancelled);
            // Closing the reader breaks the pipe, which ends the hung write before the runtime stops.
            ::close(reader);
        }
        if (keep_partial) {
            EXPECT_GT(waited, 1.5);
            EXPECT_LT(waited, 3.0);
        } else {
            EXPECT_LT(waited, 1.0);  // the hung write once held the cancel for a minute
        }
    }
}
