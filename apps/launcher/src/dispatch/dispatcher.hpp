// The command dispatcher: finds the command a page call names, reads its arguments by key, runs
// it on the calling thread or as a task on the async runtime and answers once.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "zr_shell/ipc.hpp"

namespace zorvanta_launcher_lib::dispatch {

using Call = std::shared_ptr<zr_shell::Invoke>;

// One command of the table. Exactly one of the two runners is set: `run_sync` answers before it
// returns, `run_async` is awaited inside a task and answers when it ends.
struct CommandHandler {
    std::string_view name;
    void (*run_sync)(const Call& call) = nullptr;
    boost::asio::awaitable<void> (*run_async)(Call call) = nullptr;
};

// Command names are 7 to 30 bytes long; anything else is unknown without a comparison.
inline constexpr std::size_t shortest_command_name = 7;
inline constexpr std::size_t longest_command_name = 30;

class Dispatcher {
public:
    // `executor` runs the asynchronous commands (the application's async runtime).
    Dispatcher(std::span<const CommandHandler> handlers, boost::asio::any_io_executor executor);

    // Exact, case-sensitive match of the whole name; no allocation.
    const CommandHandler* find(std::string_view name) const noexcept;

    // True when `name` is a command: the call is then answered exactly once, before returning
    // (synchronous commands) or later from a task (asynchronous ones). False when no command has
    // that name: nothing has been answered.
    bool invoke_handler(Call call) const;

    std::size_t size() const noexcept { return handlers_.size(); }

private:
    struct Range {
        std::uint16_t begin = 0;
        std::uint16_t end = 0;
    };
    std::vector<CommandHandler> handlers_;  // ordered by name length, then bytes
    std::array<Range, longest_command_name + 1> by_length_{};
    boost::asio::any_io_executor executor_;
};

// The generated command table: every catalogued command whose body has the generated
// signature. A catalogued command without a body is not in it and is answered as unknown.
std::span<const CommandHandler> command_handlers();

// The table the launcher dispatches: the generated one and the start-up frame's hand-written
// handlers.
std::span<const CommandHandler> launcher_command_handlers();

// The failure text of an unknown command, as a JSON string: "Command <name> not found".
std::string unknown_command_answer(std::string_view name);

// The dispatcher's answers to a command body that threw: the general error, logged as a panic.
void answer_panic(const Call& call, std::string_view command, std::string_view what);

}  // namespace zorvanta_launcher_lib::dispatch
