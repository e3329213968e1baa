#include "zr_mc/instance/store.hpp"

#include <unicode/ucasemap.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"
#include "../text.hpp"

namespace zr_mc::instance::store {
namespace fs = std::filesystem;
namespace {

constexpr const char* log_target = "zr_mc::instance::store";

// Converts a file name to text, replacing bytes that are not UTF-8.
template <class F>
auto on_blocking_pool(F work) -> asio::awaitable<std::invoke_result_t<F>> {
    co_return co_await zr_rt::spawn_blocking(std::move(work));
}

void add_played(Instance& record, std::chrono::nanoseconds played, Instant ended_at) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(played).count();
    auto whole = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
    auto room = std::numeric_limits<std::uint64_t>::max() - record.play_time_secs;
    record.play_time_secs += std::min(whole, room);
    record.last_played_at = record.last_played_at ? std::max(*record.last_played_at, ended_at) : ended_at;
}

}  // namespace

std::string lower_case(std::string_view text) {
    // One case map per thread: a listing lower-cases every instance name.
    thread_local std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map = [] {
        UErrorCode opened = U_ZERO_ERROR;
        std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> made(ucasemap_open("", 0, &opened), &ucasemap_close);
        if (U_FAILURE(opened)) made.reset();
        return made;
    }();
    if (!map) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    std::string out(text.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        auto length = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), text.data(),
                                           static_cast<int32_t>(text.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(text);
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::string(text);
}

Machine this_machine() { return {system_memory_mib()}; }

Result<fs::path> instance_json_path(const fs::path& instances, std::string_view id) {
    auto folder = gamefiles::child_path(instances, id);
    if (!folder) return std::unexpected(folder.error());
    return *folder / "instance.json";
}

Result<Instance> load_instance_blocking(const fs::path& instances, std::string_view id) {
    auto path = instance_json_path(instances, id);
    if (!path) return std::unexpected(path.error());
    auto bytes = text::read_file(*path);
    if (!bytes && bytes.error() == std::errc::no_such_file_or_directory)
        return std::unexpected(Error::not_found("instance " + std::string(id)));
    if (!bytes) return std::unexpected(Error::io(*path, bytes.error()));
    auto record = read_instance(*bytes);
    if (!record) return std::unexpected(Error::invalid_json(path->string(), record.error()));
    if (record->id != id) record->id = std::string(id);
    return std::move(*record);
}

Result<std::vector<Instance>> list_instances_blocking(const fs::path& instances) {
    std::vector<Instance> found;
    std::error_code error;
    fs::directory_iterator walk(instances, error);
    if (error == std::errc::no_such_file_or_directory) return found;
    if (error) return std::unexpected(Error::io(instances, error));
    for (auto end = fs::directory_iterator(); walk != end; walk.increment(error)) {
        if (error) return std::unexpected(Error::io(instances, error));
        std::error_code type_error;
        auto status = walk->symlink_status(type_error);
        if (type_error || !fs::is_directory(status)) continue;
        auto id = text::replace_invalid_utf8(walk->path().filename().native());
        auto record = load_instance_blocking(instances, id);
        if (!record) {
            ZR_WARN(log_target, "skipping unreadable instance", {"id", id}, {"error", to_string(record.error())});
            continue;
        }
        found.push_back(std::move(*record));
    }
    if (error) return std::unexpected(Error::io(instances, error));
    std::vector<std::pair<std::string, std::size_t>> keys;
    keys.reserve(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) keys.emplace_back(lower_case(found[i].name), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return found[a.second].id < found[b.second].id;
    });
    std::vector<Instance> sorted;
    sorted.reserve(found.size());
    for (const auto& key : keys) sorted.push_back(std::move(found[key.second]));
    return sorted;
}

Result<void> save_instance_blocking(const fs::path& instances, const Instance& instance) {
    auto bytes = write_instance(instance);
    if (!bytes) return std::unexpected(Error::invalid_json("instance " + instance.id, bytes.error()));
    auto path = instance_json_path(instances, instance.id);
    if (!path) return std::unexpected(path.error());
    // A fresh temporary name per write: two saves of one record at once must never write
    // into the same temporary file, or the renamed result could mix both.
    return paths::write_file_synced(*path, *bytes);
}

asio::awaitable<Result<Instance>> load_instance(fs::path instances, std::string id) {
    co_return co_await on_blocking_pool([&] { return load_instance_blocking(instances, id); });
}

