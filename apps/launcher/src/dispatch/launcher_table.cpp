#include <vector>

#include "dispatch/dispatcher.hpp"
#include "startup/commands.hpp"

namespace zorvanta_launcher_lib::dispatch {

std::span<const CommandHandler> launcher_command_handlers() {
    static const std::vector<CommandHandler> table = [] {
        std::vector<CommandHandler> joined;
        for (const auto& handler : command_handlers()) joined.push_back(handler);
        for (const auto& handler : startup::command_handlers()) joined.push_back(handler);
        return joined;
    }();
    return table;
}

}  // namespace zorvanta_launcher_lib::dispatch
