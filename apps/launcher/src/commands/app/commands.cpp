// The page-facing bodies; the work is in app.cpp, which the generated types would clash with.
#include "commands/app/app.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.app.hpp"

namespace zorvanta_launcher_lib::commands::app {

AppInfo app_info(const dispatch::CommandContext&) {
    auto facts = current_facts();
    AppInfo info;
    info.version = std::move(facts.version);
    info.os = "linux";
    info.arch = "x86_64";
    info.debug = facts.debug;
    info.secure_storage = facts.secure_storage;
    info.data_dir = std::move(facts.data_dir);
    info.start_minimized = facts.start_minimized;
    info.system_memory_mb = facts.system_memory_mb;
    return info;
}

boost::asio::awaitable<void> app_set_language(dispatch::CommandContext, zr_lang::Lang lang, std::optional<zr_lang::Lang> pick) {
    change_current_language(lang, pick);
    co_return;
}

}  // namespace zorvanta_launcher_lib::commands::app
