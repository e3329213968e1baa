#include "error/cmd_error.hpp"
#include "startup/run.hpp"
#include "zr_auth/error.hpp"

namespace zorvanta_launcher_lib::error {

CmdError CmdError::from_auth_error(zr_auth::AuthError error) {
    const auto lang = ui_is_english() ? zr_lang::Lang::En : zr_lang::Lang::Tr;
    return make(zr_auth::support_code(error), zr_auth::user_message(error, lang), zr_auth::error_details(error, version_text()));
}

}  // namespace zorvanta_launcher_lib::error
