// The check that an instance's own Java still exists and runs, remembered per file until the
// file changes, since a probe can take seconds.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "zr_mc/java/detect.hpp"

namespace zr_mc::java::prelaunch {

struct CustomJavaStatus {
    enum class Kind { Missing, Broken, Runs };
    Kind kind = Kind::Missing;
    std::optional<detect::JavaInfo> info;  // Runs
};

struct FileStamp {
    std::uint64_t size = 0;
    std::optional<std::chrono::nanoseconds> modified;  // since the epoch, when the system gives it
    bool operator==(const FileStamp&) const = default;
};

// One cache for the whole process, shared by the check before a launch and the commands.
class CheckCache {
public:
    struct Entry {
        FileStamp stamp;
        std::optional<detect::JavaInfo> info;  // none: does not run
    };
    std::optional<Entry> find(const std::filesystem::path& path) const;
    void store(const std::filesystem::path& path, Entry entry);

private:
    mutable std::mutex mutex_;
    std::map<std::filesystem::path, Entry> entries_;
};

// The stamp of a regular file (following links); none otherwise.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

boost::asio::awaitable<CustomJavaStatus> check_custom_java(std::filesystem::path path, CheckCache& cache);

}  // namespace zr_mc::java::prelaunch
