// The Java command bodies: the generated thunk reads the arguments; each body calls its one
// operation.
#include "commands/java/operations.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.java.hpp"

namespace zorvanta_launcher_lib::commands::java {

namespace asio = boost::asio;
using error::CmdError;

asio::awaitable<std::expected<JavaOverviewView, CmdError>> java_overview(dispatch::CommandContext, bool rescan) {
    auto task = overview(rescan);
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<JavaCheckView, CmdError>> java_check(dispatch::CommandContext, std::string instance_id,
                                                                   std::string path) {
    auto task = check(std::move(instance_id), std::move(path));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> java_runtime_update(dispatch::CommandContext, std::string component,
                                                                   std::string platform) {
    auto task = runtime_update(std::move(component), std::move(platform));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::uint64_t, CmdError>> java_runtime_remove(dispatch::CommandContext,
                                                                            std::string component,
                                                                            std::string platform) {
    auto task = runtime_remove(std::move(component), std::move(platform));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<void, CmdError>> java_open_folder(dispatch::CommandContext, std::string id) {
    auto task = open_folder(std::move(id));
    co_return co_await std::move(task);
}

asio::awaitable<std::expected<std::uint32_t, CmdError>> java_use_auto(dispatch::CommandContext,
                                                                    std::vector<std::string> instance_ids) {
    auto task = use_auto(std::move(instance_ids));
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::java
