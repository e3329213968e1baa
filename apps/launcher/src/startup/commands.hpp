// The page commands of the start-up frame. Those that take no arguments answer the call here
// (the start link, the main window, leaving for the game); desktop notifications and stopping
// jobs have generated thunks and their bodies in commands.cpp.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "dispatch/dispatcher.hpp"

namespace zorvanta_launcher_lib::startup {

// The start-up frame's own handlers; `dispatch::launcher_command_handlers` joins them to the
// generated table.
std::span<const dispatch::CommandHandler> command_handlers();

// Shows a desktop notification; true when the desktop took it. Set once the shell's
// notifications plug-in exists; without it every notification reports false.
using Notifier = std::function<bool(const std::string& title, const std::optional<std::string>& body)>;
void set_notifier(Notifier notifier);

}  // namespace zorvanta_launcher_lib::startup
