#include "zr_social/auth.hpp"

#include "zr_keyring/keyring.hpp"
#include "zr_log/log.hpp"

namespace zr_social::auth {

void forget_session(zr_keyring::Backend& keyring) {
    if (auto removed = keyring.remove(session_entry_name); !removed)
        ZR_WARN("zr_social::store", "could not remove the friends session from the keychain",
                {"error", zr_keyring::to_string(removed.error())});
}

}  // namespace zr_social::auth
