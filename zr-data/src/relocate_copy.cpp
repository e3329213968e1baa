// The copy engine of a data folder move: inventory, copy with parallel flushing, link
// rewriting, verification and the second copy of what changed meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "relocate_files.hpp"
#include "zr_data/files.hpp"
#include "zr_data/relocate.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zr_data::relocate {

namespace fs = std::filesystem;

namespace detail {

fs::path lexically_cleaned(const fs::path& path) {
    std::vector<fs::path> parts;
    for (const auto& part : path) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            bool at_root = parts.size() == 1 && path.has_root_directory();
            if (!parts.empty() && parts.back() != ".." && !at_root) parts.pop_back();
            else if (!path.has_root_directory()) parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    fs::path out;
    for (const auto& part : parts) out /= part;
    return out;
}

bool starts_with_components(const fs::path& path, const fs::path& prefix) {
    auto p = path.begin();
    for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p)
        if (p == path.end() || *p != *q) return false;
    return true;
}

}  // namespace detail

namespace {

constexpr const char* copy_log_target = "zr_data::relocate";
constexpr std::size_t copy_buffer_size = 1048576;
constexpr std::size_t flushing_thread_count = 8;
constexpr std::size_t flush_queue_places = 256;
constexpr std::chrono::nanoseconds progress_interval{120000000};

std::error_code errno_code() { return {errno, std::system_category()}; }

// A write that stored nothing: the same words every writer of this library uses.
class ShortWriteCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "zr_data::short_write"; }
    std::string message(int) const override { return "failed to write whole buffer"; }
    std::error_condition default_error_condition(int) const noexcept override { return std::errc::io_error; }
};

std::error_code short_write() {
    static const ShortWriteCategory category;
    return {EIO, category};
}

std::error_code write_every_byte(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        auto written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno_code();
        }
        if (written == 0) return short_write();
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

std::error_code sync_descriptor(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno_code();
    }
    return {};
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        reset();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Written files wait here to be flushed to disk and closed by a few threads, so that the
// copying thread never waits for the disk on each small file.
class FlushPool {
public:
    FlushPool() {
        for (std::size_t i = 0; i < flushing_thread_count; ++i) threads_.emplace_back([this] { run(); });
    }
    ~FlushPool() { close_and_join(); }

    void push(Descriptor file, fs::path path) {
        std::unique_lock lock(mutex_);
        not_full_.wait(lock, [&] { return queue_.size() < flush_queue_places; });
        queue_.emplace_back(std::move(file), std::move(path));
        not_empty_.notify_one();
    }

