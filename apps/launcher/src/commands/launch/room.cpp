#include "commands/launch/room.hpp"

#include <set>

#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/assets.hpp"
#include "zr_mc/install/space.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/shared_files.hpp"
#include "zr_mc/version/manifest.hpp"
#include "zr_mc/version/resolve.hpp"
#include "zr_net/error.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace fs = std::filesystem;
using error::CmdError;
namespace space = zr_mc::install::space;

namespace {

constexpr const char* room_target = "zorvanta_launcher_lib::commands::launch::room";

std::uint64_t room_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

std::uint64_t loader_allowance(zr_mc::loaders::LoaderKind kind) {
    using K = zr_mc::loaders::LoaderKind;
    switch (kind) {
        case K::Fabric:
        case K::Quilt: return room_loader_allowance_light;
        case K::Forge:
        case K::NeoForge: return room_loader_allowance_heavy;
        case K::Vanilla: break;
    }
    return 0;
}

std::string java_component(const zr_mc::version::resolve::ResolvedVersion& version) {
    if (version.java_version && version.java_version->component && !version.java_version->component->empty())
        return *version.java_version->component;
    return "jre-legacy";
}

// The Java runtime's share of the estimate: nothing for the instance's own Java or an
// installed runtime, else the size assumed for a runtime.
boost::asio::awaitable<std::uint64_t> java_room(const zr_mc::paths::GamePaths& game,
                                                const zr_mc::instance::Instance& instance,
                                                const zr_mc::version::resolve::ResolvedVersion& version) {
    if (std::holds_alternative<zr_mc::instance::JavaSetting::Custom>(instance.java.value)) co_return 0;
    auto installed = co_await zr_mc::java::runtime::installed_runtime(game.data_dir, game.platform, java_component(version));
    if (installed) co_return 0;
    co_return space::java_runtime_guess;
}

// The bytes of the runtime's files not yet in place, from its file list; the assumed size when
// the index or the list cannot be had.
boost::asio::awaitable<std::expected<std::uint64_t, zr_mc::Error>> java_room_exact(
    const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance,
    const zr_mc::version::resolve::ResolvedVersion& version, zr_net::download::CancelToken cancel) {
    namespace runtime = zr_mc::java::runtime;
    const std::uint64_t estimate = co_await java_room(game, instance, version);
    if (estimate == 0) co_return 0;
    const auto component = java_component(version);
    auto index = co_await runtime::fetch_runtime_index(game, false);
    if (cancel.is_cancelled()) co_return std::unexpected(zr_mc::Error::cancelled());
    if (!index) {
        ZR_DEBUG(room_target, "Java runtime index unknown; guessing its size", {"error", to_string(index.error())});
        co_return space::java_runtime_guess;
    }
    auto entry = runtime::select_runtime_entry(*index, game.platform, component);
    if (!entry) co_return 0;
    auto folder = runtime::runtime_dir(game.data_dir, component, entry->first);
    if (!folder) co_return std::unexpected(folder.error());
    auto manifest = co_await runtime::fetch_runtime_manifest(game, entry->second.manifest, *folder, cancel);
    if (cancel.is_cancelled()) co_return std::unexpected(zr_mc::Error::cancelled());
    if (!manifest) {
        ZR_DEBUG(room_target, "Java runtime file list unknown; guessing its size", {"error", to_string(manifest.error())});
        co_return space::java_runtime_guess;
    }
    std::vector<zr_net::download::Download> items;
    for (const auto& [name, file] : manifest->files) {
        if (file.type != "file" || !file.downloads) continue;
        auto place = zr_mc::safe_join_relative(*folder, name);
        if (!place) continue;
        auto item = zr_net::download::Download::from_url(file.downloads->raw.url, *place);
        item.size = file.downloads->raw.size;
        items.push_back(std::move(item));
    }
    auto missing = co_await zr_net::download::missing_bytes(std::move(items), cancel);
    if (!missing) co_return std::unexpected(zr_mc::Error::cancelled());
    co_return *missing;
}

// Every file the version names, present or not, when the asset index states its total.
std::optional<std::uint64_t> quick_shared_need(const zr_mc::paths::GamePaths& game,
                                               const zr_mc::version::resolve::ResolvedVersion& version) {
    if (!version.asset_index || !version.asset_index->total_size) return std::nullopt;
    std::uint64_t need = *version.asset_index->total_size;
    need = room_add(need, version.asset_index->size.value_or(0));
    if (version.client && version.client->size) need = room_add(need, *version.client->size);
    if (version.logging && version.logging->client && version.logging->client->file &&
        version.logging->client->file->size)
        need = room_add(need, *version.logging->client->file->size);
    auto libraries = zr_mc::loaders::forge::install_libraries(game.data_dir, game.servers, version, game.platform);
    if (!libraries) return std::nullopt;
    std::set<fs::path> counted;
    for (const auto& item : libraries->downloads)
        if (!item.urls.empty() && counted.insert(item.path).second) need = room_add(need, item.size.value_or(0));
    return need;
}

std::optional<space::RoomShortage> judge_room(RoomFree free, std::uint64_t shared, std::uint64_t game, bool strict) {
    const space::RoomMeasure a{free.shared, shared}, b{free.game, game};
    return strict ? space::room_shortage_background(a, b) : space::room_shortage(a, b);
}

}  // namespace

