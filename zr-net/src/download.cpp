#include "zr_net/download.hpp"

#include "blocking.hpp"
#include "job.hpp"
#include "text.hpp"
#include "zr_log/log.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/system_executor.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

namespace zr_net::download {
namespace asio = boost::asio;
using error::DownloadErrorKind;

namespace {

constexpr std::string_view log_target = "zr_net::download";
// Received bytes are written in pieces of about this size: every piece is a trip to the
// blocking pool and back, while the transfer goes on filling its inbox meanwhile.
constexpr std::size_t write_batch = 1024 * 1024;
// Bodies up to this size may have their one write made behind the set.
constexpr std::size_t write_behind_size = 256 * 1024;
constexpr std::size_t prefix_buffer_size = 262'144;

using Signal = asio::experimental::concurrent_channel<void(boost::system::error_code)>;

std::error_code last_error() { return {errno, std::system_category()}; }

using zr_net::detail::lower_ascii;

// Waits for `operation` unless the token fires first; nullopt when it did.
template <class T>
asio::awaitable<std::optional<T>> unless_cancelled(const CancelToken& token, asio::awaitable<T> operation) {
    std::optional<T> out;
    if (!co_await detail::run_unless_cancelled(token, detail::store_result(std::move(operation), out)))
        co_return std::nullopt;
    co_return out;
}

// The same for an operation without a result; false when the token fired first.
asio::awaitable<bool> unless_cancelled(const CancelToken& token, asio::awaitable<void> operation) {
    return detail::run_unless_cancelled(token, std::move(operation));
}

asio::awaitable<void> sleep(std::chrono::milliseconds wait) {
    asio::steady_timer timer(co_await asio::this_coro::executor, wait);
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
}

// Runs `work(index)` for every index below `count`, at most `limit` at once, each on the
// caller's executor; returns once all have finished.
template <class Work>
asio::awaitable<void> run_bounded(std::size_t count, std::size_t limit, std::shared_ptr<Work> work) {
    auto executor = co_await asio::this_coro::executor;
    auto workers = std::min(count, std::max<std::size_t>(limit, 1));
    if (workers == 0)
        co_return;
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    auto finished = std::make_shared<Signal>(executor, workers);
    auto failure = std::make_shared<std::exception_ptr>();
    for (std::size_t w = 0; w < workers; ++w) {
        asio::co_spawn(
            executor,
            [work, next, count]() -> asio::awaitable<void> {
                for (;;) {
                    auto index = next->fetch_add(1);
                    if (index >= count)
                        co_return;
                    co_await (*work)(index);
                }
            },
            [finished, failure](std::exception_ptr error) {
                if (error && !*failure)
                    *failure = error;
                finished->try_send(boost::system::error_code{});
            });
    }
    for (std::size_t w = 0; w < workers; ++w)
        co_await finished->async_receive(asio::as_tuple(asio::use_awaitable));
    if (*failure)
        std::rethrow_exception(*failure);
}

bool is_offline_failure(const DownloadError& error) {
    return error.is_offline() || error::is_connection_failure(error::to_string(error));
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int value) : fd(value) {}
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes all of `bytes`; the error of the first failing write, or a write that takes nothing.
std::error_code write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        auto wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        if (wrote == 0)
            return std::make_error_code(std::errc::io_error);
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return {};
}

void remove_quietly(const std::filesystem::path& path) { ::unlink(path.c_str()); }

bool is_https(std::string_view url) {
    return url.size() > 8 && lower_ascii(url.substr(0, 8)) == "https://";
}

// The length of a partial file that is a regular file, else 0.
std::uint64_t partial_length(const std::filesystem::path& part) {
    struct stat info {};
    if (::stat(part.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// One trip to the blocking pool for the partial file: a fresh one is created (with its
// folder) on its first write, so that a small file costs a single trip; `finish` then closes
// it, sets its permissions and renames it over the destination.
struct PartialFile {
    std::filesystem::path part;
    std::filesystem::path destination;
    bool executable = false;
    int fd = -1;

    ~PartialFile() {
        if (fd >= 0)
            ::close(fd);
    }

    enum class Where { Parent, Part, Destination };
    struct Step {
        std::error_code error;
        Where where = Where::Part;
    };

    Step write(std::span<const std::uint8_t> bytes, bool finish) {
        if (fd < 0) {
            // Most files go into folders that are there already: the open comes first, and the
            // folders are made only when it finds one missing (or a file in a folder's place,
            // which the making then reports).
            fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
                if (auto parent = destination.parent_path(); !parent.empty()) {
                    std::error_code failure;
                    std::filesystem::create_directories(parent, failure);
                    if (failure)
                        return {failure, Where::Parent};
                }
                fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            }
            if (fd < 0)
                return {last_error(), Where::Part};
        }
        if (auto failure = write_all(fd, bytes))
            return {failure, Where::Part};
        if (!finish)
            return {};
        if (::close(std::exchange(fd, -1)) != 0)
            return {last_error(), Where::Part};
        if (executable && ::chmod(part.c_str(), 0755) != 0)
            return {last_error(), Where::Part};
        // One step: until here the destination keeps its old content.
        if (::rename(part.c_str(), destination.c_str()) != 0)
            return {last_error(), Where::Destination};
        return {};
    }
};

// The partial file of one attempt and the write that a cancel left running, if any. The
// file is shared with the blocking pool's writes, so that a write that hangs can be left
// behind.
struct Writer {
    std::shared_ptr<PartialFile> file;
    std::shared_ptr<zr_net::detail::BlockingJob<PartialFile::Step>> left_running;
    std::size_t left_running_size = 0;

    void count(std::size_t bytes, std::uint64_t& written, Counters& counters) {
        written += bytes;
        counters.bytes_done.fetch_add(bytes);
        counters.bytes_received.fetch_add(bytes);
    }

    static bool counts(const PartialFile::Step& step) {
        return !step.error || step.where == PartialFile::Where::Destination;
    }

    // The bytes of the last write, whose memory the caller takes back once it has ended.
    std::shared_ptr<std::vector<std::uint8_t>> last_batch;

    asio::awaitable<std::shared_ptr<zr_net::detail::BlockingJob<PartialFile::Step>>> start(
        std::vector<std::uint8_t>& pending, bool finish) {
        auto batch = std::make_shared<std::vector<std::uint8_t>>(std::exchange(pending, {}));
        last_batch = batch;
        auto step = [file = file, batch, finish] { return file->write(*batch, finish); };
        auto starting = zr_net::detail::BlockingJob<PartialFile::Step>::start(std::move(step));
        co_return co_await std::move(starting);
    }

    // Writes the pending bytes (and with `finish` puts the file in place) unless the token
    // fires first, which is examined before the write starts; nullopt then, and a write
    // already started is left to end on its own. What was written counts as written, done
    // and received.
    asio::awaitable<std::optional<PartialFile::Step>> flush(std::vector<std::uint8_t>& pending, bool finish,
                                                            std::uint64_t& written, Counters& counters,
                                                            const CancelToken& stop) {
        if (pending.empty() && !finish && file->fd >= 0)
            co_return PartialFile::Step{};
        if (stop.is_cancelled())
            co_return std::nullopt;
        auto size = pending.size();
        auto started = start(pending, finish);
        auto job = co_await std::move(started);
        auto waiting = job->wait(stop);
        auto step = co_await std::move(waiting);
        if (!step) {
            left_running = std::move(job);
            left_running_size = size;
            co_return std::nullopt;
        }
        if (counts(*step))
            count(size, written, counters);
        co_return step;
    }

    // The memory of the last write, which has ended.
    std::vector<std::uint8_t> written_bytes() {
        if (!last_batch)
            return {};
        return std::move(*std::exchange(last_batch, nullptr));
    }

    // After a cancel, for a partial file that may be resumed: the write left running and the
    // bytes that arrived intact get at most `limit` to reach the disk; their outcome is not
    // waited for beyond that.
    asio::awaitable<void> settle(std::vector<std::uint8_t>& pending, std::uint64_t& written, Counters& counters,
                                 std::chrono::milliseconds limit) {
        auto deadline = std::chrono::steady_clock::now() + limit;
        auto left = [deadline] {
            return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                  std::chrono::steady_clock::now()),
                            std::chrono::milliseconds(0));
        };
        if (left_running) {
            auto waiting = left_running->wait_for(left());
            auto step = co_await std::move(waiting);
            left_running.reset();
            if (!step)
                co_return;  // still hanging: nothing more is queued behind it
            if (!step->error)
                count(left_running_size, written, counters);
            else
                co_return;
        }
        if (pending.empty())
            co_return;
        auto size = pending.size();
        auto started = start(pending, false);
        auto job = co_await std::move(started);
        auto waiting = job->wait_for(left());
        auto step = co_await std::move(waiting);
        if (step && !step->error)
            count(size, written, counters);
    }
};

// How long a cancelled download waits for its partial file's writes when it keeps the file.
constexpr std::chrono::milliseconds flush_after_cancel{2000};

// The last write of a small file whose body is in hand and verified: its bytes, and the
// partial file they go into before the rename.
struct FinalWrite {
    std::shared_ptr<PartialFile> file;
    std::vector<std::uint8_t> bytes;
};

// Final writes that run behind their set. Waiting for the blocking pool to write a small file
// and hand the entry back costs two wakes of sleeping threads per file, which on a busy
// machine take longer than the transfer itself; instead the entry's place goes to the next
// entry at once, and the pool thread that wrote the file reports it. Only files with nothing
// on disk yet qualify, so a write is one trip (open, write, close, rename); at most `limit`
// wait at once, which bounds the bodies held, and the set waits for all of them.
// The writes queue up for a few pool jobs that each take one write after another until the
// queue is empty, so that a write costs no wake of a pool thread while a job is running: a
// second job starts only when the queue grows, a stalled write then holding up less.
class WriteBehind {
public:
    using Report = std::function<void(const PartialFile::Step&, std::size_t)>;