    void close_and_join() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        not_empty_.notify_all();
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
    }

    bool failed() const { return failed_.load(std::memory_order_acquire); }
    std::optional<Error> failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    void run() {
        while (true) {
            std::pair<Descriptor, fs::path> item;
            {
                std::unique_lock lock(mutex_);
                not_empty_.wait(lock, [&] { return closed_ || !queue_.empty(); });
                if (queue_.empty()) return;
                item = std::move(queue_.front());
                queue_.pop_front();
                not_full_.notify_one();
            }
            if (auto error = sync_descriptor(item.first.get())) {
                std::lock_guard lock(mutex_);
                if (!failure_) failure_ = Error::io(item.second, error);
                failed_.store(true, std::memory_order_release);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable not_empty_, not_full_;
    std::deque<std::pair<Descriptor, fs::path>> queue_;
    bool closed_ = false;
    std::atomic<bool> failed_{false};
    std::optional<Error> failure_;
    std::vector<std::thread> threads_;
};

Error cancelled_error() {
    Error error;
    error.kind = ErrorKind::Cancelled;
    return error;
}

Error link_error(fs::path path, std::error_code source, bool to_folder) {
    Error error;
    error.kind = ErrorKind::Link;
    error.path = std::move(path);
    error.source = source;
    error.to_folder = to_folder;
    return error;
}

bool top_level_work_file(const fs::path& rel) {
    return rel == fs::path(marker_file_name) || rel == fs::path(write_test_file_name);
}

// A link text resolved at the link's place, then cleaned.
fs::path resolved_at(const fs::path& link_place, const fs::path& text) {
    return detail::lexically_cleaned(text.is_absolute() ? text : link_place.parent_path() / text);
}

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool refused_for_rights(const std::error_code& error) {
    return error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
           error == std::errc::read_only_file_system;
}

}  // namespace

namespace detail {

std::expected<void, Error> replace_durably(const fs::path& target, std::string_view bytes) {
    fs::path temporary = target;
    temporary += ".tmp";
    auto failed_at = [&](const fs::path& path, std::error_code error) {
        ::unlink(temporary.c_str());
        return std::unexpected(Error::io(path, error));
    };
    Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file) return failed_at(temporary, errno_code());
    if (auto error = write_every_byte(file.get(), bytes.data(), bytes.size())) return failed_at(temporary, error);
    if (auto error = sync_descriptor(file.get())) return failed_at(temporary, error);
    if (::close(file.release()) != 0) return failed_at(temporary, errno_code());
    if (::rename(temporary.c_str(), target.c_str()) != 0) return failed_at(target, errno_code());
    zr_mc::paths::fsync_path(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return {};
}

}  // namespace detail

std::string_view to_string(MoveStage stage) {
    switch (stage) {
        case MoveStage::Scanning: return "scanning";
        case MoveStage::Copying: return "copying";
        case MoveStage::Verifying: return "verifying";
    }
    return "scanning";
}

std::uint64_t space_needed(std::uint64_t bytes) { return saturating_sum(bytes, space_margin); }

// ---- Inventory ------------------------------------------------------------------------------

std::expected<Inventory, Error> take_inventory(const fs::path& root, const CancelCheck& cancelled) {
    Inventory inventory;
    struct Level {
        fs::directory_iterator listing;
        fs::path rel;
    };
    std::vector<Level> stack;
    std::error_code error;
    stack.push_back({fs::directory_iterator(root, error), {}});
    if (error) return std::unexpected(Error::io(root, error));
    while (!stack.empty()) {
        if (cancelled && cancelled()) return std::unexpected(cancelled_error());
        auto& level = stack.back();
        if (level.listing == fs::directory_iterator()) {
            stack.pop_back();
            continue;
        }
        fs::directory_entry item = *level.listing;
        fs::path folder_rel = level.rel;
        level.listing.increment(error);
        if (error) return std::unexpected(Error::io(root / folder_rel, error));
        fs::path rel = folder_rel / item.path().filename();
        if (folder_rel.empty() && top_level_work_file(rel)) continue;
        struct stat status {};
        if (::lstat(item.path().c_str(), &status) != 0) {
            // The launcher keeps running during a move: a file renamed away since the listing
            // (a finished durable write, a rotated log) is simply no longer part of the folder.
            if (errno == ENOENT) continue;
            return std::unexpected(Error::io(item.path(), errno_code()));
        }
        if (S_ISDIR(status.st_mode)) {
            inventory.entries.push_back({rel, 0, EntryKind::Folder});
            fs::directory_iterator inner(item.path(), error);
            if (error) {
                if (error == std::errc::no_such_file_or_directory) {
                    error.clear();
                    continue;
                }
                return std::unexpected(Error::io(item.path(), error));
            }
            stack.push_back({std::move(inner), rel});
        } else if (S_ISLNK(status.st_mode)) {
            inventory.entries.push_back({rel, 0, EntryKind::Link});
        } else {
            auto size = static_cast<std::uint64_t>(status.st_size);
            inventory.entries.push_back({rel, size, EntryKind::File});
            inventory.files += 1;
            inventory.bytes = saturating_sum(inventory.bytes, size);
        }
    }
    return inventory;
}

// ---- Links ----------------------------------------------------------------------------------

fs::path relink_target(const fs::path& source, const fs::path& target, const fs::path& rel, const fs::path& text) {
    auto data = detail::lexically_cleaned(source);
    auto resolved = resolved_at(source / rel, text);
    if (!detail::starts_with_components(resolved, data)) return resolved;
    if (text.is_relative()) {
        auto above = rel.parent_path();
        std::int64_t depth = std::distance(above.begin(), above.end());
        bool climbs_out = false;
        for (const auto& part : text) {
            if (part.empty() || part == ".") continue;
            depth += part == ".." ? -1 : 1;
            if (depth < 0) {
                climbs_out = true;
                break;
            }
        }
        if (!climbs_out) return text;
    }
    fs::path inside = target;
    auto part = resolved.begin();
    std::advance(part, std::distance(data.begin(), data.end()));
    for (; part != resolved.end(); ++part) inside /= *part;
    return inside;
}

// ---- Copy -----------------------------------------------------------------------------------

std::expected<std::vector<fs::path>, Error> copy_entries(const fs::path& source, const fs::path& target,
                                                         const std::vector<Entry>& entries, const CancelCheck& cancelled,
                                                         const CopyProgress& progress) {
    std::uint64_t total_files = 0, total_bytes = 0;
    for (const auto& entry : entries) {
        if (entry.kind != EntryKind::File) continue;
        total_files += 1;
        total_bytes = saturating_sum(total_bytes, entry.size);
    }
    std::uint64_t done_files = 0, done_bytes = 0;
    auto last_report = std::chrono::steady_clock::now();
    auto report = [&](bool always) {
        auto now = std::chrono::steady_clock::now();
        if (!always && now - last_report < progress_interval) return;
        last_report = now;
        if (progress) progress(done_bytes, total_bytes, done_files, total_files);
    };

    FlushPool flushing;
    std::vector<char> buffer(copy_buffer_size);
    std::vector<fs::path> vanished;
    report(true);

    bool flush_stop = false;
    auto copy_one = [&](const Entry& entry) -> std::optional<Error> {
        auto from = source / entry.rel;
        auto to = target / entry.rel;
        switch (entry.kind) {
            case EntryKind::Folder: {
                std::error_code error;
                fs::create_directories(to, error);
                if (error) return Error::io(to, error);
                return std::nullopt;
            }
            case EntryKind::Link: {
                std::error_code error;
                bool to_folder = fs::is_directory(from, error);
                auto text = fs::read_symlink(from, error);
                if (error) return link_error(from, error, to_folder);
                auto new_text = relink_target(source, target, entry.rel, text);
                if (auto removed = remove_link(to); !removed) return link_error(to, removed.error(), to_folder);
                fs::create_symlink(new_text, to, error);
                // A full disk is a full disk, whatever was being made when it filled up.
                if (error == std::errc::no_space_on_device) return Error::io(to, error);
                if (error) {
                    ZR_WARN(copy_log_target, "a link of the data folder cannot be made in the copy", {"path", from},
                            {"error", error.message()});
                    return link_error(to, error, to_folder);
                }
                return std::nullopt;
            }
            case EntryKind::File: break;
        }
        // Not blocking: a pipe left in the data folder must not stop the move for ever.
        Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        if (!in) {
            if (errno == ENOENT) {
                vanished.push_back(entry.rel);
                done_files += 1;
                report(false);
                return std::nullopt;
            }
            // A socket cannot be opened; like a pipe or a device it has no bytes to copy, and
            // the copy gets an empty file in its place.
            if (errno != ENXIO || ::lstat(from.c_str(), &status) != 0) return Error::io(from, errno_code());
            status.st_size = 0;
        } else if (::fstat(in.get(), &status) != 0) {
            return Error::io(from, errno_code());
        }
        if (!S_ISREG(status.st_mode)) status.st_size = 0;
        // Never write through a link standing where the copy of a file belongs.
        Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!out && errno == ELOOP) {
            if (auto removed = remove_link(to); !removed) return Error::io(to, removed.error());
            out = Descriptor(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
        }
        if (!out) return Error::io(to, errno_code());
        // A file that keeps growing while it is read is copied as long as it was when it was
        // opened, so that a writer faster than the copy cannot keep it going for ever; the
        // verification then finds it changed and copies it once more.
        auto bound = static_cast<std::uint64_t>(status.st_size);
        std::uint64_t copied = 0;
        while (copied < bound) {
            if (cancelled && cancelled()) return cancelled_error();
            if (flushing.failed()) {
                flush_stop = true;  // the recorded flush failure is the answer
                return Error{};
            }
            auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bound - copied));
            auto got = ::read(in.get(), buffer.data(), want);
            if (got < 0) {
                if (errno == EINTR) continue;
                return Error::io(from, errno_code());
            }
            if (got == 0) break;
            if (auto error = write_every_byte(out.get(), buffer.data(), static_cast<std::size_t>(got)))
                return Error::io(to, error);
            copied += static_cast<std::uint64_t>(got);
            done_bytes = saturating_sum(done_bytes, static_cast<std::uint64_t>(got));
            report(false);
        }
        timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
        (void)::futimens(out.get(), times);
        flushing.push(std::move(out), to);
        (void)::chmod(to.c_str(), status.st_mode & 07777);
        in.reset();
        done_files += 1;
        report(false);
        return std::nullopt;
    };

    std::optional<Error> failure;
    bool stopped_for_flush = false;
    for (const auto& entry : entries) {
        if (cancelled && cancelled()) {
            failure = cancelled_error();
            break;
        }
        if (flushing.failed()) {
            stopped_for_flush = true;
            break;
        }
        if (auto error = copy_one(entry)) {
            if (flush_stop)
                stopped_for_flush = true;
            else
                failure = std::move(*error);
            break;
        }
    }
    if (!failure && !stopped_for_flush) report(true);
    flushing.close_and_join();
    auto flush_failure = flushing.failure();
    if (failure) return std::unexpected(std::move(*failure));
    if (flush_failure) return std::unexpected(std::move(*flush_failure));
    for (const auto& entry : entries)
        if (entry.kind == EntryKind::Folder) zr_mc::paths::fsync_path(target / entry.rel);
    zr_mc::paths::fsync_path(target);
    return vanished;
}

