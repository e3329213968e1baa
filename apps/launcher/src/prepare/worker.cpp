#include "prepare/worker.hpp"

#include <algorithm>
#include <cmath>

#include <boost/asio/this_coro.hpp>

#include "commands/data/jobs.hpp"
#include "commands/launch/installed_marker.hpp"
#include "commands/launch/run.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/install/space.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/window.hpp"

namespace zorvanta_launcher_lib::prepare {

namespace asio = boost::asio;
namespace bg = zr_net::background;
using commands::launch::LaunchEventView;

namespace {

constexpr const char* worker_target = "zorvanta_launcher_lib::prepare";
// How often a run looks again whether it may go on.
constexpr std::chrono::seconds look_interval{1};
// How long a launch or a deletion waits for a stopped run.
constexpr std::chrono::seconds stop_wait{3};
// A run keeps this much room free on the data folder and the game folder (more than 2 GiB - 1).
constexpr std::uint64_t least_room = 2'147'483'647;
// Progress reaches the page at most this often.
constexpr std::chrono::milliseconds emit_gap{500};

std::string_view outcome_text(const bg::Outcome& outcome) {
    if (outcome.kind != bg::Outcome::Kind::Held) return bg::outcome_name(outcome);
    static thread_local std::string text;
    text = "Held(" + std::string(bg::hold_name(outcome.hold)) + ")";
    return text;
}

bool room_enough(const std::filesystem::path& folder) {
    const auto free = zr_mc::install::space::available_space(folder);
    return free && *free > least_room;
}

void send_status(const PrepareStatusView& status) {
    auto app = zr_shell::App::current();
    if (!app) return;
    app->emit("prepare-status", to_json_text(status));
}

// Progress goes to the page only while the main window is in sight; the window is asked on the
// shell's main thread, and the preparation never waits for that answer.
void send_status_when_in_sight(const PrepareStatusView& status) {
    auto app = zr_shell::App::current();
    if (!app) return;
    // The windows are the main thread's: even the lookup happens there.
    std::weak_ptr<zr_shell::App> weak = app;
    app->run_on_main([weak, status] {
        auto shell = weak.lock();
        if (!shell) return;
        auto window = shell->window("main");
        if (!window || !window->is_visible() || window->is_minimized()) return;
        shell->emit("prepare-status", to_json_text(status));
    });
}

// Clears the status at a run's end; a run that showed progress tells the page how it ended.
void finish_status(Prepare& prepare, const std::string& instance_id, bool ready) {
    bool was_preparing = false;
    {
        std::lock_guard lock(prepare.mutex);
        was_preparing = std::holds_alternative<PrepareStatusView::Preparing>(prepare.status.value);
        prepare.status = PrepareStatusView{PrepareStatusView::Idle{}};
        prepare.last_emit.reset();
    }
    if (!was_preparing) return;
    send_status(ready ? PrepareStatusView{PrepareStatusView::Ready{instance_id}} : PrepareStatusView{PrepareStatusView::Idle{}});
}

void record(Prepare& prepare, const bg::Outcome& outcome) {
    std::lock_guard lock(prepare.mutex);
    prepare.pacing.record(outcome, bg::Pacing::Clock::now());
}

// Waits until a run is due; false once the worker is closed.
asio::awaitable<bool> wait_until_due(Prepare& prepare) {
    for (;;) {
        zr_rt::detail::Event signal;
        std::optional<Prepare::Clock::time_point> due;
        {
            std::lock_guard lock(prepare.mutex);
            if (prepare.closed) co_return false;
            due = prepare.pacing.next_run;
            if (due && *due <= Prepare::Clock::now()) {
                prepare.pacing.next_run.reset();
                co_return true;
            }
            if (prepare.woken) {
                prepare.woken = false;
                continue;
            }
            prepare.waiter = signal;
        }
        if (!due) {
            auto woken = signal.wait();
            co_await std::move(woken);
        } else {
            auto racing = zr_rt::detail::race(signal.wait(), zr_rt::sleep_for(*due - Prepare::Clock::now()));
            co_await std::move(racing);
        }
    }
}

struct RunResult {
    std::optional<error::CmdError> failure;  // none: prepared
};

// Steps 2 to 6: whether a run goes, and on which instance. An outcome when it does not.
struct Checked {
    std::optional<bg::Outcome> outcome;
    std::string instance_id;
    zr_mc::instance::Instance instance;
    std::filesystem::path instance_folder;
    std::filesystem::path game_folder;
    std::shared_ptr<commands::InstanceLock> lock;
};

asio::awaitable<Checked> check(Prepare& prepare, state::AppState& state) {
    Checked checked;
    std::optional<std::string> chosen;
    bool enabled = false;
    {
        std::lock_guard lock(prepare.mutex);
        enabled = prepare.settings.enabled;
        chosen = prepare.settings.instance_id;
    }
    if (!enabled || !chosen) {
        checked.outcome = bg::Outcome::held(bg::Hold::Off);
        co_return checked;
    }
    checked.instance_id = *chosen;
    if (auto hold = hold_of(conditions(prepare, state))) {
        ZR_DEBUG(worker_target, "background preparation waits", {"hold", std::string(bg::hold_name(*hold))});
        checked.outcome = bg::Outcome::held(*hold);
        co_return checked;
    }
    checked.lock = state.content_jobs ? state.content_jobs->instance_lock(checked.instance_id)
                                      : std::make_shared<commands::InstanceLock>();
    if (!checked.lock->try_lock()) {
        checked.outcome = bg::Outcome::held(bg::Hold::Busy);
        co_return checked;
    }
    // The page's choice names a folder: it is checked before anything is read from it.
    if (!zr_mc::check_component(checked.instance_id)) {
        checked.outcome = bg::Outcome::failed();
        co_return checked;
    }
    const auto instances = state.data_dir() / "instances";
    auto loading = zr_mc::instance::store::load_instance(instances, checked.instance_id);
    auto loaded = co_await std::move(loading);
    if (!loaded) {
        checked.outcome = bg::Outcome::held(bg::Hold::Off);
        co_return checked;
    }
    checked.instance = std::move(*loaded);
    checked.instance_folder = instances / checked.instance_id;
    checked.game_folder = checked.instance_folder / "minecraft";
    // A matching marker leaves nothing to do: the pack steps have no cached index to compare.
    const auto marker = commands::launch::read_installed_marker(checked.instance_folder);
    if (marker && commands::launch::marker_matches(*marker, checked.instance)) {
        ZR_DEBUG(worker_target, "background preparation: nothing to do", {"instance", checked.instance_id});
        checked.outcome = bg::Outcome::ready();
    }
    co_return checked;
}

// Steps 7 to 11: one run, looked after every second until it ends.
asio::awaitable<bg::Outcome> run_once(std::shared_ptr<Prepare> prepare, std::shared_ptr<state::AppState> state,
                                      Checked checked) {
    commands::CancelToken cancel;
    commands::CancelToken done;
    const auto id = checked.instance_id;
    {
        std::lock_guard lock(prepare->mutex);
        prepare->running = Prepare::Run{id, cancel, done};
    }
    ZR_INFO(worker_target, "background preparation started", {"instance", id});
    const auto began = std::chrono::steady_clock::now();
    std::weak_ptr<Prepare> weak = prepare;
    auto sink = std::make_shared<std::function<void(const LaunchEventView&)>>([weak, id](const LaunchEventView& event) {
        if (auto kept = weak.lock()) take_run_event(*kept, id, event);
    });

    // The worker keeps the one reference to the instance's lock entry that a run may have.
    auto shared = std::make_shared<commands::launch::BackgroundLock>();
    shared->entry = std::move(checked.lock);
    auto result = std::make_shared<std::optional<RunResult>>();
    zr_rt::detail::Event finished;
    auto executor = co_await asio::this_coro::executor;
    zr_rt::spawn(
        executor,
        [](std::shared_ptr<state::AppState> state, std::shared_ptr<commands::launch::BackgroundLock> shared,
           zr_mc::instance::Instance instance, std::filesystem::path instance_folder, std::filesystem::path game_folder,
           commands::launch::EventSink sink, commands::CancelToken cancel,
           std::shared_ptr<std::optional<RunResult>> result, zr_rt::detail::Event finished) -> asio::awaitable<void> {
            struct Finish {
                zr_rt::detail::Event event;
                ~Finish() { event.set(); }
            } finish{finished};
            auto preparing = commands::launch::prepare_in_background(*shared, state, instance, instance_folder,
                                                                     game_folder, sink, cancel);
            auto prepared = co_await std::move(preparing);
            *result = RunResult{prepared ? std::nullopt : std::optional<error::CmdError>(std::move(prepared.error()))};
        }(state, shared, std::move(checked.instance), checked.instance_folder, checked.game_folder, sink, cancel, result,
          finished),
        "background preparation run");

    std::optional<bg::Hold> held;
    bool looking = true;
    while (!finished.is_set()) {
        if (!looking) {
            auto ending = finished.wait();
            co_await std::move(ending);
            break;
        }
        auto looking_again = zr_rt::detail::race(finished.wait(), zr_rt::sleep_for(look_interval));
        co_await std::move(looking_again);
        if (finished.is_set()) break;
        auto hold = hold_of(conditions(*prepare, *state));
        // The table and this run hold the entry; a third holder wants the instance.
        const long own = shared->held.load() ? 1 : 0;
        if (!hold && shared->entry.use_count() > 2 + own) hold = bg::Hold::Busy;
        if (!hold && !(room_enough(state->data_dir()) && room_enough(checked.game_folder))) hold = bg::Hold::Disk;
        if (hold) {
            ZR_INFO(worker_target, "background preparation paused", {"hold", std::string(bg::hold_name(*hold))});
            held = hold;
            cancel.cancel();
            looking = false;
            continue;
        }
        bool still_chosen = false;
        {
            std::lock_guard lock(prepare->mutex);
            still_chosen = prepare->settings.enabled && prepare->settings.instance_id == id;
        }
        if (!still_chosen) cancel.cancel();
        if (cancel.is_cancelled()) looking = false;
    }

    {
        std::lock_guard lock(prepare->mutex);
        prepare->running.reset();
    }
    done.cancel();
    bg::Outcome outcome = bg::Outcome::ready();
    const auto& failure = result->has_value() ? (*result)->failure : std::optional<error::CmdError>{};
    const bool ended_well = result->has_value() && !failure;
    if (ended_well) {
        outcome = bg::Outcome::ready();
    } else if (held) {
        outcome = bg::Outcome::held(*held);
    } else if (cancel.is_cancelled()) {
        outcome = bg::Outcome::stopped();
    } else if (failure && failure->code == "DISK-DOLU") {
        outcome = bg::Outcome::held(bg::Hold::Disk);
    } else if (failure && failure->code == "CEVRIMDISI") {
        outcome = bg::Outcome::held(bg::Hold::Offline);
    } else if (failure && failure->code == "KURULUM-DEGISTI") {
        outcome = bg::Outcome::stopped();
    } else {
        ZR_WARN(worker_target, "background preparation failed", {"code", failure ? failure->code : std::string("PANIK")},
                {"details", failure ? failure->details : std::string("the preparation ended without an answer")});
        outcome = bg::Outcome::failed();
    }
    const auto after = std::chrono::steady_clock::now() - began;
    const auto after_ms = after.count() < 0 ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(after).count();
    ZR_INFO(worker_target, "background preparation ended", {"instance", id}, {"outcome", std::string(outcome_text(outcome))},
            {"after_ms", static_cast<std::uint64_t>(after_ms)});
    finish_status(*prepare, id, outcome.kind == bg::Outcome::Kind::Ready);
    co_return outcome;
}

asio::awaitable<void> stop_run(std::shared_ptr<Prepare> prepare, std::optional<std::string> only,
                               std::string_view stopped, std::string_view late) {
    if (!prepare) co_return;
    std::optional<Prepare::Run> run;
    {
        std::lock_guard lock(prepare->mutex);
        if (prepare->running && (!only || prepare->running->instance_id == *only)) run = prepare->running;
    }
    if (!run) co_return;
    run->cancel.cancel();
    auto ending = zr_rt::timeout(stop_wait, run->done.wait());
    const bool ended = co_await std::move(ending);
    if (ended) ZR_INFO(worker_target, stopped);
    else ZR_WARN(worker_target, late);
}

}  // namespace

std::optional<bg::Hold> hold_of(const Conditions& c) {
    using Answer = SystemProbe::Answer;
    const auto& s = c.system;
    if (!c.wanted) return bg::Hold::Off;
    if (c.game) return bg::Hold::Game;
    if (c.busy) return bg::Hold::Busy;
    if (s.full_screen) return bg::Hold::FullScreen;
    if (s.power_saver == Answer::Yes) return bg::Hold::PowerSaver;
    // A network nobody can tell about counts as a costly one.
    if (s.metered == Answer::Unknown) return bg::Hold::Metered;
    if (s.connectivity == 1 || s.connectivity == 2) return bg::Hold::Offline;
    if (!s.cost_confirmed || s.metered == Answer::Yes || s.cost_flags[0] || s.cost_flags[1]) return bg::Hold::Metered;
    return std::nullopt;
}

Conditions conditions(Prepare& prepare, state::AppState& state) {
    Conditions c;
    std::function<SystemProbe()> probe;
    {
        std::lock_guard lock(prepare.mutex);
        c.wanted = prepare.settings.enabled && prepare.settings.instance_id.has_value();
        probe = prepare.probe;
    }
    {
        std::lock_guard lock(state.running_games_mutex);
        c.game = !state.running_games.empty();
    }
    {
        std::lock_guard lock(state.preparing_launch_mutex);
        c.game = c.game || state.preparing_launch.has_value();
    }
    c.busy = (state.content_jobs && state.content_jobs->busy()) || (state.library_jobs && state.library_jobs->busy()) ||
             (state.java && state.java->job_running());
    if (auto data = commands::data::data_jobs()) c.busy = c.busy || data->is_busy();
    c.system = probe ? probe() : SystemProbe{};
    return c;
}

asio::awaitable<void> run_worker(std::shared_ptr<Prepare> prepare, std::shared_ptr<state::AppState> state) {
    // Every task is awaited by name: this compiler destroys temporaries of a co_await
    // expression twice.
    for (;;) {
        auto waiting = wait_until_due(*prepare);
        if (!co_await std::move(waiting)) break;
        auto checking = check(*prepare, *state);
        auto checked = co_await std::move(checking);
        bg::Outcome outcome = bg::Outcome::ready();
        if (checked.outcome) {
            outcome = *checked.outcome;
        } else {
            auto running = run_once(prepare, state, std::move(checked));
            outcome = co_await std::move(running);
        }
        record(*prepare, outcome);
    }
}

void close(Prepare& prepare) {
    std::optional<commands::CancelToken> stop;
    {
        std::lock_guard lock(prepare.mutex);
        prepare.closed = true;
        if (prepare.running) stop = prepare.running->cancel;
        wake_locked(prepare);
    }
    if (stop) stop->cancel();
}

asio::awaitable<void> stop_for_launch(std::shared_ptr<Prepare> prepare) {
    auto stopping = stop_run(std::move(prepare), std::nullopt, "background preparation stopped for a launch",
                             "background preparation still stopping when the launch began");
    co_await std::move(stopping);
}

asio::awaitable<void> stop_for_instance(std::shared_ptr<Prepare> prepare, std::string instance_id) {
    std::optional<std::string> only = std::move(instance_id);
    auto stopping = stop_run(std::move(prepare), std::move(only), "background preparation stopped for a deletion",
                             "background preparation still stopping when the deletion began");
    co_await std::move(stopping);
}

std::vector<LaunchEventView> take_launch_events(Prepare* prepare, const std::string& instance_id) {
    if (!prepare) return {};
    std::lock_guard lock(prepare->mutex);
    auto found = prepare->queued.find(instance_id);
    if (found == prepare->queued.end()) return {};
    auto events = std::move(found->second);
    prepare->queued.erase(found);
    return events;
}

void take_run_event(Prepare& prepare, const std::string& instance_id, const LaunchEventView& event) {
    if (const auto* progress = std::get_if<LaunchEventView::Progress>(&event.value)) {
        double p = progress->payload.percent;
        std::optional<PrepareStatusView> to_send;
        {
            std::lock_guard lock(prepare.mutex);
            const auto* now_preparing = std::get_if<PrepareStatusView::Preparing>(&prepare.status.value);
            if (now_preparing && now_preparing->instance_id == instance_id)
                p = std::isnan(p) ? now_preparing->percent : std::max(now_preparing->percent, p);
            else if (std::isnan(p))
                p = 0;
            p = std::clamp(p, 0.0, 100.0);
            prepare.status = PrepareStatusView{PrepareStatusView::Preparing{instance_id, p}};
            const auto whole = static_cast<std::uint32_t>(p);
            const auto now = Prepare::Clock::now();
            if (!prepare.last_emit || (whole != prepare.last_percent && now - *prepare.last_emit >= emit_gap)) {
                prepare.last_emit = now;
                prepare.last_percent = whole;
                to_send = prepare.status;
            }
        }
        if (to_send) send_status_when_in_sight(*to_send);
        return;
    }
    const bool kept = std::holds_alternative<LaunchEventView::PackUpdated>(event.value) ||
                      std::holds_alternative<LaunchEventView::ModsNotice>(event.value) ||
                      std::holds_alternative<LaunchEventView::PackVersionDropped>(event.value);
    if (!kept) return;
    std::lock_guard lock(prepare.mutex);
    auto& list = prepare.queued[instance_id];
    std::erase_if(list, [&](const LaunchEventView& earlier) { return earlier.value.index() == event.value.index(); });
    list.push_back(event);
}

}  // namespace zorvanta_launcher_lib::prepare
