// The account list commands: each reads its typed arguments, calls one operation of the
// account manager and maps its error.
#include "commands/accounts/views.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.accounts.hpp"
#include "state/app_state.hpp"
#include "zr_auth/avatar.hpp"
#include "zr_auth/error.hpp"
#include "zr_auth/manager.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::commands::accounts {

namespace asio = boost::asio;
using error::CmdError;
using zr_auth::model::Uuid;

namespace {

// Page commands take at most this many names or ids at once.
constexpr std::size_t batch_limit = 50;

CmdError mapped(zr_auth::AuthError error) { return CmdError::from_auth_error(std::move(error)); }

std::expected<std::shared_ptr<state::AppState>, CmdError> state_or_error() { return current_state(); }

AccountRemoval removal_now(const state::AppState& state) {
    AccountRemoval removal;
    if (auto active = state.auth()->store().active_account_id()) removal.active_id = active->to_string();
    return removal;
}

// The view of the account as it is saved now, or of `fallback` when it has gone since.
AccountView view_now(const state::AppState& state, const zr_auth::model::Account& fallback) {
    auto now = state.auth()->store().find_account(fallback.id);
    return account_view(state, now ? *now : fallback);
}

}  // namespace

std::vector<AccountView> accounts_list(const dispatch::CommandContext&) {
    auto state = state_or_error();
    if (!state) return {};
    auto& store = (*state)->auth()->store();
    const auto active = store.active_account_id();
    std::vector<AccountView> views;
    for (const auto& account : store.list_accounts()) views.push_back(account_view(**state, account, active));
    return views;
}

std::expected<void, CmdError> account_set_active(const dispatch::CommandContext&, std::string id) {
    auto state = state_or_error();
    if (!state) return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    if (auto set = (*state)->auth()->store().set_active_account(*parsed); !set) return std::unexpected(mapped(std::move(set.error())));
    return {};
}

std::expected<AccountView, CmdError> account_set_pinned(const dispatch::CommandContext&, std::string id, bool pinned) {
    auto state = state_or_error();
    if (!state) return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    auto account = (*state)->auth()->store().set_pinned(*parsed, pinned);
    if (!account) return std::unexpected(mapped(std::move(account.error())));
    return account_view(**state, *account);
}

std::expected<void, CmdError> accounts_reorder_pinned(const dispatch::CommandContext&, std::vector<std::string> ids) {
    auto state = state_or_error();
    if (!state) return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_ids(ids, ids.size());
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    if (auto done = (*state)->auth()->store().reorder_pinned(*parsed); !done) return std::unexpected(mapped(std::move(done.error())));
    return {};
}

std::expected<AccountView, CmdError> account_set_avatar(const dispatch::CommandContext&, std::string id,
                                                        std::optional<std::string> avatar) {
    auto state = state_or_error();
    if (!state) return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    auto account = (*state)->auth()->store().set_avatar(*parsed, std::move(avatar));
    if (!account) return std::unexpected(mapped(std::move(account.error())));
    return account_view(**state, *account);
}

asio::awaitable<std::expected<AccountView, CmdError>> account_add_offline(dispatch::CommandContext, std::string name) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto adding = (*state)->auth()->add_offline_account(std::move(name));
    auto account = co_await std::move(adding);
    if (!account) co_return std::unexpected(mapped(std::move(account.error())));
    co_return account_view(**state, *account);
}

asio::awaitable<std::expected<std::vector<AccountView>, CmdError>> accounts_add_offline_many(dispatch::CommandContext,
                                                                                            std::vector<std::string> names) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    if (names.size() > batch_limit) names.resize(batch_limit);
    auto adding = (*state)->auth()->add_offline_accounts(std::move(names));
    auto added = co_await std::move(adding);
    if (!added) co_return std::unexpected(mapped(std::move(added.error())));
    const auto active = (*state)->auth()->store().active_account_id();
    std::vector<AccountView> views;
    for (const auto& account : *added) views.push_back(account_view(**state, account, active));
    co_return views;
}

asio::awaitable<std::expected<AccountRemoval, CmdError>> accounts_remove_added(dispatch::CommandContext,
                                                                             std::vector<std::string> ids) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_ids(ids, batch_limit);
    if (!parsed) co_return std::unexpected(std::move(parsed.error()));
    auto removing = (*state)->auth()->remove_accounts(std::move(*parsed));
    auto removed = co_await std::move(removing);
    if (!removed) co_return std::unexpected(mapped(std::move(removed.error())));
    co_return removal_now(**state);
}

