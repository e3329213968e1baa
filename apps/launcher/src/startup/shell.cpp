#include "startup/shell.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "state/app_state.hpp"
#include "zr_desktop/window.hpp"

namespace zorvanta_launcher_lib::shell {
namespace {

std::atomic<bool> close_choice_value{false};
std::atomic<bool> show_at_start_value{false};
std::atomic<std::uint64_t> quit_generation_counter{1};
std::atomic<std::uint64_t> active_quit_generation{0};

std::uint32_t to_u32(double value) {
    if (!(value > 0)) return 0;
    if (value >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

Activity jobs_running(state::AppState* app) {
    Activity activity;
    if (app == nullptr) return activity;
    {
        std::lock_guard lock(app->running_games_mutex);
        activity.game = std::ranges::any_of(app->running_games, [](const state::RunningGame& game) { return !game.ended; });
    }
    if (!activity.game) {
        std::lock_guard lock(app->preparing_launch_mutex);
        activity.game = app->preparing_launch.has_value();
    }
    activity.diz = app->diz && app->diz->any_active();
    activity.work = (app->content_jobs && app->content_jobs->busy()) || (app->library_jobs && app->library_jobs->busy()) ||
                    (app->voice && app->voice->room().has_value());
    return activity;
}

std::string_view to_string(CloseAction action) {
    switch (action) {
        case CloseAction::Quit: return "quit";
        case CloseAction::Tray: return "tray";
        case CloseAction::Diz: return "diz";
        case CloseAction::Finish: return "finish";
    }
    return "quit";
}

CloseAction close_action(const Activity& activity, bool choice) {
    if (activity.diz) return CloseAction::Diz;
    if (choice || activity.game) return CloseAction::Tray;
    if (!activity.work) return CloseAction::Quit;
    return CloseAction::Finish;
}

CloseAction leave_action(const Activity& activity, bool world_open, bool in_voice) {
    CloseAction action = activity.diz ? CloseAction::Diz : !activity.work ? CloseAction::Quit : CloseAction::Finish;
    if (world_open || in_voice) action = CloseAction::Tray;
    return action;
}

std::string window_closed_payload(CloseAction action) {
    switch (action) {
        case CloseAction::Tray: return R"({"hint":"tray"})";
        case CloseAction::Diz: return R"({"hint":"diz"})";
        case CloseAction::Quit:
        case CloseAction::Finish: return R"({"hint":null})";
    }
    return R"({"hint":null})";
}

void set_close_choice(bool choice) { close_choice_value = choice; }
bool close_choice() { return close_choice_value; }

std::optional<bool> read_close_choice(std::string_view payload) {
    try {
        auto document = nlohmann::json::parse(payload);
        if (!document.is_object()) return std::nullopt;
        auto choice = document.find("choice");
        if (choice == document.end() || !choice->is_boolean()) return std::nullopt;
        return choice->get<bool>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void set_show_at_start() { show_at_start_value = true; }
bool show_at_start() { return show_at_start_value; }

bool starts_hidden(const std::vector<std::string>& arguments) {
    return !show_at_start() && std::ranges::find(arguments, "--minimized") != arguments.end();
}

std::uint64_t begin_quit_watch() {
    auto generation = quit_generation_counter.fetch_add(1);
    active_quit_generation = generation;
    return generation;
}

void cancel_quit_watch() { active_quit_generation = 0; }

bool end_quit_watch(std::uint64_t generation) {
    auto expected = generation;
    return active_quit_generation.compare_exchange_strong(expected, 0);
}

bool quit_watch_active(std::uint64_t generation) { return active_quit_generation.load() == generation; }

bool quit_pending() { return active_quit_generation.load() != 0; }

QuitWatch::Step QuitWatch::tick(bool window_visible, const Activity& activity, std::chrono::steady_clock::time_point now) {
    if (!quit_watch_active(generation_)) return Step::Replaced;
    if (window_visible || (activity.game && !for_game_) || activity.diz) {
        return end_quit_watch(generation_) ? Step::Stay : Step::Replaced;
    }
    if (activity.work) {
        idle_since_.reset();
        return Step::Continue;
    }
    if (!idle_since_) idle_since_ = now;
    if (now - *idle_since_ < std::chrono::seconds(2)) return Step::Continue;
    return end_quit_watch(generation_) ? Step::Quit : Step::Replaced;
}

std::optional<SavedSize> read_saved_main(std::string_view text) {
    try {
        auto document = nlohmann::json::parse(text);
        SavedSize saved;
        if (!document.is_object()) return saved;
        auto main = document.find("main");
        if (main == document.end() || !main->is_object()) return saved;
        auto dimension = [&](const char* key) -> std::uint32_t {
            auto value = main->find(key);
            if (value == main->end() || !value->is_number_unsigned()) return 0;
            auto number = value->get<std::uint64_t>();
            return number > 4294967295u ? 0 : static_cast<std::uint32_t>(number);
        };
        saved.width = dimension("width");
        saved.height = dimension("height");
        if (auto maximized = main->find("maximized"); maximized != main->end() && maximized->is_boolean()) saved.maximized = maximized->get<bool>();
        return saved;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

Sizing decide_sizing(const std::optional<SavedSize>& saved) {
    if (!saved) return Sizing::FirstStart;
    if (saved->maximized) return Sizing::LeaveMaximized;
    if (saved->width >= 512 && saved->height >= 320) return Sizing::ApplySaved;
    return Sizing::FirstStart;
}

std::pair<std::uint32_t, std::uint32_t> first_start_physical(std::optional<std::pair<double, double>> physical, double scale) {
    double logical_width = 1200, logical_height = 712;
    if (!physical || !(scale > 0) || !std::isfinite(scale)) {
        scale = 1.0;
    }
    if (physical) {
        auto [width, height] = zr_desktop::first_start_size(physical->first / scale, physical->second / scale);
        logical_width = width;
        logical_height = height;
    }
    return {to_u32(std::round(logical_width * scale)), to_u32(std::round(logical_height * scale))};
}

}  // namespace zorvanta_launcher_lib::shell
