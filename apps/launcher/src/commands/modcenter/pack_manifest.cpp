#include "commands/modcenter/pack_manifest.hpp"

#include "state/app_state.hpp"
#include "zr_content/client/client.hpp"
#include "zr_content/sync/state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::modcenter {
namespace {

// The `family` of the pack state file; none when it is missing, unreadable or empty.
std::optional<std::string> pack_state_family(const std::filesystem::path& game_folder) {
    auto state = zr_content::sync::read_pack_state_file_blocking(zr_content::sync::pack_state_path(game_folder));
    if (!state || !*state || (*state)->family.empty()) return std::nullopt;
    return (*state)->family;
}

}  // namespace

boost::asio::awaitable<std::optional<zr_content::RootIndex>> fetch_content_index(std::shared_ptr<state::AppState> state) {
    auto content = state ? state->content_client : nullptr;
    if (!content) co_return std::nullopt;
    auto loading = content->load_cache_or_ignore();
    if (auto cache = co_await std::move(loading)) co_return std::move(cache->index);
    auto refreshing = content->refresh();
    auto fresh = co_await std::move(refreshing);
    if (!fresh) co_return std::nullopt;
    co_return std::move(fresh->index);
}

std::optional<std::string> pack_family_key(const zr_content::RootIndex& index, const zr_mc::instance::Instance& instance,
                                           const std::optional<std::filesystem::path>& game_folder) {
    if (!instance.managed_pack) return std::nullopt;
    const auto& pack_id = instance.managed_pack->pack_id;
    if (auto pack = index.pack_by_id(pack_id)) return pack->group_key();
    if (game_folder)
        if (auto family = pack_state_family(*game_folder)) return family;
    return pack_id;
}

boost::asio::awaitable<PackLookup> load_pack_manifest(std::shared_ptr<state::AppState> state,
                                                      zr_mc::instance::Instance instance,
                                                      std::optional<std::filesystem::path> game_folder) {
    if (!instance.managed_pack) co_return PackLookup{PackLookup::NotManaged{}};
    auto fetching = fetch_content_index(state);
    auto index = co_await std::move(fetching);
    if (!index) co_return PackLookup{PackLookup::Unavailable{}};
    std::string family = instance.managed_pack->pack_id;
    try {
        // The pack state file is read only when the index no longer lists the pack.
        auto key = [&] { return *pack_family_key(*index, instance, game_folder); };
        auto keying = zr_rt::spawn_blocking(key);
        family = co_await std::move(keying);
    } catch (const std::exception&) {
        // The pack id stands for its family, as with an unreadable pack state.
    }
    auto pack = index->pack_for_instance(family, instance.managed_pack->pack_id, instance.mc_version);
    if (!pack)
        co_return PackLookup{PackLookup::NotPublished{instance.mc_version, index->suggested_minecraft(family)}};
    auto reading = state->content_client->pack_manifest(*pack);
    auto manifest = co_await std::move(reading);
    if (!manifest) {
        ZR_WARN("zorvanta_launcher_lib::commands::modcenter", "pack manifest unavailable for the mod center",
                {"error", zr_content::to_string(manifest.error())});
        co_return PackLookup{PackLookup::Unavailable{}};
    }
    co_return PackLookup{PackLookup::Found{std::move(*pack), std::move(*manifest)}};
}

}  // namespace zorvanta_launcher_lib::commands::modcenter
