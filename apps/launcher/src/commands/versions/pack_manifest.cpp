#include "commands/versions/pack_manifest.hpp"

#include <mutex>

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
    std::shared_ptr<state::AppState>, zr_mc::instance::Instance instance, std::string minecraft) {
    if (!instance.managed_pack) co_return std::nullopt;
    PackManifestSource source;
    {
        std::lock_guard lock(source_mutex());
        source = manifest_source();
    }
    // FIXME: ask the content client for the pack family's member of `minecraft` once it serves
    // pack manifests; until then only a source set here answers.
    if (!source) co_return std::nullopt;
    auto manifest = source(instance, minecraft);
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
