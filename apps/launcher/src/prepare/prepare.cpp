#include "prepare/prepare.hpp"

#include "generated/command_bodies/zorvanta_launcher_lib.prepare.hpp"
#include "commands/launch/run.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::prepare {

namespace {
constexpr const char* target = "zorvanta_launcher_lib::prepare";
}  // namespace

void wake_locked(Prepare& prepare) {
    prepare.woken = true;
    if (prepare.waiter) {
        prepare.waiter->set();
        prepare.waiter.reset();
    }
}

void configure(Prepare& prepare, const std::filesystem::path& data_dir, bool enabled,
               std::optional<std::string> instance_id, std::optional<std::string> version) {
    bool choice_changed = false;
    bool version_changed = false;
    std::optional<commands::CancelToken> stop;
    PrepareSettings saved;
    {
        std::lock_guard lock(prepare.mutex);
        choice_changed = enabled != prepare.settings.enabled || instance_id != prepare.settings.instance_id;
        // Without a stored version (after a start) a version never counts as changed.
        version_changed = prepare.version && version != prepare.version;
        prepare.settings.enabled = enabled;
        prepare.settings.instance_id = instance_id;
        prepare.version = std::move(version);
        if (prepare.running && !(enabled && instance_id && prepare.running->instance_id == *instance_id))
            stop = prepare.running->cancel;
        saved = prepare.settings;
    }
    if (stop) {
        ZR_INFO(target, "background preparation stopped: the choice changed");
        stop->cancel();
    }
    if (choice_changed) {
        if (auto written = write_prepare_file(data_dir, saved); !written)
            ZR_WARN(target, "background preparation setting not saved", {"error", written.error()});
    }
    if (enabled && instance_id && (choice_changed || version_changed)) {
        std::lock_guard lock(prepare.mutex);
        prepare.pacing.nudge(zr_net::background::Nudge::Choice, Prepare::Clock::now());
        wake_locked(prepare);
    }
}

PrepareStatusView status_of(Prepare* prepare) {
    if (!prepare) return PrepareStatusView{PrepareStatusView::Idle{}};
    std::lock_guard lock(prepare->mutex);
    return prepare->status;
}

namespace {
std::shared_ptr<Prepare> managed_prepare() {
    auto app = zr_shell::App::current();
    return app ? app->state<Prepare>() : nullptr;
}
}  // namespace

void prepare_configure(const dispatch::CommandContext&, bool enabled, std::optional<std::string> instance_id,
                       std::optional<std::string> version) {
    auto prepare = managed_prepare();
    auto state = commands::launch::launcher_state();
    if (!prepare || !state) return;
    configure(*prepare, state->data_dir(), enabled, std::move(instance_id), std::move(version));
}

PrepareStatusView prepare_status(const dispatch::CommandContext&) { return status_of(managed_prepare().get()); }

}  // namespace zorvanta_launcher_lib::prepare