    WriteBehind(asio::any_io_executor executor, std::size_t limit)
        : idle_(std::move(executor), 1), limit_(limit), pool_(zr_rt::calling_blocking_pool()) {}

    // A place for one more write; false when none is free or there is no blocking pool.
    bool reserve() {
        if (!pool_)
            return false;
        std::lock_guard lock(mutex_);
        if (running_ >= limit_)
            return false;
        ++running_;
        return true;
    }

    // Queues a reserved write for the blocking pool; `report` gets its outcome there.
    void start(FinalWrite write, Report report, std::shared_ptr<WriteBehind> self) {
        bool another = false;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(Queued{std::move(write), std::move(report)});
            another = jobs_ == 0 || (jobs_ < max_jobs && queue_.size() > backlog_per_job * jobs_);
            if (another)
                ++jobs_;
        }
        if (another)
            asio::post(*pool_, [self = std::move(self)] { self->write_queued(); });
    }

    // Until every started write has reported; false when the token fired first, the writes
    // then ending on their own.
    asio::awaitable<bool> drain(const CancelToken& stop) {
        auto registration = stop.on_cancel([this] { idle_.try_send(asio::error::operation_aborted); });
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (running_ == 0)
                    co_return true;
            }
            if (stop.is_cancelled())
                co_return false;
            co_await idle_.async_receive(asio::as_tuple(asio::use_awaitable));
        }
    }

private:
    struct Queued {
        FinalWrite write;
        Report report;
    };
    static constexpr std::size_t max_jobs = 4;
    static constexpr std::size_t backlog_per_job = 8;

    // One pool job: the queued writes in order until none is left.
    void write_queued() {
        for (;;) {
            std::optional<Queued> next;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) {
                    --jobs_;
                    return;
                }
                next.emplace(std::move(queue_.front()));
                queue_.pop_front();
            }
            PartialFile::Step step;
            try {
                step = next->write.file->write(next->write.bytes, true);
            } catch (const std::exception&) {
                step = {std::make_error_code(std::errc::not_enough_memory), PartialFile::Where::Parent};
            }
            auto size = next->write.bytes.size();
            next->write.bytes = {};
            next->report(step, size);
            next.reset();
            finished();
        }
    }

    void finished() {
        bool none_left = false;
        {
            std::lock_guard lock(mutex_);
            none_left = --running_ == 0;
        }
        if (none_left)
            idle_.try_send(boost::system::error_code{});
    }

    std::mutex mutex_;
    std::size_t running_ = 0;  // reserved, queued or being written
    std::deque<Queued> queue_;
    std::size_t jobs_ = 0;     // pool jobs taking from the queue
    Signal idle_;
    std::size_t limit_;
    std::optional<asio::any_io_executor> pool_;
};

}  // namespace

// CancelToken

