#include "commands/modhealth/keys.hpp"

#include <algorithm>
#include <limits>

#include "commands/instances/guard.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::modhealth {

namespace asio = boost::asio;
namespace keys = zr_mc::instance::keys;
using error::CmdError;

namespace {

constexpr std::string_view unbound_key = "key.keyboard.unknown";

std::uint32_t saturating_count(std::size_t count) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

CmdError keys_blocked_by_game() {
    return CmdError::make("OYUN-ACIK-TUS",
                          error::pick("You can't change keys while the game is open. Close the game first.",
                                      "Oyun açıkken tuşlar değiştirilemez. Önce oyunu kapat."),
                          "the game of this instance is running");
}

struct KeyTarget {
    zr_mc::instance::Instance instance;
    std::filesystem::path game_dir;
};

asio::awaitable<std::expected<KeyTarget, CmdError>> key_target_of(std::filesystem::path instances, std::string id) {
    auto loading = zr_mc::instance::store::load_instance(instances, id);
    auto record = co_await std::move(loading);
    if (!record) co_return std::unexpected(CmdError::from_mc_error(record.error()));
    auto game_dir = zr_mc::gamefiles::instance_game_dir(instances, id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    co_return KeyTarget{std::move(*record), std::move(*game_dir)};
}

}  // namespace

std::vector<KeyChangeView> key_change_views(const keys::KeyFix& fix) {
    std::vector<KeyChangeView> views;
    views.reserve(fix.clashes.size() + fix.unbound.size());
    for (const auto& clash : fix.clashes) {
        const auto& row = *clash.binding;
        std::optional<std::string> to;
        if (row.key != unbound_key) to = row.key;
        views.push_back(KeyChangeView{row.name, row.mod, row.action, clash.clashes_with, row.default_key, std::move(to)});
    }
    for (const auto* row : fix.unbound)
        views.push_back(KeyChangeView{row->name, row->mod, row->action, std::nullopt, std::string(unbound_key), row->key});
    return views;
}

std::optional<ModHealthIssueView> key_clash_issue(const keys::KeyFix& fix) {
    if (fix.clashes.empty()) return std::nullopt;
    ModHealthIssueView issue;
    issue.key = "KeyClash|";
    for (std::size_t i = 0; i < fix.clashes.size(); ++i) {
        if (i) issue.key.push_back(',');
        issue.key += fix.clashes[i].binding->name;
    }
    issue.key.push_back('|');
    issue.severity = zr_mc::mods::check::Severity::Warning;
    issue.kind = zr_mc::mods::check::IssueKind::KeyClash;
    for (const auto& clash : fix.clashes)
        if (std::ranges::find(issue.mods, clash.binding->mod) == issue.mods.end()) issue.mods.push_back(clash.binding->mod);
    issue.files = {"options.txt"};
    issue.offer = FixOfferView{FixLabel::Fix, std::nullopt, saturating_count(fix.clashes.size())};
    issue.keys = key_change_views(fix);
    return issue;
}

bool keys_in_scope(const zr_mc::instance::Instance& instance, const std::filesystem::path& game_dir) {
    return instance.managed_pack.has_value() || !zr_mc::instance::content_state::load_set_states(game_dir).empty();
}

asio::awaitable<std::expected<InstanceLock::Guard, CmdError>> lock_for_key_change(std::shared_ptr<state::AppState> state,
                                                                                 std::string instance_id) {
    if (!instances::ensure_game_closed_for_mods(*state, instance_id)) co_return std::unexpected(keys_blocked_by_game());
    auto locking = state->content_jobs->instance_lock(instance_id)->lock();
    auto guard = co_await std::move(locking);
    // The game may have started while this waited; dropping the guard releases the lock.
    if (!instances::ensure_game_closed_for_mods(*state, instance_id)) co_return std::unexpected(keys_blocked_by_game());
    co_return std::move(guard);
}

asio::awaitable<std::expected<KeyFixView, CmdError>> fix_keys(std::shared_ptr<state::AppState> state,
                                                             std::string instance_id) {
    auto locking = lock_for_key_change(state, instance_id);
    auto guard = co_await std::move(locking);
    if (!guard) co_return std::unexpected(std::move(guard.error()));
    auto finding = key_target_of(state->data_dir() / "instances", std::move(instance_id));
    auto target = co_await std::move(finding);
    if (!target) co_return std::unexpected(std::move(target.error()));

    auto fixing = zr_rt::spawn_blocking(
        [target = std::move(*target)]() -> std::expected<std::optional<zr_mc::instance::KeyFixDone>, zr_mc::Error> {
            if (!keys_in_scope(target.instance, target.game_dir)) return std::optional<zr_mc::instance::KeyFixDone>();
            return zr_mc::instance::fix_key_clashes_in_blocking(target.game_dir);
        });
    auto fixed = co_await std::move(fixing);
    if (!fixed) co_return std::unexpected(CmdError::from_mc_error(fixed.error()));
    KeyFixView view;
    if (*fixed) {
        view.backup = (*fixed)->backup;
        view.changes = key_change_views((*fixed)->fix);
    }
    co_return view;
}

asio::awaitable<std::expected<bool, CmdError>> undo_keys(std::shared_ptr<state::AppState> state, std::string instance_id,
                                                        std::string backup) {
    auto locking = lock_for_key_change(state, instance_id);
    auto guard = co_await std::move(locking);
    if (!guard) co_return std::unexpected(std::move(guard.error()));
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance_id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    auto undoing = zr_rt::spawn_blocking([game_dir = std::move(*game_dir), backup = std::move(backup)] {
        return zr_mc::instance::undo_key_fix_in_blocking(game_dir, backup);
    });
    auto undone = co_await std::move(undoing);
    if (!undone) co_return std::unexpected(CmdError::from_mc_error(undone.error()));
    co_return *undone;
}

}  // namespace zorvanta_launcher_lib::commands::modhealth
