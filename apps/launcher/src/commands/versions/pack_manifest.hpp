// The manifest of the pack an instance follows, as a version switch counts it: which of the
// pack's items the target version selects and what it would download.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zr_content/model/manifest.hpp"
#include "zr_content/sync/plan.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::versions {

// The checked manifest of the pack that `instance` follows, in the member that fits Minecraft
// `minecraft`; none when the instance follows no pack or no manifest is at hand. Never fails:
// a manifest that cannot be had only leaves the pack's counts at 0.
boost::asio::awaitable<std::optional<zr_content::model::manifest::PackManifest>> pack_manifest_for(
    std::shared_ptr<state::AppState> state, zr_mc::instance::Instance instance, std::string minecraft);

// A source of manifests that stands before the content client; tests put one here. None (the
// default): the content client answers.
using PackManifestSource = std::function<std::optional<zr_content::model::manifest::PackManifest>(
    const zr_mc::instance::Instance& instance, std::string_view minecraft)>;
void set_pack_manifest_source(PackManifestSource source);

// The pack's counts for a switch to `to` of the instance in `game_dir`, whose pack state there is
// the JSON text `arriving` (none: no state); all 0 without a manifest.
boost::asio::awaitable<zr_content::sync::SwitchPackCounts> switch_pack_counts_for(
    std::shared_ptr<state::AppState> state, zr_mc::instance::Instance instance, std::string to,
    std::optional<std::string> arriving, bool first_visit);

}  // namespace zorvanta_launcher_lib::commands::versions
