#include "startup/commands.hpp"

#include <nlohmann/json.hpp>

#include <mutex>

#include "dispatch/arguments.hpp"
#include "startup/deep_link.hpp"
#include "startup/window.hpp"
#include "state/app_state.hpp"
#include "zr_json/strict.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::startup {
namespace {

using dispatch::Arguments;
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

std::optional<std::string> read_text(Arguments& arguments, std::string_view key, bool required) {
    const nlohmann::json* value = required ? arguments.required(key) : arguments.optional(key);
    if (value == nullptr) return std::nullopt;
    auto text = zr_json::read_string(*value);
    if (!text) {
        arguments.fail(key, text.error());
        return std::nullopt;
    }
    return std::move(*text);
}

boost::asio::awaitable<void> desktop_notify(Call call) {
    Arguments arguments(call, "desktop_notify");
    auto title = read_text(arguments, "title", true);
    if (arguments.failed()) co_return;
    auto body = read_text(arguments, "body", false);
    if (arguments.failed()) co_return;
    const auto* id = arguments.required("id");
    if (id == nullptr) co_return;
    if (auto read = zr_json::read_u32(*id); !read) {
        arguments.fail("id", read.error());
        co_return;
    }
    auto tag = read_text(arguments, "tag", false);
    if (arguments.failed()) co_return;
    const auto* popup = arguments.required("popup");
    if (popup == nullptr) co_return;
    auto popup_value = zr_json::read_bool(*popup);
    if (!popup_value) {
        arguments.fail("popup", popup_value.error());
        co_return;
    }
    // A tagged quiet update of a conversation's notification: nothing to show here.
    if (tag && !*popup_value) {
        dispatch::answer_json(call, "true");
        co_return;
    }
    Notifier notifier;
    {
        std::lock_guard lock(notifier_mutex);
        notifier = notifier_value;
    }
    bool shown = notifier && notifier(*title, body);
    dispatch::answer_json(call, shown ? "true" : "false");
}

boost::asio::awaitable<void> desktop_notify_clear(Call call) {
    Arguments arguments(call, "desktop_notify_clear");
    read_text(arguments, "tag", true);
    if (arguments.failed()) co_return;
    dispatch::answer_null(call);
}

void cancel_job(const Call& call, std::string_view command, bool library) {
    Arguments arguments(call, command);
    auto job_id = read_text(arguments, "jobId", true);
    if (arguments.failed()) return;
    if (auto app = zr_shell::App::current()) {
        if (auto state = app->state<state::AppState>()) {
            auto& table = library ? state->library_jobs : state->content_jobs;
            if (table) table->cancel(*job_id);
        }
    }
    dispatch::answer_null(call);
}

void content_cancel(const Call& call) { cancel_job(call, "content_cancel", false); }
void library_cancel(const Call& call) { cancel_job(call, "library_cancel", true); }

const dispatch::CommandHandler handlers[] = {
    {"deep_link_pending", deep_link_pending, nullptr},
    {"window_bring_forward", window_bring_forward, nullptr},
    {"launcher_leave_for_game", launcher_leave_for_game, nullptr},
    {"desktop_notify", nullptr, desktop_notify},
    {"desktop_notify_clear", nullptr, desktop_notify_clear},
    {"content_cancel", content_cancel, nullptr},
    {"library_cancel", library_cancel, nullptr},
};

}  // namespace

std::span<const dispatch::CommandHandler> command_handlers() { return handlers; }

void set_notifier(Notifier notifier) {
    std::lock_guard lock(notifier_mutex);
    notifier_value = std::move(notifier);
}

}  // namespace zorvanta_launcher_lib::startup