asio::awaitable<std::expected<AccountView, CmdError>> account_rename(dispatch::CommandContext, std::string id, std::string name) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) co_return std::unexpected(std::move(parsed.error()));
    auto renaming = (*state)->auth()->rename_offline_account(*parsed, std::move(name));
    auto renamed = co_await std::move(renaming);
    if (!renamed) co_return std::unexpected(mapped(std::move(renamed.error())));
    co_return account_view(**state, *renamed);
}

asio::awaitable<std::expected<AccountRemoval, CmdError>> account_remove(dispatch::CommandContext, std::string id) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) co_return std::unexpected(std::move(parsed.error()));
    auto removing = (*state)->auth()->remove_account(*parsed);
    auto removed = co_await std::move(removing);
    if (!removed) co_return std::unexpected(mapped(std::move(removed.error())));
    co_return removal_now(**state);
}

asio::awaitable<std::expected<AccountView, CmdError>> account_undo_remove(dispatch::CommandContext, std::string id) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) co_return std::unexpected(std::move(parsed.error()));
    auto restoring = (*state)->auth()->restore_removed(*parsed);
    auto restored = co_await std::move(restoring);
    if (!restored) co_return std::unexpected(mapped(std::move(restored.error())));
    co_return view_now(**state, restored->first);
}

std::expected<void, CmdError> account_forget_removed(const dispatch::CommandContext&, std::string id) {
    auto state = state_or_error();
    if (!state) return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    (*state)->auth()->forget_removed(*parsed);
    return {};
}

asio::awaitable<std::expected<zr_auth::model::SessionCheck, CmdError>> account_check_session(dispatch::CommandContext,
                                                                                           std::string id) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    auto parsed = parse_account_id(id);
    if (!parsed) co_return std::unexpected(std::move(parsed.error()));
    auto never_cancelled = std::make_shared<zr_rt::CancelSignal>();
    auto checking = (*state)->auth()->check_session(*parsed, never_cancelled);
    auto checked = co_await std::move(checking);
    if (!checked) co_return std::unexpected(mapped(std::move(checked.error())));
    if (*checked == zr_auth::model::SessionCheck::Valid) {
        auto rereading = (*state)->auth()->reread_profile(*parsed, never_cancelled);
        co_await std::move(rereading);
    }
    co_return *checked;
}

// An older launcher's session is only ever found on Windows.
asio::awaitable<std::expected<LegacyAccountImport, CmdError>> account_import_legacy(dispatch::CommandContext) {
    co_return LegacyAccountImport{LegacyAccountImport::Unsupported{}};
}

}  // namespace zorvanta_launcher_lib::commands::accounts

namespace zorvanta_launcher_lib::commands::accounts {

namespace {
constexpr std::string_view TARGET = "zorvanta_launcher_lib::commands::accounts";
}

// The heads missing from cache/heads, made one account at a time: a Microsoft account's from
// the skin it wears, a username account's from the default skin in a client jar on this
// computer. Each account has 20 s; nothing fails the command.
asio::awaitable<std::expected<std::uint32_t, CmdError>> accounts_ensure_heads(dispatch::CommandContext) {
    auto state = state_or_error();
    if (!state) co_return std::unexpected(std::move(state.error()));
    const auto heads = (*state)->data_dir() / "cache" / "heads";
    std::vector<Uuid> missing;
    for (const auto& account : (*state)->auth()->store().list_accounts()) {
        auto source = zr_auth::avatar::account_skin_source(account);
        if (source && !zr_auth::avatar::read_cached_head(heads, *source)) missing.push_back(account.id);
    }
    if (missing.empty()) co_return 0u;

    const auto jars = zr_auth::avatar::recent_client_jars((*state)->data_dir() / "versions");
    std::uint32_t made = 0;
    for (const auto& id : missing) {
        auto making = (*state)->auth()->make_head(id, heads, jars);
        auto timed = co_await zr_rt::timeout(std::chrono::seconds(20), std::move(making));
        if (!timed) {
            ZR_DEBUG(TARGET, "head download timed out", {"account", id.to_string()});
            continue;
        }
        if (!*timed) {
            ZR_DEBUG(TARGET, "head not made", {"account", id.to_string()},
                     {"code", zr_auth::support_code(timed->error())});
            continue;
        }
        if (timed->value()) ++made;
    }
    co_return made;
}

}  // namespace zorvanta_launcher_lib::commands::accounts