struct CancelTokenState {
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    std::vector<std::weak_ptr<CancelTokenState>> children;
    std::map<std::uint64_t, std::function<void()>> callbacks;
    std::uint64_t next_callback = 1;
    Signal signal{asio::system_executor(), 1};

    void cancel() {
        std::vector<std::weak_ptr<CancelTokenState>> to_cancel;
        std::map<std::uint64_t, std::function<void()>> to_call;
        {
            std::lock_guard lock(mutex);
            if (cancelled.exchange(true))
                return;
            to_cancel.swap(children);
            to_call.swap(callbacks);
        }
        signal.close();  // wakes every waiter, now and later
        for (auto& [id, callback] : to_call)
            callback();
        for (auto& child : to_cancel)
            if (auto alive = child.lock())
                alive->cancel();
    }
};

CancelToken::Registration::Registration(Registration&& other) noexcept
    : state_(std::move(other.state_)), id_(std::exchange(other.id_, 0)) {}

CancelToken::Registration& CancelToken::Registration::operator=(Registration&& other) noexcept {
    std::swap(state_, other.state_);
    std::swap(id_, other.id_);
    return *this;
}

CancelToken::Registration::~Registration() {
    if (id_ == 0)
        return;
    if (auto state = state_.lock()) {
        std::function<void()> dropped;
        std::lock_guard lock(state->mutex);
        if (auto found = state->callbacks.find(id_); found != state->callbacks.end()) {
            dropped = std::move(found->second);
            state->callbacks.erase(found);
        }
    }
}

CancelToken::Registration CancelToken::on_cancel(std::function<void()> callback) const {
    Registration registration;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled.load()) {
            registration.state_ = state_;
            registration.id_ = state_->next_callback++;
            state_->callbacks.emplace(registration.id_, std::move(callback));
            return registration;
        }
    }
    callback();
    return registration;
}

CancelToken::CancelToken() : state_(std::make_shared<State>()) {}
CancelToken::CancelToken(std::shared_ptr<State> state) : state_(std::move(state)) {}

CancelToken CancelToken::child() const {
    auto child = std::make_shared<State>();
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->cancelled) {
            std::erase_if(state_->children, [](const auto& weak) { return weak.expired(); });
            state_->children.push_back(child);
            return CancelToken(child);
        }
    }
    child->cancel();
    return CancelToken(child);
}

void CancelToken::cancel() const { state_->cancel(); }
bool CancelToken::is_cancelled() const { return state_->cancelled.load(); }

asio::awaitable<void> CancelToken::cancelled() const {
    auto state = state_;
    // Ends when the token fires, or quietly when this wait is itself cancelled (the other
    // side of a race finished first): a thrown error would cost an unwind on every race.
    if (!state->cancelled.load())
        co_await state->signal.async_receive(asio::as_tuple(asio::use_awaitable));
}

asio::awaitable<bool> detail::run_unless_cancelled(const CancelToken& token, asio::awaitable<void> operation) {
    using namespace asio::experimental::awaitable_operators;
    if (token.is_cancelled())
        co_return false;
    auto first = co_await (token.cancelled() || std::move(operation));
    co_return first.index() == 1;
}

// Records

Download Download::from_url(std::string url, std::filesystem::path path) {
    Download entry;
    entry.urls.push_back(std::move(url));
    entry.path = std::move(path);
    return entry;
}

Download Download::with_sha1(std::string url, std::filesystem::path path, std::string_view sha1) {
    auto entry = from_url(std::move(url), std::move(path));
    while (!sha1.empty() && std::isspace(static_cast<unsigned char>(sha1.front())))
        sha1.remove_prefix(1);
    while (!sha1.empty() && std::isspace(static_cast<unsigned char>(sha1.back())))
        sha1.remove_suffix(1);
    // A blank digest is no digest: the digest of empty text would make the file unfetchable.
    if (!sha1.empty())
        entry.expected = Checksum{lower_ascii(sha1), hash::HashKind::Sha1};
    return entry;
}

DownloadProgress Counters::snapshot(std::uint64_t bytes_per_sec) const {
    return {files_total.load(), files_done.load(), bytes_total.load(), bytes_done.load(), bytes_received.load(),
            bytes_per_sec};
}

// One attempt

std::filesystem::path part_path(const std::filesystem::path& destination) {
    if (!destination.has_filename())
        return destination / ".part";
    auto part = destination;
    part += ".part";
    return part;
}

bool accepts_resume(std::uint16_t status, std::optional<std::string_view> content_range, std::uint64_t offset) {
    if (status != 206 || !content_range)
        return false;
    for (unsigned char c : *content_range)
        if ((c < 32 && c != '\t') || c > 126)
            return false;
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    auto value = *content_range;
    while (!value.empty() && is_space(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && is_space(value.back()))
        value.remove_suffix(1);
    if (!value.starts_with("bytes"))
        return false;
    value.remove_prefix(5);
    while (!value.empty() && is_space(value.front()))
        value.remove_prefix(1);
    value = value.substr(0, value.find('-'));
    while (!value.empty() && is_space(value.back()))
        value.remove_suffix(1);
    if (value.starts_with('+'))
        value.remove_prefix(1);
    std::uint64_t start = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), start);
    return !value.empty() && ec == std::errc{} && end == value.data() + value.size() && start == offset;
}

namespace {

AttemptError request_half(DownloadError error) { return AttemptError{std::move(error), false}; }
AttemptError write_half(DownloadError error) { return AttemptError{std::move(error), true}; }

// A folder that cannot be made belongs to the request half: the partial file was not touched.
AttemptError step_failure(const PartialFile::Step& step, const std::filesystem::path& destination,
                          const std::filesystem::path& part) {
    switch (step.where) {
    case PartialFile::Where::Parent:
        return request_half(DownloadError::io_error(destination.parent_path(), step.error));
    case PartialFile::Where::Part:
        return write_half(DownloadError::io_error(part, step.error));
    case PartialFile::Where::Destination:
        return write_half(DownloadError::io_error(destination, step.error));
    }
    return write_half(DownloadError::io_error(part, step.error));
}

}  // namespace

