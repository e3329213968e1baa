// The mods stretch of a start: the fixes the launcher makes alone (copies put back, extra
// copies turned off) and the check that decides whether the game starts, starts with a
// warning, or waits for the player.
#pragma once

#include <filesystem>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "commands/modhealth/state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modhealth.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/mods/check.hpp"

namespace zorvanta_launcher_lib::commands::launch {

// The check of an instance's mods folder, with the key clashes of its options.txt when the
// instance is bound to the official pack or has ready-made sets.
struct HealthReport {
    zr_mc::mods::check::ModCheck check;
    zr_mc::instance::keys::KeyFix keys;
};
HealthReport run_health_check(const zr_mc::instance::Instance& instance, const std::filesystem::path& game_folder);

// What the page's mod events carry: the issues that stop the game or warn, worst first, and
// the key clash last.
modhealth::ModCheckView pre_launch_assessment(const zr_mc::instance::Instance& instance, const HealthReport& report);

// Puts back the copies the player asked for, then turns off the extra copies of duplicated
// mods (never one the player undid). What changed, or none when nothing did.
boost::asio::awaitable<std::optional<modhealth::AutoFixView>> auto_fix_mods(modhealth::ModHealth& health,
                                                                           const zr_mc::instance::Instance& instance,
                                                                           std::filesystem::path game_folder);

enum class StartVerdict { None, Warning, Blocked, KeyClash };

struct ModVerdict {
    StartVerdict verdict = StartVerdict::None;
    modhealth::ModCheckView summary;
};

// Checks the mods once more and decides how the start goes on; a warning list already shown
// (the same list) is not shown again, and a key clash reported once does not stop this run's
// starts again.
boost::asio::awaitable<ModVerdict> check_mods_before_start(modhealth::ModHealth& health,
                                                           const zr_mc::instance::Instance& instance,
                                                           std::filesystem::path game_folder, bool ignore_mod_issues);

// The decision on a check's summary, for the tables of `health`.
StartVerdict start_verdict(modhealth::ModHealth& health, const std::string& instance_id,
                           const modhealth::ModCheckView& summary, bool ignore_mod_issues);

}  // namespace zorvanta_launcher_lib::commands::launch