// ---- Verification ----------------------------------------------------------------------------

std::expected<std::vector<fs::path>, Error> verify_copy(const fs::path& source, const fs::path& target,
                                                        const MayDiffer& may_differ, const CancelCheck& cancelled) {
    auto inventory = take_inventory(source, cancelled);
    if (!inventory) return std::unexpected(inventory.error());
    std::vector<fs::path> differing;
    for (const auto& entry : inventory->entries) {
        auto copy = target / entry.rel;
        std::error_code error;
        bool same = false;
        switch (entry.kind) {
            case EntryKind::Folder: same = fs::is_directory(copy, error); break;
            case EntryKind::File: {
                if (!fs::is_regular_file(copy, error)) break;
                auto size = fs::file_size(copy, error);
                same = !error && (size == entry.size || (may_differ && may_differ(entry.rel)));
                break;
            }
            case EntryKind::Link: {
                if (!fs::is_symlink(fs::symlink_status(copy, error))) break;
                auto original_text = fs::read_symlink(source / entry.rel, error);
                if (error) break;
                auto copy_text = fs::read_symlink(copy, error);
                if (error) break;
                auto expected = resolved_at(copy, relink_target(source, target, entry.rel, original_text));
                auto found = resolved_at(copy, copy_text);
                same = std::equal(expected.begin(), expected.end(), found.begin(), found.end());
                break;
            }
        }
        if (!same) differing.push_back(entry.rel);
    }
    return differing;
}