asio::awaitable<Result<std::vector<Instance>>> list_instances(fs::path instances) {
    co_return co_await on_blocking_pool([&] { return list_instances_blocking(instances); });
}

asio::awaitable<Result<void>> save_instance(fs::path instances, Instance instance) {
    co_return co_await on_blocking_pool([&] { return save_instance_blocking(instances, instance); });
}

asio::awaitable<Result<void>> update_instance(fs::path instances, Instance instance) {
    auto path = instance_json_path(instances, instance.id);
    if (!path) co_return std::unexpected(path.error());
    std::error_code error;
    if (!fs::is_regular_file(*path, error) || error)
        co_return std::unexpected(Error::not_found("instance " + instance.id));
    co_return co_await save_instance(std::move(instances), std::move(instance));
}

asio::awaitable<Result<void>> modify_instance(fs::path instances, std::string id, std::chrono::nanoseconds played,
                                              Instant ended_at) {
    co_return co_await on_blocking_pool([&]() -> Result<void> {
        auto record = load_instance_blocking(instances, id);
        if (!record) return std::unexpected(record.error());
        add_played(*record, played, ended_at);
        return save_instance_blocking(instances, *record);
    });
}

asio::awaitable<Result<void>> record_played(fs::path instances, std::string id, std::chrono::nanoseconds played) {
    co_return co_await modify_instance(std::move(instances), std::move(id), played, now());
}

asio::awaitable<Result<std::string>> make_instance_dir(fs::path instances, std::string base) {
    co_return co_await on_blocking_pool([&]() -> Result<std::string> {
        std::error_code error;
        fs::create_directories(instances, error);
        if (error) return std::unexpected(Error::io(instances, error));
        for (int n = 1; n <= 9999; ++n) {
            std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
            auto folder = gamefiles::child_path(instances, candidate);
            if (!folder) return std::unexpected(folder.error());
            if (::mkdir(folder->c_str(), 0777) == 0) return candidate;
            if (errno == EEXIST) continue;
            return std::unexpected(Error::io(*folder, std::error_code(errno, std::generic_category())));
        }
        return std::unexpected(Error::invalid_data("no free instance id for " + base));
    });
}

asio::awaitable<Result<Instance>> create_instance(fs::path instances, NewInstance request, Machine machine) {
    auto name = std::string(text::trim(request.name));
    if (name.empty()) co_return std::unexpected(Error::invalid_data("instance name is empty"));
    auto version = std::string(text::trim(request.mc_version));
    if (version.empty()) co_return std::unexpected(Error::invalid_data("instance version is empty"));

    auto id = co_await make_instance_dir(instances, gamefiles::unique_instance_id(name));
    if (!id) co_return std::unexpected(id.error());

    Instance record;
    record.id = *id;
    record.name = name;
    record.mc_version = version;
    record.loader = request.loader;
    if (request.icon) record.icon = *request.icon;
    if (request.group && !text::trim(*request.group).empty()) record.group = request.group;
    record.managed_pack = request.managed_pack;
    record.created_at = now();
    if (request.memory) {
        record.memory = *request.memory;
        record.memory_auto = false;
    } else {
        auto [min, max] = recommended_memory(machine.memory_mib, request.loader.kind != loaders::LoaderKind::Vanilla);
        record.memory = {min, max};
        record.memory_auto = true;
    }

    auto game_dir = gamefiles::instance_game_dir(instances, *id);
    if (!game_dir) co_return std::unexpected(game_dir.error());
    auto made = co_await on_blocking_pool([&]() -> Result<void> {
        std::error_code error;
        fs::create_directories(*game_dir, error);
        if (error) return std::unexpected(Error::io(*game_dir, error));
        return save_instance_blocking(instances, record);
    });
    if (!made) {
        // Undo: the new folder goes whole; a link in its place is removed, never followed.
        co_await on_blocking_pool([&] {
            std::error_code ignored;
            if (auto folder = gamefiles::child_path(instances, *id)) fs::remove_all(*folder, ignored);
        });
        co_return std::unexpected(made.error());
    }
    co_return record;
}

asio::awaitable<Result<void>> copy_instance_dir(fs::path source, fs::path target) {
    co_return co_await on_blocking_pool([&] { return gamefiles::copy_dir_skipping_links(source, target); });
}

}  // namespace zr_mc::instance::store
