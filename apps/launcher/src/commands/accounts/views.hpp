// What the account and skin commands share: the state they work on, the account ids the page
// sends, and the views a saved account becomes.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.accounts.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.skins.hpp"
#include "zr_auth/model.hpp"

namespace zr_auth {
class AuthManager;
}

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::accounts {

// The managed state, or the general error while start-up has not made it.
std::expected<std::shared_ptr<state::AppState>, error::CmdError> current_state();

// An account id in any standard UUID text form; otherwise the general error "bad account id".
std::expected<zr_auth::model::Uuid, error::CmdError> parse_account_id(std::string_view text);
// The first `limit` entries; the first that is no id fails them all.
std::expected<std::vector<zr_auth::model::Uuid>, error::CmdError> parse_account_ids(const std::vector<std::string>& texts,
                                                                                   std::size_t limit);

// "data:image/png;base64," and the bytes in standard Base64.
std::string png_data_url(const std::vector<std::uint8_t>& png);

// The view of one account with the given active id; the head comes from the heads cache.
AccountView account_view(const state::AppState& state, const zr_auth::model::Account& account,
                         const std::optional<zr_auth::model::Uuid>& active_id);
// The same with the active id as it is now.
AccountView account_view(const state::AppState& state, const zr_auth::model::Account& account);

// How the sign-in shows the player its address: the desktop's browser, unless a test put
// its own browser here (an empty function restores the desktop's).
using BrowserOpener = std::function<void(const std::string& url)>;
void set_browser_opener(BrowserOpener opener);

}  // namespace zorvanta_launcher_lib::commands::accounts

namespace zorvanta_launcher_lib::commands::skins {

AppearanceView appearance_view(const zr_auth::model::Account& account, bool stale);

}  // namespace zorvanta_launcher_lib::commands::skins
