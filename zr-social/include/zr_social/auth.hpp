// The social service's session as the desktop keyring keeps it between runs.
#pragma once

#include <string_view>

namespace zr_keyring {
class Backend;
}

namespace zr_social::auth {

// The keyring entry that holds the session token, under the launcher's keychain service.
inline constexpr std::string_view session_entry_name = "social:session";

// Removes the stored session. Never fails to its caller: a keyring that refuses is logged.
void forget_session(zr_keyring::Backend& keyring);

}  // namespace zr_social::auth