std::expected<hash::Hasher, DownloadError> hash_prefix(hash::Hasher hasher, const std::filesystem::path& part,
                                                       std::uint64_t count, const CancelToken* stop) {
    Fd file(::open(part.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0)
        return std::unexpected(DownloadError::io_error(part, last_error()));
    std::vector<std::uint8_t> buffer(prefix_buffer_size);
    std::uint64_t done = 0;
    while (done < count) {
        if (stop != nullptr && stop->is_cancelled())
            return std::unexpected(DownloadError::cancelled());
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, buffer.size()));
        auto got = ::read(file.fd, buffer.data(), want);
        if (got < 0)
            return std::unexpected(DownloadError::io_error(part, last_error()));
        if (got == 0)
            break;
        hasher.update(std::span(buffer.data(), static_cast<std::size_t>(got)));
        done += static_cast<std::uint64_t>(got);
    }
    return hasher;
}

namespace {

// Writes the gathered bytes; the attempt's error when the write fails or the token fires first
// (the bytes that arrived intact then get their bounded flush when the file may be resumed).
asio::awaitable<std::optional<AttemptError>> write_pending(Writer& writer, std::vector<std::uint8_t>& pending,
                                                           std::uint64_t& written, Counters& counters,
                                                           const CancelToken& stop, const client::HttpClient& client,
                                                           const Download& entry, const std::filesystem::path& part) {
    auto flushing = writer.flush(pending, false, written, counters, stop);
    auto step = co_await std::move(flushing);
    if (!step) {
        if (client.keep_partial && entry.expected) {
            auto settling = writer.settle(pending, written, counters, flush_after_cancel);
            co_await std::move(settling);
        }
        co_return write_half(DownloadError::cancelled());
    }
    if (step->error)
        co_return step_failure(*step, entry.path, part);
    co_return std::nullopt;
}

// One attempt; with `behind`, the last write of a small fresh file may be handed back in
// `final_write` instead of being made here, the attempt then succeeding with the file not yet
// in place and its bytes not yet counted.
asio::awaitable<std::expected<void, AttemptError>> run_attempt(const client::HttpClient& client,
                                                               const Download& entry, const std::string& url,
                                                               const CancelToken& stop,
                                                               const std::shared_ptr<Counters>& counters,
                                                               bool& size_learned, std::uint64_t& written,
                                                               std::optional<std::uint64_t> measured_partial,
                                                               WriteBehind* behind,
                                                               std::optional<FinalWrite>& final_write) {
    const auto part = part_path(entry.path);

    // Resume decision: only a partial file that can be checked against a digest continues.
    std::uint64_t offset = 0;
    if (entry.expected) {
        std::uint64_t length = 0;
        if (measured_partial) {
            length = *measured_partial;
        } else {
            auto measure_partial = [part] { return partial_length(part); };
            length = co_await zr_net::detail::on_blocking_pool(std::move(measure_partial));
        }
        if (length > 0 && (!entry.size || length < *entry.size))
            offset = length;
    }

    // The request half.
    auto sending = client.send(url, offset, &stop);
    auto sent = co_await std::move(sending);
    if (stop.is_cancelled())
        co_return std::unexpected(request_half(DownloadError::cancelled()));
    if (!sent)
        co_return std::unexpected(request_half(DownloadError::request(url, std::move(sent.error()))));
    auto response = std::move(*sent);
    if (offset > 0 && !accepts_resume(response.status(), response.header("content-range"), offset)) {
        offset = 0;
        auto status = response.status();
        if (status == 416 || status == 206) {
            ZR_DEBUG(log_target, "partial download not resumable", {"url", url}, {"status", status});
            auto drop_stale_partial = [part] { remove_quietly(part); };
            co_await zr_net::detail::on_blocking_pool(std::move(drop_stale_partial));
            {
                // Its place among the client's running transfers goes to the new request.
                auto refused = std::move(response);
            }
            auto resending = client.send(url, 0, &stop);
            auto again = co_await std::move(resending);
            if (stop.is_cancelled())
                co_return std::unexpected(request_half(DownloadError::cancelled()));
            if (!again)
                co_return std::unexpected(request_half(DownloadError::request(url, std::move(again.error()))));
            response = std::move(*again);
        }
    }
    if (response.status() < 200 || response.status() > 299)
        co_return std::unexpected(request_half(DownloadError::http_status(url, response.status())));
    if (!size_learned) {
        if (auto length = response.content_length()) {
            counters->bytes_total.fetch_add(*length + offset);
            size_learned = true;
        }
    }
    // The write half.
    std::optional<hash::Hasher> hasher;
    if (entry.expected)
        hasher.emplace(entry.expected->kind);
    Writer writer;
    writer.file = std::make_shared<PartialFile>(PartialFile{part, entry.path, entry.executable});
    if (offset > 0) {
        if (hasher) {
            auto hash_existing = [h = std::move(*hasher), part, offset, stop]() mutable {
                return hash_prefix(std::move(h), part, offset, &stop);
            };
            std::optional<std::optional<std::expected<hash::Hasher, DownloadError>>> prefix;
            std::string panic;
            try {
                auto hashing = zr_net::detail::on_blocking_pool_unless(stop, std::move(hash_existing));
                prefix.emplace(co_await std::move(hashing));
            } catch (const std::exception& failure) {
                panic = failure.what();
            }
            if (!prefix)
                co_return std::unexpected(write_half(DownloadError::setup("hash task panicked: " + panic)));
            if (!*prefix)
                co_return std::unexpected(write_half(DownloadError::cancelled()));
            if (!**prefix)
                co_return std::unexpected(write_half(std::move((*prefix)->error())));
            hasher = std::move(***prefix);
        }
        auto reopen_partial = [part, offset]() -> std::expected<Fd, std::error_code> {
            Fd out(::open(part.c_str(), O_WRONLY | O_CLOEXEC));
            if (out.fd < 0)
                return std::unexpected(last_error());
            // The bytes on disk must be exactly the bytes just hashed.
            if (::ftruncate(out.fd, static_cast<off_t>(offset)) != 0 || ::lseek(out.fd, 0, SEEK_END) < 0)
                return std::unexpected(last_error());
            return out;
        };
        auto opened = co_await zr_net::detail::on_blocking_pool(std::move(reopen_partial));
        if (!opened)
            co_return std::unexpected(write_half(DownloadError::io_error(part, opened.error())));
        writer.file->fd = std::exchange(opened->fd, -1);
        written = offset;
        counters->bytes_done.fetch_add(offset);
        ZR_DEBUG(log_target, "download resumed", {"dest", entry.path}, {"from", offset});
    }
    // A body never grows past the declared size, or past the client's body limit when no size
    // is declared: a server that sends more is cut off instead of filling the disk.
    const std::uint64_t cap = entry.size ? *entry.size : client.config().body_limit;
    // Received pieces are hashed at once and written in batches on the blocking pool.
    std::vector<std::uint8_t> pending;
    for (;;) {
        auto reading = response.next_chunk();
        auto next = co_await std::move(reading);
        if (stop.is_cancelled()) {
            if (client.keep_partial && entry.expected) {
                auto settling = writer.settle(pending, written, *counters, flush_after_cancel);
                co_await std::move(settling);
            }
            co_return std::unexpected(write_half(DownloadError::cancelled()));
        }
        if (!next) {
            // What arrived intact is kept on disk when the partial file may be resumed.
            if (client.keep_partial && entry.expected && (writer.file->fd >= 0 || !pending.empty())) {
                auto flushing = writer.flush(pending, false, written, *counters, stop);
                co_await std::move(flushing);
            }
            co_return std::unexpected(write_half(DownloadError::request(url, std::move(next.error()))));
        }
        if (!*next)
            break;
        auto& chunk = **next;
        auto received = written + pending.size() + chunk.size();
        if (received > cap) {
            if (entry.size)
                co_return std::unexpected(write_half(DownloadError::size(entry.path, *entry.size, received)));
            co_return std::unexpected(write_half(DownloadError::request(
                url, {error::TransportClass::Limit, 0, 0,
                      "response body larger than the limit of " + std::to_string(cap) + " bytes"})));
        }
        if (hasher)
            hasher->update(std::span<const std::uint8_t>(chunk));
        // Pieces are gathered in the room they came in; a piece that does not fit there is
        // written on its own after what is gathered, so that no larger room is ever made.
        // Used rooms go back to the response for the next pieces.
        bool fits = pending.size() + chunk.size() <= std::max(pending.capacity(), write_batch);
        if (!pending.empty() && !fits) {
            auto flushing = write_pending(writer, pending, written, *counters, stop, client, entry, part);
            if (auto failure = co_await std::move(flushing))
                co_return std::unexpected(std::move(*failure));
            response.recycle(writer.written_bytes());
        }
        if (pending.empty()) {
            pending = std::move(chunk);
        } else {
            pending.insert(pending.end(), chunk.begin(), chunk.end());
            response.recycle(std::move(chunk));
        }
        if (pending.size() >= write_batch) {
            auto flushing = write_pending(writer, pending, written, *counters, stop, client, entry, part);
            if (auto failure = co_await std::move(flushing))
                co_return std::unexpected(std::move(*failure));
            response.recycle(writer.written_bytes());
        }
    }

    // The whole body is in hand: check it before the last bytes go to disk.
    auto total = written + pending.size();
    if (entry.size && total != *entry.size)
        co_return std::unexpected(write_half(DownloadError::size(entry.path, *entry.size, total)));
    if (entry.expected) {
        auto actual = hash::hex_digest(std::move(*hasher));
        if (actual != entry.expected->hex)
            co_return std::unexpected(write_half(DownloadError::checksum(entry.path, entry.expected->hex, actual)));
    }
    if (behind != nullptr && writer.file->fd < 0 && pending.size() <= write_behind_size && !stop.is_cancelled() &&
        behind->reserve()) {
        written = pending.size();
        final_write = FinalWrite{writer.file, std::move(pending)};
        co_return std::expected<void, AttemptError>{};
    }
    auto finishing = writer.flush(pending, true, written, *counters, stop);
    auto step = co_await std::move(finishing);
    if (!step)
        co_return std::unexpected(write_half(DownloadError::cancelled()));
    response.recycle(writer.written_bytes());
    if (step->error)
        co_return std::unexpected(step_failure(*step, entry.path, part));
    co_return std::expected<void, AttemptError>{};
}

}  // namespace

