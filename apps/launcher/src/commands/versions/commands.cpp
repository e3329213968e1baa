// The version tab of an instance: the versions it can move to, what a switch would move, and
// the switch itself.
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "commands/content/recommended.hpp"
#include "commands/instances/guard.hpp"
#include "commands/instances/versions.hpp"
#include "commands/launch/run.hpp"
#include "commands/versions/pack_manifest.hpp"
#include "commands/versions/switch.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.versions.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/loaders.hpp"
#include "zr_mc/loaders/listing.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/text.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::versions {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace vs = zr_mc::instance::version_switch;
using error::CmdError;
using zr_mc::loaders::LoaderKind;
using modrinth::JobProgressView;

namespace {

constexpr const char* versions_log_target = "zorvanta_launcher_lib::commands::versions";

// A refusal of the switch keeps its own text in the details; other failures are those of the
// game files.
CmdError switch_error(const zr_mc::Error& failure) {
    if (failure.kind == zr_mc::ErrorKind::InvalidData)
        return CmdError::make("ICERIK",
                              error::pick("Something went wrong with this content. Try again.",
                                          "İçerik işlenirken bir sorun oluştu. Tekrar dene."),
                              failure.text);
    return CmdError::from_mc_error(failure);
}

bool game_of_instance_running(state::AppState& state, const std::string& id) {
    std::lock_guard lock(state.running_games_mutex);
    return std::ranges::any_of(state.running_games, [&](const state::RunningGame& game) { return game.instance_id == id; });
}

struct Loaded {
    zr_mc::instance::Instance instance;
    fs::path game_dir;
};

// The instance and its game folder, with a switch an earlier run left half done carried to its
// end first (a failure there is logged and the folders are taken as they are).
asio::awaitable<std::expected<Loaded, CmdError>> load_settled(std::shared_ptr<state::AppState> state, std::string id) {
    const auto instances = state->data_dir() / "instances";
    auto game_dir = zr_mc::gamefiles::instance_game_dir(instances, id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    auto loading = zr_mc::instance::store::load_instance(instances, id);
    auto instance = co_await std::move(loading);
    if (!instance) co_return std::unexpected(CmdError::from_mc_error(instance.error()));
    auto finishing = finish_interrupted_switch(state, *instance);
    if (auto finished = co_await std::move(finishing); finished) {
        auto again = zr_mc::instance::store::load_instance(instances, id);
        instance = co_await std::move(again);
        if (!instance) co_return std::unexpected(CmdError::from_mc_error(instance.error()));
    }
    co_return Loaded{std::move(*instance), std::move(*game_dir)};
}

// The loader version the instance takes to `to`: the one its set there was played with, else
// the current one where a loader build serves every game version (Fabric, Quilt); Forge and
// NeoForge builds belong to one game version, so the launch picks one.
std::optional<std::string> arriving_loader_version(const zr_mc::instance::Instance& instance,
                                                   const std::optional<vs::SetInfo>& target) {
    const auto kind = instance.loader.kind;
    if (kind == LoaderKind::Vanilla) return std::nullopt;
    if (target && target->loader == vs::set_loader_word(kind) && !target->loader_version.empty())
        return target->loader_version;
    if (kind == LoaderKind::Fabric || kind == LoaderKind::Quilt) return instance.loader.version;
    return std::nullopt;
}

// The newest trashed set of `minecraft` that cleanup took from this instance.
std::optional<SwitchTrashedSetView> trashed_set_of(const fs::path& trash, const std::string& instance_id,
                                                   std::string_view minecraft) {
    namespace trashes = zr_mc::gamefiles::trash;
    std::optional<trashes::TrashEntry> newest;
    std::error_code error;
    for (fs::directory_iterator it(trash, error), end; !error && it != end; it.increment(error)) {
        auto entry = trashes::read_trash_entry(it->path());
        if (!entry || entry->kind != trashes::TrashKind::VersionSet || entry->instance_id != instance_id ||
            entry->name != minecraft)
            continue;
        if (!newest || entry->deleted_at_ms > newest->deleted_at_ms) newest = std::move(entry);
    }
    if (!newest) return std::nullopt;
    return SwitchTrashedSetView{newest->id};
}

std::string loader_word(LoaderKind kind) {
    return std::string(zr_mc::loaders::loader_kind_words[static_cast<std::size_t>(kind)]);
}

}  // namespace

asio::awaitable<std::expected<VersionOptionsView, CmdError>> instance_versions(dispatch::CommandContext,
                                                                              std::string instance_id,
                                                                              bool include_snapshots) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto loading = load_settled(state, instance_id);
    auto loaded = co_await std::move(loading);
    if (!loaded) co_return std::unexpected(std::move(loaded.error()));
    const auto& instance = loaded->instance;
    auto scanning = zr_rt::spawn_blocking([dir = loaded->game_dir] { return vs::scan_parked_sets(dir); });
    auto kept = co_await std::move(scanning);
    if (!kept) co_return std::unexpected(CmdError::from_mc_error(kept.error()));
    std::set<std::string> kept_versions;
    for (const auto& set : *kept) kept_versions.insert(std::string(zr_mc::text::trim(set.minecraft)));

