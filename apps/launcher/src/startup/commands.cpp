#include "startup/commands.hpp"

#include <boost/asio/awaitable.hpp>

#include <mutex>

#include "dispatch/arguments.hpp"
#include "dispatch/context.hpp"
#include "startup/deep_link.hpp"
#include "startup/window.hpp"
#include "state/app_state.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::startup {
namespace {

using dispatch::Call;

std::mutex notifier_mutex;
Notifier notifier_value;

// Runs on the main thread: page calls arrive there.
void deep_link_pending(const Call& call) { dispatch::answer_json(call, deep_link::pending_command()); }

void window_bring_forward(const Call& call) {
    if (auto app = zr_shell::App::current()) shell::focus_main_window(*app);
    dispatch::answer_null(call);
}

void launcher_leave_for_game(const Call& call) {
    if (auto app = zr_shell::App::current()) shell::leave_for_game(*app);
    dispatch::answer_null(call);
}

void cancel_job(bool library, const std::string& job_id) {
    if (auto app = zr_shell::App::current()) {
        if (auto state = app->state<state::AppState>()) {
            auto& table = library ? state->library_jobs : state->content_jobs;
            if (table) table->cancel(job_id);
        }
    }
}

const dispatch::CommandHandler handlers[] = {
    {"deep_link_pending", deep_link_pending, nullptr},
    {"window_bring_forward", window_bring_forward, nullptr},
    {"launcher_leave_for_game", launcher_leave_for_game, nullptr},
};

}  // namespace

std::span<const dispatch::CommandHandler> command_handlers() { return handlers; }

void set_notifier(Notifier notifier) {
    std::lock_guard lock(notifier_mutex);
    notifier_value = std::move(notifier);
}

}  // namespace zorvanta_launcher_lib::startup

// The commands with arguments have the generated signatures (not included here: the generated
// types collide with the library types AppState brings in; a drifting signature fails to link):
// their thunks read the arguments.
namespace zorvanta_launcher_lib::notify {

boost::asio::awaitable<bool> desktop_notify(dispatch::CommandContext, std::string title, std::optional<std::string> body,
                                            std::uint32_t, std::optional<std::string> tag, bool popup) {
    // A tagged quiet update of a conversation's notification: nothing to show here.
    if (tag && !popup) co_return true;
    startup::Notifier notifier;
    {
        std::lock_guard lock(startup::notifier_mutex);
        notifier = startup::notifier_value;
    }
    co_return notifier && notifier(title, body);
}

boost::asio::awaitable<void> desktop_notify_clear(dispatch::CommandContext, std::string) { co_return; }

}  // namespace zorvanta_launcher_lib::notify

namespace zorvanta_launcher_lib::commands::modrinth {
void content_cancel(const dispatch::CommandContext&, std::string job_id) { startup::cancel_job(false, job_id); }
}  // namespace zorvanta_launcher_lib::commands::modrinth

namespace zorvanta_launcher_lib::commands::library {
void library_cancel(const dispatch::CommandContext&, std::string job_id) { startup::cancel_job(true, job_id); }
}  // namespace zorvanta_launcher_lib::commands::library