std::vector<Entry> recopy_entries(const fs::path& source, const std::vector<fs::path>& differing) {
    std::vector<Entry> entries;
    for (const auto& rel : differing) {
        entries.push_back({rel.parent_path(), 0, EntryKind::Folder});
        struct stat status {};
        if (::lstat((source / rel).c_str(), &status) != 0) continue;
        if (S_ISLNK(status.st_mode)) entries.push_back({rel, 0, EntryKind::Link});
        else if (S_ISDIR(status.st_mode)) entries.push_back({rel, 0, EntryKind::Folder});
        else entries.push_back({rel, static_cast<std::uint64_t>(status.st_size), EntryKind::File});
    }
    return entries;
}

// ---- Moving ---------------------------------------------------------------------------------------

std::expected<MovePlan, Error> plan_move(const fs::path& current, const fs::path& picked) {
    auto target = check_target(current, picked);
    if (!target) return std::unexpected(target.error());
    auto inventory = take_inventory(current, {});
    if (!inventory) return std::unexpected(inventory.error());
    MovePlan plan;
    plan.from = current;
    plan.target = *target;
    plan.total_bytes = inventory->bytes;
    plan.file_count = inventory->files;
    if (auto free = available_space(*target)) plan.free_bytes = *free;
    plan.enough_space = !plan.free_bytes || *plan.free_bytes >= space_needed(inventory->bytes);
    return plan;
}

