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

}  // namespace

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
        // Fabric API comes from Modrinth, which this launcher does not reach yet.
        ZR_INFO(overlay_target, "Fabric API not installed; the game starts without the overlay",
                {"error", std::string("Fabric API for this version")});
        overlay::remove_partial_fabric_api(mods);
        answer = co_await zr_rt::spawn_blocking(
            [&] { return overlay::install_overlay_mod(game_folder, loader, entry, fetched, wanted, false); });
    }
    co_return OverlayFlags{answer.finished, answer.finished && answer.in_place};
}

}  // namespace zorvanta_launcher_lib::commands::launch
