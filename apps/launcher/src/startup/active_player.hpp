// The in-game name of the account the launcher is signed in with, as the local DIZ manager's
// first start option.
#pragma once

#include <string>

#include "zr_auth/store.hpp"

namespace zorvanta_launcher_lib::startup {

// The active account's user name; empty without accounts or when the active id matches none.
std::string active_player_name(const zr_auth::store::AccountsFile& accounts);

}  // namespace zorvanta_launcher_lib::startup
