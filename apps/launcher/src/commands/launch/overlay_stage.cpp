#include "commands/launch/overlay_stage.hpp"

#include "overlay/mod_install.hpp"
#include "overlay/settings.hpp"
#include "overlay/switches.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/addons/install.hpp"
#include "zr_mc/modrinth.hpp"
#include "zr_mc/modrinth/client.hpp"
#include "zr_net/cancel.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {

constexpr const char* overlay_target = "zorvanta_launcher_lib::commands::launch";
constexpr auto jar_time_limit = std::chrono::seconds(20);

enum class FabricApiOutcome { Installed, Failed, Stalled, TookTooLong };

// Runs the install with a child of the launch's token, watching its progress every tick.
asio::awaitable<FabricApiOutcome> install_fabric_api(const FabricApiInstall& install, const CancelToken& launch,
                                                     FabricApiLimits limits) {
    if (!install) {
        ZR_INFO(overlay_target, "Fabric API not installed; the game starts without the overlay",
                {"error", std::string("Fabric API cannot be installed by this launcher yet")});
        co_return FabricApiOutcome::Failed;
    }
    auto progress = std::make_shared<std::atomic<std::uint64_t>>(0);
    const auto child = launch.child();
    // On a verdict the install is told to stop and given a little time to wind down; what it
    // answers then no longer counts.
    auto verdict = std::make_shared<std::optional<FabricApiWatch::Verdict>>();
    auto watching = [](std::shared_ptr<std::atomic<std::uint64_t>> counter, FabricApiLimits limits, CancelToken install,
                       std::shared_ptr<std::optional<FabricApiWatch::Verdict>> verdict) -> asio::awaitable<std::monostate> {
        FabricApiWatch watch(FabricApiWatch::Clock::now(), counter->load(), limits);
        for (;;) {
            co_await zr_rt::sleep_for(limits.tick);
            const auto now = watch.at(FabricApiWatch::Clock::now(), counter->load());
            if (now == FabricApiWatch::Verdict::Waiting) continue;
            *verdict = now;
            install.cancel();
            co_await zr_rt::sleep_for(limits.wind_down);
            co_return std::monostate{};
        }
    };
    auto installing = install(progress, child);
    auto waiting = watching(progress, limits, child, verdict);
    auto ended = co_await zr_rt::select(std::move(installing), std::move(waiting));
    if (auto* answer = std::get_if<0>(&ended); answer && !*verdict) {
        if (!*answer) {
            ZR_INFO(overlay_target, "Fabric API not installed; the game starts without the overlay",
                    {"error", answer->error()});
            co_return FabricApiOutcome::Failed;
        }
        std::string names;
        for (const auto& name : **answer) names += (names.empty() ? "" : ", ") + name;
        ZR_INFO(overlay_target, "Fabric API installed for the in-game overlay", {"installed", names});
        co_return FabricApiOutcome::Installed;
    }
    child.cancel();
    if (*verdict == FabricApiWatch::Verdict::Stalled) {
        ZR_INFO(overlay_target, "Fabric API stalled; the game starts without the overlay");
        co_return FabricApiOutcome::Stalled;
    }
    ZR_INFO(overlay_target, "Fabric API took too long; the game starts without the overlay");
    co_return FabricApiOutcome::TookTooLong;
}

// Ends the Modrinth token once the launch's token fires, then leaves the install to wind down
// with its own cancellation. It looks at the token on a timer, so that ending this wait leaves
// nothing behind.
asio::awaitable<std::monostate> pass_cancellation(CancelToken launch, zr_net::download::CancelToken modrinth) {
    while (!launch.is_cancelled()) co_await zr_rt::sleep_for(std::chrono::milliseconds(100));
    modrinth.cancel();
    co_await zr_rt::sleep_for(std::chrono::hours(24));
    co_return std::monostate{};
}

asio::awaitable<std::expected<std::vector<std::string>, std::string>> install_fabric_api_from_modrinth(
    zr_mc::paths::GamePaths game, zr_mc::instance::Instance instance, fs::path game_folder,
    std::shared_ptr<std::atomic<std::uint64_t>> counter, zr_net::download::CancelToken cancel) {
    const zr_mc::modrinth::ModrinthClient client(game.servers.modrinth_api, game.client);
    zr_mc::modrinth::ModrinthResolveTarget target{
        zr_mc::modrinth::accepted_loaders(zr_mc::loaders::LoaderKind::Fabric, instance.mc_version),
        {instance.mc_version}};
    auto looking = zr_mc::modrinth::latest_compatible_version(client, fabric_api_project, target);
    auto latest = co_await std::move(looking);
    if (!latest) co_return std::unexpected(zr_mc::to_string(latest.error()));
    if (!*latest) co_return std::unexpected(zr_mc::to_string(zr_mc::Error::not_found("Fabric API for this version")));
    auto progress = std::make_shared<std::function<void(const zr_mc::addons::install::InstallEvent&)>>(
        [counter](const zr_mc::addons::install::InstallEvent& event) {
            if (const auto* figures = std::get_if<zr_mc::addons::install::Downloading>(&event))
                counter->store(figures->progress.bytes_done + figures->progress.files_done);
        });
    std::vector<zr_mc::modrinth::ModrinthVersion> versions{std::move(**latest)};
    auto installing = zr_mc::addons::install::install_modrinth_versions(std::move(versions), cancel, std::move(target),
                                                                        game_folder, client, progress);
    auto report = co_await std::move(installing);
    if (!report) co_return std::unexpected(zr_mc::to_string(report.error()));
    std::vector<std::string> names;
    for (const auto& item : report->installed) names.push_back(item.file_name);
    for (const auto& item : report->already_installed) names.push_back(item.file_name);
    co_return names;
}

}  // namespace