std::string size_text(std::uint64_t bytes, bool english) {
    auto text = space::format_size(bytes, english);
    auto gap = text.rfind(' ');
    return text.replace(gap, 1, "\u00a0");
}

CmdError room_short_error(std::uint64_t required, std::uint64_t download, std::uint64_t free) {
    const bool english = error::ui_is_english();
    const auto need = size_text(required, english), have = size_text(free, english);
    std::string message = english ? "There isn't enough space on the disk. The game needs " + need + ", but only " +
                                        have + " is free."
                                  : "Diskte yeterli yer\u00a0yok. Oyun için " + need + " gerekiyor, " + have + " boş.";
    return CmdError::make("DISK-DOLU", std::move(message),
                          "not enough room: " + std::to_string(required) + " bytes needed for " +
                              std::to_string(download) + " bytes to download, " + std::to_string(free) +
                              " bytes free");
}

boost::asio::awaitable<std::expected<void, CmdError>> check_disk_room(
    const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance,
    std::optional<std::string> loader_version, fs::path game_folder,
    const zr_mc::version::manifest::VersionManifest* manifest, std::uint64_t pack_bytes,
    zr_net::download::CancelToken cancel) {
    RoomFree free{space::available_space(game.data_dir), space::available_space(game_folder)};
    co_return co_await check_disk_room_with(free, game, instance, std::move(loader_version), manifest, pack_bytes,
                                            std::move(cancel));
}

