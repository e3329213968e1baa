#include "commands/launch/overlay_stage.hpp"

#include "overlay/mod_install.hpp"
#include "overlay/settings.hpp"
#include "overlay/switches.hpp"
#include "zr_log/log.hpp"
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
asio::awaitable<FabricApiOutcome> install_fabric_api(const FabricApiInstall& install, const CancelToken& launch) {
    if (!install) {
        ZR_INFO(overlay_target, "Fabric API not installed; the game starts without the overlay",
                {"error", std::string("Fabric API cannot be installed by this launcher yet")});
        co_return FabricApiOutcome::Failed;
    }
    auto progress = std::make_shared<std::atomic<std::uint64_t>>(0);
    const auto child = launch.child();
    auto watching = [](std::shared_ptr<std::atomic<std::uint64_t>> counter) -> asio::awaitable<FabricApiWatch::Verdict> {
        FabricApiWatch watch(FabricApiWatch::Clock::now(), counter->load());
        for (;;) {
            co_await zr_rt::sleep_for(FabricApiWatch::tick);
            const auto verdict = watch.at(FabricApiWatch::Clock::now(), counter->load());
            if (verdict != FabricApiWatch::Verdict::Waiting) co_return verdict;
        }
    };
    auto ended = co_await zr_rt::select(install(progress, child), watching(progress));
    if (auto* answer = std::get_if<0>(&ended)) {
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
    // The install has ended with the race; its token tells whatever it started to stop.
    child.cancel();
    if (std::get<1>(ended) == FabricApiWatch::Verdict::Stalled) {
        ZR_INFO(overlay_target, "Fabric API stalled; the game starts without the overlay");
        co_return FabricApiOutcome::Stalled;
    }
    ZR_INFO(overlay_target, "Fabric API took too long; the game starts without the overlay");
    co_return FabricApiOutcome::TookTooLong;
}

}  // namespace

FabricApiWatch::Verdict FabricApiWatch::at(Clock::time_point now, std::uint64_t count) {
    if (count != count_) {
        count_ = count;
        last_progress_ = now;
    }
    if (now - start_ >= total_limit) return Verdict::TookTooLong;
    if (now - last_progress_ >= stall_limit) return Verdict::Stalled;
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
        co_await install_fabric_api(inputs.install_fabric_api, inputs.cancel);
        overlay::remove_partial_fabric_api(mods);
        answer = co_await zr_rt::spawn_blocking(
            [&] { return overlay::install_overlay_mod(game_folder, loader, entry, fetched, wanted, false); });
    }
    co_return OverlayFlags{answer.finished, answer.finished && answer.in_place};
}

}  // namespace zorvanta_launcher_lib::commands::launch