asio::awaitable<std::expected<void, AttemptError>> download_attempt(const client::HttpClient& client,
                                                                    const Download& entry, const std::string& url,
                                                                    const CancelToken& stop,
                                                                    const std::shared_ptr<Counters>& counters,
                                                                    bool& size_learned, std::uint64_t& written,
                                                                    std::optional<std::uint64_t> measured_partial) {
    std::optional<FinalWrite> unused;
    auto attempting =
        run_attempt(client, entry, url, stop, counters, size_learned, written, measured_partial, nullptr, unused);
    co_return co_await std::move(attempting);
}

asio::awaitable<void> after_failure(const client::HttpClient& client, const Download& entry,
                                    const DownloadError& error, std::uint64_t written,
                                    const std::shared_ptr<Counters>& counters) {
    counters->bytes_done.fetch_sub(written);
    bool keep = client.keep_partial && written > 0 && entry.expected &&
                (error.kind == DownloadErrorKind::Request || error.kind == DownloadErrorKind::Cancelled);
    if (!keep) {
        auto drop_partial = [part = part_path(entry.path)] { remove_quietly(part); };
        co_await zr_net::detail::on_blocking_pool(std::move(drop_partial));
    }
}

bool is_transient(const DownloadError& error) {
    switch (error.kind) {
    case DownloadErrorKind::Request:
    case DownloadErrorKind::Checksum:
    case DownloadErrorKind::Size:
        return true;
    case DownloadErrorKind::Status:
        return error.status >= 500 || error.status == 429 || error.status == 408;
    case DownloadErrorKind::Json:
    case DownloadErrorKind::Io:
    case DownloadErrorKind::NoSource:
    case DownloadErrorKind::AllMirrorsFailed:
    case DownloadErrorKind::Batch:
    case DownloadErrorKind::Cancelled:
    case DownloadErrorKind::Setup:
        return false;
    }
    return false;
}

// One entry

