// The clock row's fix. Linux desktops share no date and time settings page, so the command
// opens nothing and says so; the page shows the message.
#include "generated/command_bodies/zorvanta_launcher_lib.commands.troubleshoot.hpp"

namespace zorvanta_launcher_lib::commands::troubleshoot {

using error::CmdError;

std::expected<void, CmdError> troubleshoot_open_clock(const dispatch::CommandContext&) {
    return std::unexpected(CmdError::make(
        "CLOCK-SETTINGS",
        error::pick("Couldn't open the date and time settings. You can fix the clock in your system settings.",
                    "Saat ayarları açılamadı. Saati bilgisayarının ayarlarından düzeltebilirsin."),
        "no date and time settings on this system"));
}

}  // namespace zorvanta_launcher_lib::commands::troubleshoot
