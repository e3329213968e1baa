// The key clash of the official pack's mods in options.txt: its issue in a mod check, "Düzelt"
// (the clashing bindings move to the pack's table, after a backup) and its "Geri al".
#pragma once

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "zr_api/types.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::modhealth {

// The bindings a fix changes: the clashes in their order, then the unbound push to talk.
std::vector<KeyChangeView> key_change_views(const zr_mc::instance::keys::KeyFix& fix);

// The key clash issue of a check: a warning about options.txt offering "Düzelt"; none when
// nothing clashes.
std::optional<ModHealthIssueView> key_clash_issue(const zr_mc::instance::keys::KeyFix& fix);

// Whether the key clashes of an instance are ours to look at and fix: it is bound to the
// official pack or has ready-made sets in its game folder. Blocking.
bool keys_in_scope(const zr_mc::instance::Instance& instance, const std::filesystem::path& game_dir);

// "OYUN-ACIK-TUS" while the instance's game runs, before and after waiting; else the
// instance's content lock, held until the caller answers.
boost::asio::awaitable<std::expected<InstanceLock::Guard, error::CmdError>> lock_for_key_change(
    std::shared_ptr<state::AppState> state, std::string instance_id);

boost::asio::awaitable<std::expected<KeyFixView, error::CmdError>> fix_keys(std::shared_ptr<state::AppState> state,
                                                                            std::string instance_id);
// False when the backup is gone (nothing changed).
boost::asio::awaitable<std::expected<bool, error::CmdError>> undo_keys(std::shared_ptr<state::AppState> state,
                                                                       std::string instance_id, std::string backup);

}  // namespace zorvanta_launcher_lib::commands::modhealth