void remove_partial_copy(const fs::path& target, bool created) {
    auto failed = [&](const std::error_code& error) {
        ZR_WARN(copy_log_target, "could not remove the partial copy", {"target", target}, {"error", error.message()});
    };
    if (created) {
        if (auto removed = remove_tree(target); !removed) failed(removed.error());
        return;
    }
    std::error_code error;
    fs::directory_iterator listing(target, error);
    if (error) return failed(error);
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
        if (error) return failed(error);
        const auto path = listing->path();
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) continue;
            return failed(errno_code());
        }
        if (S_ISDIR(status.st_mode)) {
            if (auto removed = remove_tree(path); !removed) return failed(removed.error());
        } else if (S_ISLNK(status.st_mode)) {
            if (auto removed = remove_link(path); !removed) return failed(removed.error());
        } else if (::unlink(path.c_str()) != 0) {
            bool denied = errno == EACCES || errno == EPERM;
            auto first = errno_code();
            if (!denied || ::unlink(path.c_str()) != 0) return failed(first);
        }
    }
    if (error) failed(error);
}

std::expected<Moved, Error> move_data(const fs::path& current, const fs::path& target, const CancelCheck& cancelled,
                                      const std::function<void(const MoveProgress&)>& progress,
                                      const MayDiffer& may_differ) {
    auto tell = [&](MoveProgress record) {
        if (progress) progress(record);
    };
    auto refuse_or_io = [&](const std::error_code& error) {
        if (refused_for_rights(error)) {
            Error refusal;
            refusal.kind = ErrorKind::Move;
            refusal.path = target;
            refusal.reason = MoveReason::NotWritable;
            return refusal;
        }
        return Error::io(target, error);
    };

    std::error_code error;
    bool created = !fs::exists(fs::status(target, error));
    fs::create_directories(target, error);
    if (error) return std::unexpected(refuse_or_io(error));
    // The data folder holds account names and paths: a folder the move makes is as closed to
    // other users as the one it copies.
    if (struct stat folder {}; created && ::stat(current.c_str(), &folder) == 0) (void)::chmod(target.c_str(), folder.st_mode & 07777);

    auto fail = [&](Error failure) -> std::expected<Moved, Error> {
        remove_partial_copy(target, created);
        return std::unexpected(std::move(failure));
    };

    {
        auto test_file = target / write_test_file_name;
        Descriptor file(::open(test_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!file) return fail(refuse_or_io(errno_code()));
        if (auto failure = write_every_byte(file.get(), "ok", 2)) return fail(refuse_or_io(failure));
        file.reset();
        ::unlink(test_file.c_str());
    }

    tell({0, 0, 0, 0, MoveStage::Scanning});
    auto inventory = take_inventory(current, cancelled);
    if (!inventory) return fail(inventory.error());
    if (auto free = available_space(target); free && *free < space_needed(inventory->bytes)) {
        Error refusal;
        refusal.kind = ErrorKind::NoSpace;
        refusal.need = space_needed(inventory->bytes);
        refusal.available = *free;
        return fail(std::move(refusal));
    }

    auto copying = [&](std::uint64_t done_bytes, std::uint64_t total_bytes, std::uint64_t done_files,
                       std::uint64_t total_files) {
        tell({done_bytes, total_bytes, done_files, total_files, MoveStage::Copying});
    };
    if (auto copied = copy_entries(current, target, inventory->entries, cancelled, copying); !copied)
        return fail(copied.error());
    if (cancelled && cancelled()) return fail(cancelled_error());

    MoveProgress verifying{inventory->bytes, inventory->bytes, inventory->files, inventory->files, MoveStage::Verifying};
    tell(verifying);
    auto differing = verify_copy(current, target, may_differ, cancelled);
    if (!differing) return fail(differing.error());
    if (!differing->empty()) {
        ZR_INFO(copy_log_target, "copying files that changed during the move again", {"count", differing->size()});
        auto again = recopy_entries(current, *differing);
        if (auto copied = copy_entries(current, target, again, cancelled, {}); !copied) return fail(copied.error());
        differing = verify_copy(current, target, may_differ, cancelled);
        if (!differing) return fail(differing.error());
        tell(verifying);
        if (!differing->empty()) {
            Error mismatch;
            mismatch.kind = ErrorKind::Differs;
            mismatch.count = differing->size();
            mismatch.text = differing->front().string();
            return fail(std::move(mismatch));
        }
    }
    if (cancelled && cancelled()) return fail(cancelled_error());
    return Moved{target, inventory->files, inventory->bytes, created};
}

}  // namespace zr_data::relocate
