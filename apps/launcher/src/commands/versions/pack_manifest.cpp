#include "commands/versions/pack_manifest.hpp"

#include <mutex>

#include "commands/modcenter/pack_manifest.hpp"
#include "zr_content/model/pack_check.hpp"
#include "zr_content/sync/state.hpp"
#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::commands::versions {

namespace {

constexpr const char* pack_log_target = "zorvanta_launcher_lib::commands::versions";

std::mutex& source_mutex() {
    static std::mutex mutex;
    return mutex;
}

PackManifestSource& manifest_source() {
    static PackManifestSource source;
    return source;
}

}  // namespace

void set_pack_manifest_source(PackManifestSource source) {
    std::lock_guard lock(source_mutex());
    manifest_source() = std::move(source);
}

boost::asio::awaitable<std::optional<zr_content::model::manifest::PackManifest>> pack_manifest_for(
    std::shared_ptr<state::AppState> state, zr_mc::instance::Instance instance, std::string minecraft) {
    if (!instance.managed_pack) co_return std::nullopt;
    PackManifestSource source;
    {
        std::lock_guard lock(source_mutex());
        source = manifest_source();
    }
    std::optional<zr_content::model::manifest::PackManifest> manifest;
    if (source) {
        manifest = source(instance, minecraft);
    } else if (state) {
        // The pack family's member for the version being switched to, from the content client.
        auto target = instance;
        target.mc_version = minecraft;
        auto looking = modcenter::load_pack_manifest(state, std::move(target), std::nullopt);
        auto lookup = co_await std::move(looking);
        if (auto* found = std::get_if<modcenter::PackLookup::Found>(&lookup.outcome)) manifest = std::move(found->manifest);
    }
    if (!manifest) co_return std::nullopt;
    if (auto checked = zr_content::model::pack_check::check_pack_manifest(*manifest); !checked) {
        ZR_WARN(pack_log_target, "leaving out a pack manifest that fails its checks", {"instance", instance.id},
                {"error", zr_content::to_string(checked.error())});
        co_return std::nullopt;
    }
    co_return manifest;
}

boost::asio::awaitable<zr_content::sync::SwitchPackCounts> switch_pack_counts_for(
    std::shared_ptr<state::AppState> state, zr_mc::instance::Instance instance, std::string to,
    std::optional<std::string> arriving, bool first_visit) {
    auto fetching = pack_manifest_for(state, instance, to);
    auto manifest = co_await std::move(fetching);
    if (!manifest) co_return zr_content::sync::SwitchPackCounts{};
    std::optional<zr_content::sync::PackState> arriving_state;
    if (arriving) {
        auto parsed = zr_content::sync::parse_pack_state(*arriving);
        if (parsed)
            arriving_state = std::move(*parsed);
        else
            ZR_WARN(pack_log_target, "ignoring a corrupt pack state", {"instance", instance.id}, {"error", parsed.error()});
    }
    co_return zr_content::sync::switch_pack_counts(*manifest, arriving_state, first_visit);
}

}  // namespace zorvanta_launcher_lib::commands::versions
