#include "zr_mc/install/space.hpp"

#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/assets.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/version/resolve.hpp"

#include <zr_log/log.hpp>

#include <sys/statvfs.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zr_mc::install::space {
namespace {

constexpr std::uint64_t max_u64 = std::numeric_limits<std::uint64_t>::max();
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return a > max_u64 - b ? max_u64 : a + b; }

std::optional<RoomShortage> judge(const RoomMeasure& shared, const RoomMeasure& game, bool background) {
    auto required_for = [&](std::uint64_t needed) {
        auto room = required_room(needed);
        return background ? add(room, background_reserve) : room;
    };
    if (shared.free && game.free && *shared.free == *game.free) {
        auto needed = add(shared.needed, game.needed);
        if (needed == 0) return std::nullopt;
        auto required = required_for(needed);
        if (*shared.free < required) return RoomShortage{required, *shared.free, needed};
        return std::nullopt;
    }
    for (const auto* measure : {&shared, &game}) {
        if (measure->needed == 0) continue;
        if (!measure->free && !background) continue;
        auto free = measure->free.value_or(0);
        auto required = required_for(measure->needed);
        if (free < required) return RoomShortage{required, free, measure->needed};
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> available_space(const std::filesystem::path& path) {
    if (path.native().find('\0') != std::string::npos) return std::nullopt;
    auto at = path;
    std::error_code error;
    while (!std::filesystem::exists(std::filesystem::symlink_status(at, error))) {
        auto parent = at.parent_path();
        if (parent.empty() || parent == at) return std::nullopt;
        at = parent;
    }
    struct statvfs stats {};
    if (::statvfs(at.c_str(), &stats) != 0) return std::nullopt;
    std::uint64_t unit = stats.f_frsize ? stats.f_frsize : stats.f_bsize;
    std::uint64_t blocks = stats.f_bavail;
    if (unit != 0 && blocks > max_u64 / unit) return max_u64;
    return blocks * unit;
}

std::uint64_t required_room(std::uint64_t missing) {
    return add(add(missing, missing / 10), std::clamp(missing, margin_floor, margin_cap));
}

std::expected<void, Error> ensure_room(const std::filesystem::path& folder, std::uint64_t missing) {
    if (missing == 0) return {};
    auto free = available_space(folder);
    if (!free) return {};
    auto required = required_room(missing);
    if (*free >= required) return {};
    ZR_INFO("zr_mc::install::space", "not enough room for an install", {"missing", missing}, {"dir", folder});
    return std::unexpected(Error::not_enough_room(required, missing, *free));
}

std::optional<RoomShortage> room_shortage(const RoomMeasure& shared, const RoomMeasure& game) {
    return judge(shared, game, false);
}
std::optional<RoomShortage> room_shortage_background(const RoomMeasure& shared, const RoomMeasure& game) {
    return judge(shared, game, true);
}

std::string format_size(std::uint64_t bytes, bool decimal_point) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    double rounded = std::round(value * 10.0) / 10.0;
    while (rounded >= 1000.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
        rounded = std::round(value * 10.0) / 10.0;
    }
    auto tenths = static_cast<std::uint64_t>(std::llround(rounded * 10.0));
    std::string number = std::to_string(tenths / 10);
    if (tenths % 10 != 0) number += std::string(decimal_point ? "." : ",") + std::to_string(tenths % 10);
    return number + " " + units[unit];
}

std::expected<std::optional<zr_net::download::Download>, Error> client_jar_download(
    const std::filesystem::path& root, const version::resolve::ResolvedVersion& version) {
    if (!version.client || !version.client->url || text::is_blank(*version.client->url))
        return std::optional<zr_net::download::Download>{};
    // Where the install writes it: the jar the version runs, whichever version gave the download.
    auto place = paths::version_jar_path(root, version.jar);
    if (!place) return std::unexpected(place.error());
    auto item = zr_net::download::Download::from_url(*version.client->url, *place);
    item.size = version.client->size;
    return std::optional<zr_net::download::Download>(std::move(item));
}

boost::asio::awaitable<std::expected<std::uint64_t, Error>> version_missing_bytes(
    const paths::GamePaths& game, const version::resolve::ResolvedVersion& version, const version::rules::Platform& platform,
    zr_net::download::CancelToken cancel) {
    auto plan = loaders::forge::install_libraries(game.data_dir, game.servers, version, platform);
    if (!plan) co_return std::unexpected(plan.error());
    auto items = std::move(plan->downloads);
    auto index_target = assets::asset_index_target(game.data_dir, version);
    if (!index_target) co_return std::unexpected(index_target.error());
    if (index_target->item) {
        InstallContext context;
        context.cancel = cancel;
        FileSet index_set;
        index_set.items.push_back(*index_target->item);
        index_set.stage = InstallStage::Metadata;
        if (auto fetched = co_await ensure_files(game, context, std::move(index_set)); !fetched)
            co_return std::unexpected(fetched.error());
    }
    auto index = co_await assets::read_asset_index(index_target->path);
    if (!index) co_return std::unexpected(index.error());
    auto objects = assets::object_downloads(game.data_dir, game.servers.asset_objects, *index);
    if (!objects) co_return std::unexpected(objects.error());
    for (auto& item : *objects) items.push_back(std::move(item));
    auto logging = log_config_path(game.data_dir, version);
    if (!logging) co_return std::unexpected(logging.error());
    if (*logging && (*logging)->item) items.push_back(*(*logging)->item);
    auto client = client_jar_download(game.data_dir, version);
    if (!client) co_return std::unexpected(client.error());
    if (*client) items.push_back(std::move(**client));
    auto missing = co_await zr_net::download::missing_bytes(std::move(items), cancel);
    if (!missing) co_return std::unexpected(Error::cancelled());
    co_return *missing;
}

}  // namespace zr_mc::install::space