namespace {

// What the present check found: whether the file is there, and how long a partial file is
// that the first attempt might resume.
struct Found {
    bool present = false;
    std::uint64_t partial = 0;
};

Found look_blocking(const Download& entry, VerifyMode verify, const CancelToken& stop) {
    Found found;
    try {
        found.present = hash::file_matches_blocking(entry.path, entry.size, entry.expected, verify, &stop);
    } catch (const std::exception&) {
        found.present = false;
    }
    if (!found.present && entry.expected)
        found.partial = partial_length(part_path(entry.path));
    return found;
}

// The present check without a digest: what metadata alone decides (absent, wrong size, no
// digest wanted), or nothing when only reading the file can tell.
std::optional<Found> look_without_digest(const Download& entry, VerifyMode verify) {
    struct stat info {};
    Found found;
    bool regular = ::stat(entry.path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (regular) {
        bool size_fits = !entry.size || static_cast<std::uint64_t>(info.st_size) == *entry.size;
        if (verify == VerifyMode::Exists ||
            (size_fits && (verify == VerifyMode::Size || !entry.expected)))
            return Found{true, 0};
        if (size_fits)
            return std::nullopt;
    }
    if (entry.expected)
        found.partial = partial_length(part_path(entry.path));
    return found;
}

// An entry after its present check: counted when present, else fetched over its sources.
asio::awaitable<std::expected<EntryOutcome, DownloadError>> fetch_entry(const client::HttpClient& client,
                                                                       const Download& entry,
                                                                       const DownloadOptions& options,
                                                                       const std::shared_ptr<Counters>& counters,
                                                                       Found found, WriteBehind* behind,
                                                                       std::optional<FinalWrite>& final_write);

// One trip to the blocking pool for the file and its partial file. A cancel is not raced
// against it: the digest of a present file asks the token between chunks and ends within one
// chunk, and a plain wait costs far less than a race for every entry of a set.
asio::awaitable<std::optional<Found>> look(const Download& entry, const DownloadOptions& options) {
    const auto& stop = options.cancel;
    auto check = [&entry, verify = options.verify, &stop] { return look_blocking(entry, verify, stop); };
    if (stop.is_cancelled())
        co_return std::nullopt;
    auto looking = zr_net::detail::on_blocking_pool(std::move(check));
    auto found = co_await std::move(looking);
    if (stop.is_cancelled())
        co_return std::nullopt;
    co_return found;
}

}  // namespace

asio::awaitable<std::expected<EntryOutcome, DownloadError>> download_entry(const client::HttpClient& client,
                                                                          const Download& entry,
                                                                          const DownloadOptions& options,
                                                                          const std::shared_ptr<Counters>& counters) {
    auto looking = look(entry, options);
    auto found = co_await std::move(looking);
    if (!found)
        co_return std::unexpected(DownloadError::cancelled());
    std::optional<FinalWrite> unused;
    auto fetching = fetch_entry(client, entry, options, counters, *found, nullptr, unused);
    co_return co_await std::move(fetching);
}

namespace {

asio::awaitable<std::expected<EntryOutcome, DownloadError>> fetch_entry(const client::HttpClient& client,
                                                                       const Download& entry,
                                                                       const DownloadOptions& options,
                                                                       const std::shared_ptr<Counters>& counters,
                                                                       Found found, WriteBehind* behind,
                                                                       std::optional<FinalWrite>& final_write) {
    const auto& stop = options.cancel;
    if (found.present) {
        counters->files_done.fetch_add(1);
        if (entry.size)
            counters->bytes_done.fetch_add(*entry.size);
        co_return Present{};
    }
    if (entry.urls.empty())
        co_return std::unexpected(DownloadError::no_source(entry.path));

    bool size_learned = entry.size.has_value();
    std::optional<std::uint64_t> first_partial = found.partial;
    std::optional<DownloadError> last;
    for (const auto& url : entry.urls) {
        for (std::uint32_t attempt = 0; attempt <= client.retries; ++attempt) {
            if (stop.is_cancelled())
                co_return std::unexpected(DownloadError::cancelled());
            std::uint64_t written = 0;
            auto measured = std::exchange(first_partial, std::nullopt);
            // Nothing could tell a file without a checksum from one changed on the way. The
            // refusal is final for this address: no request, no retry, no wait before the next.
            bool refused = !entry.expected && !is_https(url);
            std::expected<void, AttemptError> result;
            if (refused) {
                result = std::unexpected(request_half(DownloadError::request(
                    url, {error::TransportClass::Invalid, 0, 0,
                          "a file without a checksum is only fetched over https"})));
            } else {
                auto attempting =
                    run_attempt(client, entry, url, stop, counters, size_learned, written, measured, behind, final_write);
                result = co_await std::move(attempting);
            }
            if (result && final_write)
                co_return Downloaded{written};  // counted and logged once the write is made
            if (result) {
                counters->files_done.fetch_add(1);
                if (!entry.expected)
                    ZR_INFO(log_target, "downloaded without a checksum, unverified", {"dest", entry.path}, {"url", url});
                co_return Downloaded{written};
            }
            auto failure = std::move(result.error());
            if (failure.write_half)
                co_await after_failure(client, entry, failure.error, written, counters);
            if (failure.error.kind == DownloadErrorKind::Cancelled || failure.error.is_disk_full())
                co_return std::unexpected(std::move(failure.error));
            bool transient = !refused && is_transient(failure.error);
            ZR_DEBUG(log_target, "download attempt failed", {"url", url}, {"attempt", attempt},
                     {"error", error::to_string(failure.error)}, {"transient", transient});
            last = std::move(failure.error);
            if (!transient)
                break;
            auto waited = co_await unless_cancelled(stop, sleep(client::backoff_delay(attempt, client::jitter())));
            if (!waited)
                co_return std::unexpected(DownloadError::cancelled());
        }
    }
    if (!last)
        co_return std::unexpected(DownloadError::no_source(entry.path));
    co_return std::unexpected(std::move(*last));
}

}  // namespace

// Sets

asio::awaitable<void> report_progress(std::chrono::milliseconds interval, std::shared_ptr<Counters> counters,
                                      ProgressSink sink, CancelToken token) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    auto previous_time = std::chrono::steady_clock::now();
    std::uint64_t previous_received = 0;
    double speed = 0;
    std::optional<DownloadProgress> sent;
    auto next_tick = previous_time;
    for (;;) {
        timer.expires_at(next_tick);
        auto ticked = co_await unless_cancelled(token, timer.async_wait(asio::as_tuple(asio::use_awaitable)));
        if (!ticked)
            co_return;
        next_tick += interval;
        auto now = std::chrono::steady_clock::now();
        double elapsed = std::chrono::duration<double>(now - previous_time).count();
        if (elapsed > 0) {
            auto received = counters->bytes_received.load();
            double instant =
                received > previous_received ? static_cast<double>(received - previous_received) / elapsed : 0.0;
            speed = speed == 0 ? instant : 0.25 * instant + 0.75 * speed;
            previous_received = received;
            previous_time = now;
        }
        std::uint64_t rate = 0;
        if (std::isfinite(speed) && speed > 0)
            rate = speed >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                   : static_cast<std::uint64_t>(speed);
        auto snapshot = counters->snapshot(rate);
        if (!sent || *sent != snapshot) {
            (*sink)(snapshot);
            sent = snapshot;
        }
    }
}

