#include "zr_mc/java/prelaunch.hpp"

#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

#include <sys/stat.h>

namespace zr_mc::java::prelaunch {

namespace fs = std::filesystem;
namespace asio = boost::asio;

std::optional<CheckCache::Entry> CheckCache::find(const fs::path& path) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(path);
    if (found == entries_.end())
        return std::nullopt;
    return found->second;
}

void CheckCache::store(const fs::path& path, Entry entry) {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(path, std::move(entry));
}

std::optional<FileStamp> file_stamp(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    FileStamp stamp;
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modified = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    return stamp;
}

asio::awaitable<CustomJavaStatus> check_custom_java(fs::path path, CheckCache& cache) {
    std::optional<FileStamp> stamp;
    try {
        stamp = co_await zr_rt::spawn_blocking([&] { return file_stamp(path); });
    } catch (const std::exception&) {
        stamp.reset();
    }
    if (!stamp)
        co_return CustomJavaStatus{CustomJavaStatus::Kind::Missing, std::nullopt};
    if (auto cached = cache.find(path); cached && cached->stamp == *stamp) {
        if (cached->info)
            co_return CustomJavaStatus{CustomJavaStatus::Kind::Runs, cached->info};
        co_return CustomJavaStatus{CustomJavaStatus::Kind::Broken, std::nullopt};
    }
    auto probed = co_await detect::probe_java(path);
    CustomJavaStatus status;
    CheckCache::Entry entry{*stamp, std::nullopt};
    if (probed) {
        entry.info = *probed;
        status = {CustomJavaStatus::Kind::Runs, std::move(*probed)};
    } else {
        ZR_INFO("zr_mc::java::prelaunch", "custom Java does not run", {"path", path},
                {"error", to_string(probed.error())});
        status = {CustomJavaStatus::Kind::Broken, std::nullopt};
    }
    cache.store(path, std::move(entry));
    co_return status;
}

}  // namespace zr_mc::java::prelaunch