FabricApiInstall fabric_api_install_for(zr_mc::paths::GamePaths game, zr_mc::instance::Instance instance,
                                        fs::path game_folder) {
    return [game = std::move(game), instance = std::move(instance), game_folder = std::move(game_folder)](
               std::shared_ptr<std::atomic<std::uint64_t>> counter,
               CancelToken launch) -> asio::awaitable<std::expected<std::vector<std::string>, std::string>> {
        // The copies below live in the coroutines' frames, not in this function object.
        zr_net::download::CancelToken modrinth;
        auto installing = install_fabric_api_from_modrinth(game, instance, game_folder, std::move(counter), modrinth);
        auto passing = pass_cancellation(std::move(launch), modrinth);
        return [](auto installing, auto passing) -> asio::awaitable<std::expected<std::vector<std::string>, std::string>> {
            auto ended = co_await zr_rt::select(std::move(installing), std::move(passing));
            if (ended.index() != 0) co_return std::unexpected(zr_mc::to_string(zr_mc::Error::cancelled()));
            co_return std::move(std::get<0>(ended));
        }(std::move(installing), std::move(passing));
    };
}

FabricApiWatch::Verdict FabricApiWatch::at(Clock::time_point now, std::uint64_t count) {
    if (count != count_) {
        count_ = count;
        last_progress_ = now;
    }
    if (now - start_ >= limits_.total) return Verdict::TookTooLong;
    if (now - last_progress_ >= limits_.stall) return Verdict::Stalled;
    return Verdict::Waiting;
}

asio::awaitable<OverlayFlags> overlay_stage(const zr_mc::instance::Instance& instance, OverlayStageInputs inputs) {
    const bool wanted = overlay::overlay_mod_wanted(overlay::overlay_hub().config());
    const auto mods = inputs.game_folder / "mods";
    if (inputs.beside) {
        const bool present = overlay::overlay_jar_present(wanted, inputs.game_folder);
        co_return OverlayFlags{present, present};
    }
    const bool fabric = instance.loader.kind == zr_mc::loaders::LoaderKind::Fabric;
    if (wanted && fabric) overlay::remove_partial_fabric_api(mods);
    auto jars = overlay::published_overlay_jars();
    if (auto own = overlay::own_overlay_jar()) jars.push_back(std::move(*own));
    const auto entry = overlay::best_jar_for(jars, instance.mc_version);

    std::optional<fs::path> fetched;
    if (entry && wanted && fabric && inputs.client && !inputs.cancel.is_cancelled()) {
        auto got = co_await zr_rt::timeout(
            jar_time_limit, overlay::fetch_overlay_jar(*entry, inputs.cache_folder, *inputs.client, inputs.cancel));
        if (!got)
            ZR_INFO(overlay_target, "the overlay's jar took too long", {"minecraft", instance.mc_version});
        else if (!*got)
            ZR_INFO(overlay_target, "the overlay's jar could not be fetched now", {"error", got->error()},
                    {"minecraft", instance.mc_version});
        else
            fetched = std::move(**got);
    }

    const auto& game_folder = inputs.game_folder;
    const auto loader = instance.loader.kind;
    auto answer = co_await zr_rt::spawn_blocking(
        [&] { return overlay::install_overlay_mod(game_folder, loader, entry, fetched, wanted, true); });
    if (answer.fabric_api_needed) {
        overlay::remove_partial_fabric_api(mods);
        co_await install_fabric_api(inputs.install_fabric_api, inputs.cancel, inputs.fabric_api_limits);
        overlay::remove_partial_fabric_api(mods);
        answer = co_await zr_rt::spawn_blocking(
            [&] { return overlay::install_overlay_mod(game_folder, loader, entry, fetched, wanted, false); });
    }
    co_return OverlayFlags{answer.finished, answer.finished && answer.in_place};
}

}  // namespace zorvanta_launcher_lib::commands::launch