    VersionOptionsView view;
    view.current = instance.mc_version;
    view.managed = instance.managed_pack.has_value();
    view.loader = instance.loader.kind;
    view.game_running = game_of_instance_running(*state, instance_id);
    const auto recommended = content::recommended_minecraft_version(state);
    const auto current = std::string(zr_mc::text::trim(instance.mc_version));
    std::set<std::string> listed;
    auto add = [&](const std::string& minecraft) {
        if (minecraft.empty() || !listed.insert(minecraft).second) return;
        view.options.push_back({minecraft, minecraft == current, kept_versions.contains(minecraft), minecraft == recommended});
    };
    auto fetching = instances::version_manifest_or_kept(state);
    auto manifest = co_await std::move(fetching);
    view.partial = !manifest.has_value();
    if (manifest) {
        using zr_mc::version::manifest::VersionType;
        for (const auto& entry : manifest->versions) {
            const bool offered = !view.managed && (entry.type == VersionType::Release ||
                                                   (include_snapshots && entry.type == VersionType::Snapshot));
            if (offered || entry.id == recommended || entry.id == current || kept_versions.contains(entry.id)) add(entry.id);
        }
    }
    // Versions the manifest does not name (or a list that could not load) still show, the
    // higher version numbers first.
    std::vector<std::string> others{current};
    others.insert(others.end(), kept_versions.begin(), kept_versions.end());
    if (view.managed) others.push_back(recommended);
    std::ranges::stable_sort(others, [](const std::string& left, const std::string& right) {
        return zr_mc::loaders::listing::compare_loader_versions(left, right) > 0;
    });
    for (const auto& minecraft : others) add(minecraft);
    co_return view;
}

asio::awaitable<std::expected<SwitchPreviewView, CmdError>> instance_switch_preview(dispatch::CommandContext,
                                                                                   std::string instance_id,
                                                                                   std::string minecraft) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto loading = load_settled(state, instance_id);
    auto loaded = co_await std::move(loading);
    if (!loaded) co_return std::unexpected(std::move(loaded.error()));
    const auto& instance = loaded->instance;
    if (auto refused = vs::switch_refusal(instance.mc_version, minecraft))
        co_return std::unexpected(switch_error(zr_mc::Error::invalid_data(*refused)));
    const auto to = std::string(zr_mc::text::trim(minecraft));
    const auto data_dir = state->data_dir();
    auto counting = zr_rt::spawn_blocking([&] { return vs::count_switch(loaded->game_dir, to); });
    auto counts = co_await std::move(counting);
    if (!counts) co_return std::unexpected(CmdError::from_mc_error(counts.error()));

    SwitchPreviewView view;
    view.from = std::string(zr_mc::text::trim(instance.mc_version));
    view.to = to;
    view.first_visit = counts->first_visit;
    view.parked_mods = counts->parked_mods;
    view.parked_bytes = counts->parked_bytes;
    view.has_config = counts->has_config;
    view.restored_mods = counts->restored_mods;
    if (counts->restored_last_played_at)
        view.restored_last_played_at = zr_mc::instance::format_timestamp(*counts->restored_last_played_at);
    view.own_mods = counts->own_mods;
    view.loader = instance.loader.kind;
    view.loader_version = arriving_loader_version(instance, counts->target);
    auto jar = zr_mc::paths::version_jar_path(data_dir, to);
    std::error_code error;
    view.game_download = !jar || !fs::exists(*jar, error);
    if (!counts->target)
        view.trashed_set = co_await zr_rt::spawn_blocking([&] { return trashed_set_of(data_dir / "trash", instance.id, to); });
    auto arriving_reading =
        zr_rt::spawn_blocking([&] { return vs::arriving_pack_state(loaded->game_dir, to, counts->first_visit); });
    auto arriving = co_await std::move(arriving_reading);
    if (!arriving) co_return std::unexpected(CmdError::from_mc_error(arriving.error()));
    auto counting_pack = switch_pack_counts_for(state, instance, to, std::move(*arriving), counts->first_visit);
    const auto pack = co_await std::move(counting_pack);
    view.download_files = static_cast<std::uint32_t>(pack.download.files);
    view.download_bytes = pack.download.bytes;
    view.carried_choices = pack.carried_choices;
    view.new_items = pack.new_items;
    co_return view;
}