namespace {

// The text two paths share when they name the same elements: runs of separators count as one,
// as they do when paths are compared. A hashed set of these texts costs a fraction of an
// ordered set of paths, whose comparisons walk the elements of both.
std::string path_key(const std::filesystem::path& path) {
    const auto& text = path.native();
    if (text.find("//") == std::string::npos)
        return text;
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        if (c != '/' || key.empty() || key.back() != '/')
            key.push_back(c);
    return key;
}

std::vector<Download> distinct_by_path(std::vector<Download> entries) {
    std::unordered_set<std::string> seen;
    seen.reserve(entries.size());
    std::vector<Download> out;
    out.reserve(entries.size());
    for (auto& entry : entries)
        if (seen.insert(path_key(entry.path)).second)
            out.push_back(std::move(entry));
    return out;
}

// The present checks of a few entries made in one trip to the blocking pool: the first entry
// gets its full check, the next unclaimed entries the part that metadata decides.
// Each file is looked at by one batch only, and most entries find their answer waiting.
struct LookBatch {
    explicit LookBatch(asio::any_io_executor executor) : done(std::move(executor), 1) {}
    std::vector<std::size_t> indices;          // the first is the entry that made the batch
    std::vector<std::optional<Found>> found;   // nothing: only a digest can tell
    std::atomic<bool> finished{false};
    Signal done;                               // closed when `found` is filled
};

constexpr std::size_t look_batch_size = 64;

struct SetRun : std::enable_shared_from_this<SetRun> {
    std::vector<Download> entries;
    client::HttpClient client;
    DownloadOptions options;  // `cancel` is the stop token
    std::shared_ptr<Counters> counters;
    std::mutex mutex;
    std::vector<EntryReport> reports;  // in finishing order
    std::vector<std::shared_ptr<LookBatch>> batch_of;  // under `mutex`
    std::shared_ptr<WriteBehind> behind;
    std::optional<asio::any_io_executor> pool;  // the blocking pool, when one can be reached

    // Claims the next `look_batch_size` unclaimed entries from `first` for a new batch and
    // starts its checks on the blocking pool; null when none is left. Under `mutex`.
    std::shared_ptr<LookBatch> claim_batch(std::size_t first, const asio::any_io_executor& executor) {
        std::shared_ptr<LookBatch> batch;
        for (std::size_t i = first; i < entries.size(); ++i) {
            if (batch_of[i])
                continue;
            if (!batch)
                batch = std::make_shared<LookBatch>(executor);
            batch_of[i] = batch;
            batch->indices.push_back(i);
            if (batch->indices.size() == look_batch_size)
                break;
        }
        if (!batch)
            return nullptr;
        auto check = [run = shared_from_this(), batch] {
            // The waiters wake on every path, an exception included.
            struct Finish {
                LookBatch& batch;
                ~Finish() {
                    batch.finished.store(true, std::memory_order_release);
                    batch.done.close();
                }
            } finish{*batch};
            if (run->options.cancel.is_cancelled())
                return 0;
            batch->found.resize(batch->indices.size());
            batch->found[0] = look_blocking(run->entries[batch->indices[0]], run->options.verify, run->options.cancel);
            for (std::size_t k = 1; k < batch->indices.size(); ++k)
                batch->found[k] = look_without_digest(run->entries[batch->indices[k]], run->options.verify);
            return 0;
        };
        // Straight to the pool when it can be reached from here: the waiters need no answer
        // but the batch's own signal.
        if (pool) {
            asio::post(*pool, [check = std::move(check)]() mutable {
                try {
                    check();
                } catch (...) {
                    // `check` has closed the batch on its way out; its entries each look again.
                }
            });
            return batch;
        }
        asio::co_spawn(
            executor,
            [check = std::move(check)]() mutable -> asio::awaitable<void> {
                auto starting = zr_net::detail::BlockingJob<int>::start(std::move(check));
                co_await std::move(starting);
            },
            asio::detached);
        return batch;
    }

    // The entry's present check, from the batch that claimed it. The entry that opens a batch
    // starts the next one, so that the checks run one batch ahead of the transfers and an
    // entry seldom waits for its own.
    asio::awaitable<std::optional<Found>> look_for(std::size_t index) {
        auto executor = co_await asio::this_coro::executor;
        std::shared_ptr<LookBatch> batch;
        {
            std::lock_guard lock(mutex);
            batch = batch_of[index];
            if (!batch)
                batch = claim_batch(index, executor);
            if (batch->indices.front() == index) {
                auto after = batch->indices.back() + 1;
                if (after < entries.size() && !batch_of[after])
                    claim_batch(after, executor);
            }
        }
        if (!batch->finished.load(std::memory_order_acquire))
            co_await batch->done.async_receive(asio::as_tuple(asio::use_awaitable));
        if (options.cancel.is_cancelled())
            co_return std::nullopt;
        auto at = std::find(batch->indices.begin(), batch->indices.end(), index) - batch->indices.begin();
        if (static_cast<std::size_t>(at) < batch->found.size() && batch->found[static_cast<std::size_t>(at)])
            co_return batch->found[static_cast<std::size_t>(at)];
        // A file of the right size whose digest is wanted: its own full check.
        auto own = look(entries[index], options);
        co_return co_await std::move(own);
    }

    asio::awaitable<void> operator()(std::size_t index) {
        const auto& entry = entries[index];
        EntryReport report;
        report.dest = entry.path;
        report.origin = entry.urls.empty() ? "none" : std::string(error::classify_download_source(entry.urls.front()));
        auto looking = look_for(index);
        auto found = co_await std::move(looking);
        std::optional<FinalWrite> final_write;
        if (!found) {
            report.result = std::unexpected(DownloadError::cancelled());
        } else {
            auto running = fetch_entry(client, entry, options, counters, *found, behind.get(), final_write);
            report.result = co_await std::move(running);
        }
        if (final_write) {
            write_behind(index, std::move(report), std::move(*final_write));
            co_return;
        }
        finish(std::move(report));
    }

    void finish(EntryReport report) {
        if (!report.result && report.result.error().is_disk_full())
            options.cancel.cancel();
        std::lock_guard lock(mutex);
        reports.push_back(std::move(report));
    }

