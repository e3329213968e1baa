// The invoke guard: the one command handler the shell knows. It refuses calls a window may not
// make, leaves a feature-use mark for the commands that count as uses of a feature, and hands
// every other call to the dispatcher.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "dispatch/dispatcher.hpp"

namespace zorvanta_launcher_lib::dispatch {

// Which window may call which command. The voice ("voice") and share ("share") windows may call
// only the few commands their pages need; every other window anything but the voice page's two.
bool window_may_call(std::string_view window_label, std::string_view command);

// The feature category (0 to 17) a command's call counts for, if any.
std::optional<std::uint8_t> feature_category(std::string_view command);
// The usage report's key of a category ("modrinth", "cleanup"); empty beyond 17.
std::string_view feature_key(std::uint8_t category);

// Where feature marks go: the usage ledger, once start-up has set it up. Without a sink no mark
// is made.
using FeatureMarkSink = void (*)(std::uint8_t category, std::int64_t unix_millis);
void set_feature_mark_sink(FeatureMarkSink sink);

// Milliseconds since the Unix epoch of the wall clock, capped at the largest signed 64-bit
// value; a clock before the epoch gives 0.
std::int64_t unix_millis_now();

class InvokeGuard {
public:
    explicit InvokeGuard(std::shared_ptr<const Dispatcher> dispatcher);

    // True when the call has been or will be answered (a refused call included); false when the
    // name is no command and nothing was answered.
    bool guarded_invoke(Call call) const;

private:
    std::shared_ptr<const Dispatcher> dispatcher_;
};

// The shell's handler: the guard, answering "Command <name> not found" for unknown names.
zr_shell::InvokeHandler shell_handler(std::shared_ptr<const InvokeGuard> guard);

// The application's one command handler for the shell: the guard around the dispatcher of
// `handlers` (the launcher's table unless a test adds its own); asynchronous commands run on
// `executor` (the async runtime).
zr_shell::InvokeHandler make_invoke_handler(boost::asio::any_io_executor executor,
                                            std::span<const CommandHandler> handlers = launcher_command_handlers());

}  // namespace zorvanta_launcher_lib::dispatch