asio::awaitable<std::expected<SwitchResultView, CmdError>> instance_switch_version(
    dispatch::CommandContext, std::string instance_id, std::string minecraft, std::string job_id,
    dispatch::Channel<JobProgressView> on_progress) {
    auto state = launch::launcher_state();
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    if (auto closed = instances::ensure_game_closed_for_mods(*state, instance_id); !closed)
        co_return std::unexpected(std::move(closed.error()));
    auto job = state->content_jobs->begin(job_id);
    auto instance_locking = state->content_jobs->instance_lock(instance_id)->lock();
    auto instance_guard = co_await std::move(instance_locking);
    // A game may have started while the switch waited for the instance.
    if (auto closed = instances::ensure_game_closed_for_mods(*state, instance_id); !closed)
        co_return std::unexpected(std::move(closed.error()));
    if (job.token().is_cancelled()) co_return std::unexpected(CmdError::cancelled("the version switch was stopped"));
    auto loading = load_settled(state, instance_id);
    auto loaded = co_await std::move(loading);
    if (!loaded) co_return std::unexpected(std::move(loaded.error()));

    auto switch_locking = switch_lock()->lock();
    auto switch_guard = co_await std::move(switch_locking);
    const auto& instance = loaded->instance;
    const auto game_dir = loaded->game_dir;
    auto looking = zr_rt::spawn_blocking([&] { return vs::parked_set_for_version(game_dir, zr_mc::text::trim(minecraft)); });
    auto target = co_await std::move(looking);
    if (!target) co_return std::unexpected(CmdError::from_mc_error(target.error()));

    vs::SwitchStart start;
    start.from = instance.mc_version;
    start.to = minecraft;
    start.now = zr_mc::instance::now();
    const auto pack_id = instance.managed_pack ? instance.managed_pack->pack_id : std::string();
    start.leaving = {.loader = vs::set_loader_word(instance.loader.kind),
                     .loader_version = instance.loader.version.value_or(""),
                     .pack_id = pack_id,
                     .last_played_at = instance.last_played_at};
    const auto loader_version = arriving_loader_version(instance, *target);
    start.arriving = {.loader = vs::set_loader_word(instance.loader.kind),
                      .loader_version = loader_version.value_or(""),
                      .pack_id = pack_id};
    // The pack stays; which of its versions fits the new game version is settled when it next
    // follows its pack.
    nlohmann::ordered_json context = nlohmann::ordered_json::object();
    context["loader"] = loader_word(instance.loader.kind);
    context["loaderVersion"] = loader_version ? nlohmann::ordered_json(*loader_version) : nlohmann::ordered_json();
    context["packId"] = instance.managed_pack ? nlohmann::ordered_json(pack_id) : nlohmann::ordered_json();
    context["packVersion"] = nullptr;
    start.context = context.dump();

    auto beginning = zr_rt::spawn_blocking([&] { return vs::begin_switch(game_dir, start); });
    auto journal = co_await std::move(beginning);
    if (!journal) co_return std::unexpected(switch_error(journal.error()));
    ZR_INFO(versions_log_target, "switching the version of an instance", {"instance", instance_id},
            {"from", journal->from}, {"to", journal->to});
    auto counting_pack =
        switch_pack_counts_for(state, instance, journal->to, journal->active_state, journal->first_visit);
    const auto pack = co_await std::move(counting_pack);
    on_progress.send(JobProgressView{"finishing", std::nullopt, 0, 0, 0});
    SwitchResultView result{journal->from,
                            journal->to,
                            journal->first_visit,
                            pack.selected_items,
                            static_cast<std::uint32_t>(pack.download.files),
                            pack.download.bytes};
    auto completing = complete_switch(state, instance_id, game_dir, std::move(*journal));
    auto completed = co_await std::move(completing);
    if (!completed) {
        ZR_WARN(versions_log_target, "could not switch the version of an instance", {"instance", instance_id},
                {"error", zr_mc::to_string(completed.error())});
        co_return std::unexpected(CmdError::from_mc_error(completed.error()));
    }
    ZR_INFO(versions_log_target, "switched the version of an instance", {"instance", instance_id}, {"from", result.from},
            {"to", result.to});
    co_return result;
}

}  // namespace zorvanta_launcher_lib::commands::versions