    // The entry ends on the blocking pool: counted as a download made when its write and rename
    // succeed, else failed with the write's error and its partial file gone.
    void write_behind(std::size_t index, EntryReport report, FinalWrite write) {
        auto done = [run = shared_from_this(), index, report = std::move(report)](const PartialFile::Step& step,
                                                                                std::size_t size) mutable {
            const auto& entry = run->entries[index];
            if (Writer::counts(step))
                run->counters->bytes_received.fetch_add(size);
            if (!step.error) {
                run->counters->bytes_done.fetch_add(size);
                run->counters->files_done.fetch_add(1);
                if (!entry.expected)
                    ZR_INFO(log_target, "downloaded without a checksum, unverified", {"dest", entry.path});
            } else {
                auto part = part_path(entry.path);
                report.result = std::unexpected(std::move(step_failure(step, entry.path, part).error));
                remove_quietly(part);
            }
            run->finish(std::move(report));
        };
        behind->start(std::move(write), std::move(done), behind);
    }
};

}  // namespace

asio::awaitable<std::expected<DownloadSummary, DownloadError>> download_all(std::vector<Download> entries,
                                                                           const client::HttpClient& client,
                                                                           const DownloadOptions& options) {
    auto run = std::make_shared<SetRun>();
    run->entries = distinct_by_path(std::move(entries));
    // At most `concurrency` transfers run at once; as many more wait queued behind them in the
    // client, which starts each as soon as a place is free. A file's next request then waits
    // for no thread of this set to wake, which on a busy machine takes longer than the file.
    const auto concurrency = std::max(options.concurrency, 1u);
    run->client = client.with_transfer_limit(concurrency);
    run->counters = std::make_shared<Counters>();
    auto& counters = *run->counters;
    counters.files_total = run->entries.size();
    std::uint64_t declared = 0;
    for (const auto& entry : run->entries)
        declared += entry.size.value_or(0);
    counters.bytes_total = declared;

    auto executor = co_await asio::this_coro::executor;
    std::optional<CancelToken> reporter_token;
    std::shared_ptr<Signal> reporter_done;
    if (options.progress) {
        reporter_token = options.cancel.child();
        reporter_done = std::make_shared<Signal>(executor, 1);
        asio::co_spawn(executor,
                       report_progress(std::max(options.progress_interval, std::chrono::milliseconds(1)), run->counters,
                                       options.progress, *reporter_token),
                       [reporter_done](std::exception_ptr) { reporter_done->try_send(boost::system::error_code{}); });
    }

    run->options = options;
    run->options.cancel = options.cancel.child();
    run->batch_of.resize(run->entries.size());
    run->reports.reserve(run->entries.size());
    run->pool = zr_rt::calling_blocking_pool();
    // A final write behind the set for every entry that runs or waits: an entry that finds no
    // place waits for its own write on the pool instead.
    run->behind = std::make_shared<WriteBehind>(executor, 2 * concurrency);
    auto entries_run = run_bounded(run->entries.size(), 2 * concurrency, run);
    co_await std::move(entries_run);
    auto draining = run->behind->drain(run->options.cancel);
    co_await std::move(draining);

    if (reporter_token) {
        reporter_token->cancel();
        co_await reporter_done->async_receive(asio::as_tuple(asio::use_awaitable));
    }
    if (options.cancel.is_cancelled())
        co_return std::unexpected(DownloadError::cancelled());
    if (options.progress)
        (*options.progress)(counters.snapshot(0));

    // A write left running after a cancel may still report.
    std::vector<EntryReport> reports;
    {
        std::lock_guard lock(run->mutex);
        reports = run->reports;
    }
    for (const auto& report : reports) {
        if (!report.result && report.result.error().is_disk_full()) {
            const auto& failure = report.result.error();
            ZR_WARN(log_target, "downloads stopped: the disk is full", {"dest", report.dest},
                    {"error", error::to_string(failure)});
            co_return std::unexpected(failure);
        }
    }
    DownloadSummary summary;
    summary.total = counters.files_total.load();
    std::vector<const EntryReport*> failed;
    for (const auto& report : reports) {
        if (report.result) {
            if (const auto* downloaded = std::get_if<Downloaded>(&*report.result)) {
                ++summary.downloaded;
                summary.bytes += downloaded->bytes;
            } else {
                ++summary.present;
            }
            continue;
        }
        if (report.result.error().kind == DownloadErrorKind::Cancelled)
            co_return std::unexpected(DownloadError::cancelled());
        failed.push_back(&report);
    }
    if (failed.empty())
        co_return summary;
    bool offline = true;
    for (const auto* report : failed) {
        ZR_WARN(log_target, "download failed", {"dest", report->dest},
                {"error", error::to_string(report->result.error())});
        offline = offline && is_offline_failure(report->result.error());
    }
    const auto& first = failed.front()->result.error();
    co_return std::unexpected(DownloadError::batch(failed.size(), summary.total, error::to_string(first), offline,
                                                   std::string(first.code()), failed.front()->origin));
}

asio::awaitable<std::expected<bool, DownloadError>> download_file(Download entry, const client::HttpClient& client,
                                                                 const DownloadOptions& options) {
    std::vector<Download> one;
    one.push_back(std::move(entry));
    auto summary = co_await download_all(std::move(one), client, options);
    if (!summary)
        co_return std::unexpected(std::move(summary.error()));
    co_return summary->downloaded == 1;
}

asio::awaitable<std::expected<std::uint64_t, DownloadError>> missing_bytes(std::vector<Download> entries,
                                                                          CancelToken cancel) {
    struct Check {
        std::vector<Download> entries;
        std::atomic<std::uint64_t> sum{0};
        asio::awaitable<void> operator()(std::size_t index) {
            const auto& entry = entries[index];
            bool present = co_await hash::file_matches(entry.path, entry.size, std::nullopt, VerifyMode::Size);
            if (present)
                co_return;
            auto add = entry.size.value_or(0);
            auto current = sum.load();
            std::uint64_t next;
            do {
                next = current > std::numeric_limits<std::uint64_t>::max() - add
                           ? std::numeric_limits<std::uint64_t>::max()
                           : current + add;
            } while (!sum.compare_exchange_weak(current, next));
        }
    };
    auto check = std::make_shared<Check>();
    check->entries = distinct_by_path(std::move(entries));
    auto count = check->entries.size();
    bool done = co_await detail::run_unless_cancelled(cancel, run_bounded(count, 64, check));
    if (!done)
        co_return std::unexpected(DownloadError::cancelled());
    co_return check->sum.load();
}

}  // namespace zr_net::download
