// The skin history panel's commands: the skins a Microsoft account wore, kept on this computer,
// with favourites, removal and its undo. The account manager keeps the history and its locks.
#include <boost/asio/awaitable.hpp>

#include "commands/accounts/views.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.skins.hpp"
#include "state/app_state.hpp"
#include "zr_auth/history.hpp"
#include "zr_auth/manager.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::commands::skins {

namespace asio = boost::asio;
using error::CmdError;

namespace {

struct Account {
    std::shared_ptr<state::AppState> state;
    zr_auth::model::Uuid id;
};

std::expected<Account, CmdError> account_of(std::string_view account_id) {
    auto state = accounts::current_state();
    if (!state) return std::unexpected(std::move(state.error()));
    auto id = accounts::parse_account_id(account_id);
    if (!id) return std::unexpected(std::move(id.error()));
    return Account{std::move(*state), *id};
}

// A whole run of filling the history's picture cache is bounded, downloads included.
constexpr std::chrono::seconds prepare_limit{60};

}  // namespace

asio::awaitable<std::expected<SkinHistoryView, CmdError>> skin_history(dispatch::CommandContext, std::string account_id) {
    auto account = account_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto history = account->state->auth()->skin_history(account->id);
    if (!history) co_return std::unexpected(CmdError::from_auth_error(std::move(history.error())));
    const auto store = account->state->auth()->history_store();
    SkinHistoryView view;
    view.current_id = std::move(history->second);
    for (const auto& entry : history->first) {
        SkinHistoryEntryView item;
        item.id = entry.texture_id;
        item.url = account->state->auth()->history_texture_url(entry.texture_id);
        item.variant = entry.variant;
        item.first_seen = zr_auth::model::format_time(entry.first_seen);
        item.last_worn = zr_auth::model::format_time(entry.last_worn);
        item.favorite = entry.favorite;
        if (store)
            if (auto thumb = zr_auth::history::read_cached_thumb(store->folder(), entry.texture_id, entry.variant))
                item.thumb_url = accounts::png_data_url(*thumb);
        view.entries.push_back(std::move(item));
    }
    co_return view;
}

asio::awaitable<std::expected<void, CmdError>> skin_history_remove(dispatch::CommandContext, std::string account_id,
                                                                   std::string entry_id) {
    auto account = account_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    if (auto removed = account->state->auth()->remove_history_entry(account->id, entry_id); !removed)
        co_return std::unexpected(CmdError::from_auth_error(std::move(removed.error())));
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<void, CmdError>> skin_history_restore(dispatch::CommandContext, std::string account_id,
                                                                    std::string entry_id) {
    auto account = account_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    if (auto restored = account->state->auth()->restore_history_entry(account->id, entry_id); !restored)
        co_return std::unexpected(CmdError::from_auth_error(std::move(restored.error())));
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<void, CmdError>> skin_history_set_favorite(dispatch::CommandContext, std::string account_id,
                                                                         std::string entry_id, bool favorite) {
    auto account = account_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    if (auto marked = account->state->auth()->set_history_favorite(account->id, entry_id, favorite); !marked)
        co_return std::unexpected(CmdError::from_auth_error(std::move(marked.error())));
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<AppearanceView, CmdError>> skin_history_wear(dispatch::CommandContext, std::string account_id,
                                                                          std::string entry_id) {
    auto account = account_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    // Nothing cancels a wear: a started renewal, download or change runs to its end or time-out.
    auto wearing = account->state->auth()->wear_history_entry(account->id, std::move(entry_id),
                                                              std::make_shared<zr_rt::CancelSignal>());
    auto worn = co_await std::move(wearing);
    if (!worn) co_return std::unexpected(CmdError::from_auth_error(std::move(worn.error())));
    co_return appearance_view(*worn, false);
}

asio::awaitable<std::expected<std::uint32_t, CmdError>> skin_history_prepare(dispatch::CommandContext, std::string account_id) {
    auto account = account_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto preparing = account->state->auth()->prepare_history_pictures(account->id, prepare_limit);
    auto drawn = co_await std::move(preparing);
    if (!drawn) co_return std::unexpected(CmdError::from_auth_error(std::move(drawn.error())));
    if (!*drawn) {
        ZR_DEBUG("zorvanta_launcher_lib::commands::skins", "skin history pictures took too long",
                 {"account", account->id.to_string()});
        co_return 0u;
    }
    co_return **drawn;
}

}  // namespace zorvanta_launcher_lib::commands::skins
