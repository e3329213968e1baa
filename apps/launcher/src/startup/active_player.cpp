#include "startup/active_player.hpp"

#include <algorithm>

namespace zorvanta_launcher_lib::startup {

std::string active_player_name(const zr_auth::store::AccountsFile& accounts) {
    if (!accounts.active_account_id)
        return {};
    auto active = std::find_if(accounts.accounts.begin(), accounts.accounts.end(),
                               [&](const zr_auth::model::Account& account) { return account.id == *accounts.active_account_id; });
    return active == accounts.accounts.end() ? std::string() : active->username;
}

}  // namespace zorvanta_launcher_lib::startup