boost::asio::awaitable<std::expected<void, CmdError>> check_disk_room_with(
    RoomFree free, const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance,
    std::optional<std::string> loader_version, const zr_mc::version::manifest::VersionManifest* manifest,
    std::uint64_t pack_bytes, zr_net::download::CancelToken cancel) {
    const bool strict = game.background;
    if (!free.shared && !free.game && !strict) co_return std::expected<void, CmdError>{};

    // A loader profile already installed is counted through its own version.
    std::string version_id = instance.mc_version;
    std::uint64_t allowance = loader_allowance(instance.loader.kind);
    if (instance.loader.kind != zr_mc::loaders::LoaderKind::Vanilla && loader_version) {
        auto profile = zr_mc::shared_files::profile_version_id(instance.loader.kind, instance.mc_version, *loader_version);
        std::error_code failed;
        if (profile) {
            auto file = zr_mc::paths::version_json_path(game.data_dir, *profile);
            if (file && fs::exists(*file, failed)) {
                version_id = *profile;
                allowance = 0;
            }
        }
    }
    auto unknown = [&](const char* what, const zr_mc::Error& failure) -> std::expected<void, CmdError> {
        if (strict) return std::unexpected(CmdError::from_mc_error(failure));
        ZR_WARN(room_target, what, {"error", to_string(failure)});
        return {};
    };
    auto resolved = co_await zr_mc::version::resolve::resolve_version(game, version_id, manifest);
    if (!resolved) co_return unknown("room check skipped: the version's files are unknown", resolved.error());

    const std::uint64_t java_need = co_await java_room(game, instance, *resolved);
    if (auto quick = quick_shared_need(game, *resolved)) {
        const auto shared = room_add(room_add(*quick, java_need), allowance);
        if (!judge_room(free, shared, pack_bytes, strict)) co_return std::expected<void, CmdError>{};
    }

    auto missing = co_await space::version_missing_bytes(game, *resolved, game.platform, cancel);
    auto java_missing = co_await java_room_exact(game, instance, *resolved, cancel);
    if (!missing || !java_missing) {
        if (cancel.is_cancelled()) co_return std::unexpected(CmdError::cancelled("launch cancelled"));
        co_return unknown("room check skipped: the missing files are unknown",
                          !missing ? missing.error() : java_missing.error());
    }
    const auto shared = room_add(room_add(*missing, *java_missing), allowance);
    const auto shortfall = judge_room(free, shared, pack_bytes, strict);
    ZR_INFO(room_target, "room on the disk checked", {"shared", shared}, {"game", pack_bytes},
            {"shared_free", free.shared ? std::to_string(*free.shared) : std::string("unknown")},
            {"game_free", free.game ? std::to_string(*free.game) : std::string("unknown")},
            {"short", shortfall.has_value()}, {"background", strict});
    if (!shortfall) co_return std::expected<void, CmdError>{};
    co_return std::unexpected(room_short_error(shortfall->required, shortfall->needed, shortfall->free));
}

CmdError full_disk_error(CmdError failure, const fs::path& data_dir, const std::optional<fs::path>& game_folder) {
    if (failure.code == "IPTAL" || failure.code == "DISK-DOLU") return failure;
    RoomFree free{space::available_space(data_dir),
                  game_folder ? space::available_space(*game_folder) : std::nullopt};
    return full_disk_error_with(std::move(failure), free);
}

CmdError full_disk_error_with(CmdError failure, RoomFree free) {
    if (failure.code == "IPTAL" || failure.code == "DISK-DOLU") return failure;
    static const std::set<std::string> measured = {"BULUNAMADI", "SUREC", "PAKET", "DISK", "OYUN", "JAVA"};
    bool full = zr_net::error::is_disk_full(failure.details);
    if (!full && measured.contains(failure.code))
        full = (free.shared && *free.shared < full_disk_floor) || (free.game && *free.game < full_disk_floor);
    if (!full) return failure;
    ZR_WARN(room_target, "launch failed on a full disk", {"code", failure.code});
    return CmdError::disk_full(std::move(failure.details));
}

ProgressView progress_view_from_report(const zr_mc::install::InstallProgress& report,
                                       zr_mc::install::ProgressPlan& plan) {
    using S = zr_mc::install::InstallStage;
    const auto& f = report.figures;
    std::string stage;
    switch (report.stage) {
        case S::Loader: stage = "loader"; break;
        case S::Metadata: stage = "metadata"; break;
        case S::Java: stage = "java"; break;
        case S::Libraries: stage = "libraries"; break;
        case S::Assets: stage = "assets"; break;
        case S::Client: stage = "client"; break;
        case S::Natives:
        case S::Done: stage = "natives"; break;
    }
    // Each of these stages opens with a report before anything is fetched.
    if ((report.stage == S::Libraries || report.stage == S::Assets || report.stage == S::Client) &&
        f.bytes_received == 0)
        stage = "checking";
    const double percent = plan.report(report.stage, zr_mc::install::stage_fraction(f));
    const bool loader = report.stage == S::Loader;
    std::optional<std::uint64_t> eta;
    if (f.bytes_per_sec != 0 && f.bytes_done < f.bytes_total) eta = (f.bytes_total - f.bytes_done) / f.bytes_per_sec;
    return ProgressView{std::move(stage), percent, loader ? 0 : f.files_done, loader ? 0 : f.files_total,
                        f.bytes_per_sec, eta};
}

}  // namespace zorvanta_launcher_lib::commands::launch
