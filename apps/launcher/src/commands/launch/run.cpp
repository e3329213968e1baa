#include "commands/cleanup/round.hpp"
#include "commands/launch/run.hpp"

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <variant>

#include <boost/asio/this_coro.hpp>

#include "commands/cleanup/record.hpp"
#include "aot/aot.hpp"
#include "commands/java/prelaunch.hpp"
#include "commands/java/service.hpp"
#include "commands/launch/game_end.hpp"
#include "commands/launch/hooks.hpp"
#include "commands/launch/installed_marker.hpp"
#include "commands/launch/loader_step.hpp"
#include "commands/launch/mod_checks.hpp"
#include "commands/launch/overlay_stage.hpp"
#include "commands/launch/room.hpp"
#include "overlay/mod_install.hpp"
#include "shot_copy/shot_copy.hpp"
#include "commands/launch/settings.hpp"
#include "commands/launch/step.hpp"
#include "commands/versions/switch.hpp"
#include "prepare/worker.hpp"
#include "state/app_state.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_api/types/zr_auth.model.hpp"
#include "zr_api/types/zr_mc.instance.hpp"
#include "zr_api/types/zr_mc.launch.command.hpp"
#include "zr_api/types/zr_mc.launch.detached.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_auth/error.hpp"
#include "zr_auth/manager.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/java/choice.hpp"
#include "zr_mc/java/prelaunch.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/command.hpp"
#include "zr_mc/launch/process.hpp"
#include "zr_mc/launch/util.hpp"
#include "zr_mc/version/manifest.hpp"
#include "zr_mc/version/resolve.hpp"
#include "zr_net/cancel.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using error::CmdError;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::launch";

std::uint64_t whole_ms(std::chrono::steady_clock::duration d) {
    if (d.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

CmdError launch_cancelled() { return CmdError::cancelled("launch cancelled"); }

// The launcher's own download token follows the launch's token for as long as the run lasts.
asio::awaitable<void> follow_cancel(CancelToken cancel, zr_net::download::CancelToken downloads) {
    auto waited = co_await zr_rt::select(
        [](CancelToken c) -> asio::awaitable<std::monostate> { co_await c.wait(); co_return std::monostate{}; }(cancel),
        [](zr_net::download::CancelToken d) -> asio::awaitable<std::monostate> {
            co_await d.cancelled();
            co_return std::monostate{};
        }(downloads));
    (void)waited;
    downloads.cancel();
}

// The installed version in the form the command line reads it.
zr_mc::version::model::VersionJson version_json_of(const zr_mc::version::resolve::ResolvedVersion& resolved) {
    zr_mc::version::model::VersionJson json;
    json.id = resolved.id;
    json.type = resolved.version_type;
    json.main_class = resolved.main_class;
    json.minecraft_arguments = resolved.minecraft_arguments;
    json.arguments = resolved.arguments;
    json.libraries = resolved.libraries;
    json.asset_index = resolved.asset_index;
    json.assets = resolved.assets;
    json.java_version = resolved.java_version;
    json.logging = resolved.logging;
    return json;
}

struct Prepared {
    zr_mc::version::resolve::ResolvedVersion version;
    zr_mc::install::InstallOutcome outcome;
    bool first_start = false;
};

// Who prepares: a launch (the player's settings and the timings, the instance lock already
// held) or the background preparation (no settings; it takes the instance lock itself, around
// the steps that read the instance, and not while the files download).
struct PrepareMode {
    const LaunchSettings* settings = nullptr;
    LaunchTimings* timings = nullptr;
    BackgroundLock* background = nullptr;
    // Another game runs from the same game folder: the folder stays as that game uses it.
    bool beside = false;

    void mark(std::string_view step) const {
        if (timings) timings->mark(step);
    }
};

// The instance's lock, or none once the token is cancelled.
asio::awaitable<std::optional<InstanceLock::Guard>> lock_or_cancel(const CancelToken& cancel, InstanceLock& lock) {
    auto locked = co_await zr_rt::select(lock.lock(), [](CancelToken c) -> asio::awaitable<std::monostate> {
        co_await c.wait();
        co_return std::monostate{};
    }(cancel));
    if (locked.index() != 0) co_return std::nullopt;
    co_return std::move(std::get<0>(locked));
}

// What the preparation holds of the instance lock in the background: released on every way out.
struct BackgroundHold {
    BackgroundLock* shared = nullptr;
    InstanceLock::Guard guard;
    void take(InstanceLock::Guard taken) {
        guard = std::move(taken);
        if (shared) shared->held = true;
    }
    void release() {
        if (shared) shared->held = false;
        guard = InstanceLock::Guard{};
    }
    ~BackgroundHold() { release(); }
};

bool same_setup(const zr_mc::instance::Instance& a, const zr_mc::instance::Instance& b) {
    return a.mc_version == b.mc_version && a.loader.kind == b.loader.kind && a.loader.version == b.loader.version &&
           a.managed_pack == b.managed_pack;
}

// Fetches the manifest (the kept copy when offline), resolves and installs the instance's
// version with progress, and records what is installed.
// None when the player must answer the Java question first.
asio::awaitable<std::expected<std::optional<Prepared>, CmdError>> prepare(const std::shared_ptr<state::AppState>& state,
                                                           const zr_mc::paths::GamePaths& game,
                                                           zr_mc::instance::Instance instance,
                                                           const fs::path& instances_root,
                                                           const fs::path& instance_folder, const fs::path& game_folder,
                                                           PrepareMode mode, const EventSink& events,
                                                           const CancelToken& cancel) {
    BackgroundHold held{mode.background, {}};
    if (mode.background) {
        auto guard = co_await lock_or_cancel(cancel, *mode.background->entry);
        if (!guard) co_return std::unexpected(launch_cancelled());
        held.take(std::move(*guard));
    }
    // A version switch that was cut short is finished first: the files below are the new version's.
    if (!mode.beside) {
        auto finishing = versions::finish_interrupted_switch(state, instance);
        auto finished = co_await std::move(finishing);
        if (!finished) co_return std::unexpected(std::move(finished.error()));
    }
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
    mode.mark("switch");
    bool offline = false;
    std::optional<zr_mc::version::manifest::VersionManifest> manifest;
    auto fetching = zr_mc::version::manifest::fetch_version_manifest(game, false);
    auto fetch_step = cancellable_step(cancel, std::move(fetching));
    auto fetched = co_await std::move(fetch_step);
    if (!fetched) co_return std::unexpected(std::move(fetched.error()));
    if (*fetched) {
        manifest = std::move(**fetched);
    } else if (fetched->error().kind == zr_mc::ErrorKind::Network || fetched->error().kind == zr_mc::ErrorKind::Offline) {
        // Background work waits for the network rather than checking files without it.
        if (mode.background) co_return std::unexpected(CmdError::make("CEVRIMDISI", "", "the network is gone"));
        offline = true;
        ZR_INFO(target, "the network is gone; launching with the installed files", {"instance", instance.id});
        send_event(events, LaunchEventView{LaunchEventView::Offline{}});
        if (auto kept = co_await zr_mc::version::manifest::fetch_version_manifest(game, true)) manifest = std::move(*kept);
    } else {
        co_return std::unexpected(CmdError::from_mc_error(fetched->error()));
    }
    mode.mark("manifest");
    // The maker's content refresh (beside the manifest) and the pack follow step have their
    // place here, while the instance is still locked: a pack plan they keep adds the pack
    // phase to the figure and has the pack's files applied last.
    const bool pack_plan_kept = false;
    mode.mark("pack");
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
    // The long steps run without the lock; the instance as it was is compared afterwards.
    const auto instance_before = instance;
    held.release();

    const auto marker = read_installed_marker(instance_folder);
    const bool marker_ok = marker && marker_matches(*marker, instance);

    zr_net::download::CancelToken downloads;
    zr_rt::spawn(co_await asio::this_coro::executor, follow_cancel(cancel, downloads), "launch cancel follower");
    struct StopFollowing {
        zr_net::download::CancelToken token;
        ~StopFollowing() { token.cancel(); }
    } stop_following{downloads};

    // One figure for the whole preparation: the phases this launch has, by their weight, in the
    // order java, loader, files, pack. The Java check, the loader install and the game's files
    // report into it; the figure never goes back.
    using zr_mc::install::LaunchPhase;
    std::vector<LaunchPhase> phases;
    // The player chose "Kur ve oyna" for the instance's own Java: the launcher's Java comes with it.
    const bool java_to_install = mode.settings && mode.settings->java == java::JavaChoice::Install &&
                                 std::holds_alternative<zr_mc::instance::JavaSetting::Custom>(instance.java.value);
    if (java_to_install) phases.push_back(LaunchPhase::Java);
    const bool with_loader = instance.loader.kind != zr_mc::loaders::LoaderKind::Vanilla;
    if (with_loader) phases.push_back(LaunchPhase::Loader);
    phases.push_back(LaunchPhase::Files);
    if (pack_plan_kept) phases.push_back(LaunchPhase::Pack);
    auto plan = std::make_shared<zr_mc::install::ProgressPlan>(phases);
    const auto progress = std::make_shared<std::function<void(const zr_mc::install::InstallProgress&)>>(
        [events, plan](const zr_mc::install::InstallProgress& report) {
            send_event(events, LaunchEventView{LaunchEventView::Progress{progress_view_from_report(report, *plan)}});
        });

    // The instance's own Java is checked before anything is chosen or downloaded for it: a Java
    // that cannot run this game asks the player first.
    if (mode.settings) {
        auto checking = java::pre_launch_java_check(state->data_dir(), instance, mode.settings->java);
        auto java_step = cancellable_step(cancel, std::move(checking));
        auto checked = co_await std::move(java_step);
        if (!checked) co_return std::unexpected(std::move(checked.error()));
        if (!*checked) co_return std::unexpected(std::move(checked->error()));
        if (**checked) {
            send_event(events, LaunchEventView{LaunchEventView::JavaMismatch{std::move(***checked)}});
            co_return std::optional<Prepared>{};
        }
    }
    mode.mark("java_check");

    // The loader version is chosen before the room is counted: the room check counts the profile
    // of the version this start installs, and the install waits until the room is known.
    auto choosing = choose_loader_version(game, instance);
    auto choose_step = cancellable_step(cancel, std::move(choosing));
    auto chosen = co_await std::move(choose_step);
    if (!chosen) co_return std::unexpected(std::move(chosen.error()));
    if (!*chosen) co_return std::unexpected(std::move(chosen->error()));
    auto loader_version = std::move(**chosen);
    mode.mark("loader_list");
    if (!offline) {
        auto counting = check_disk_room(game, instance, loader_version, game_folder, manifest ? &*manifest : nullptr, 0,
                                        downloads);
        auto room_step = cancellable_step(cancel, std::move(counting));
        auto room = co_await std::move(room_step);
        if (!room) co_return std::unexpected(std::move(room.error()));
        if (!*room) co_return std::unexpected(std::move(room->error()));
    }
    mode.mark("room");

    // A game with a mod loader resolves through the loader's profile.
    std::string version_id = instance.mc_version;
    if (with_loader) plan->enter(LaunchPhase::Loader);
    if (loader_version) {
        LoaderInstall loader_install;
        loader_install.offline = offline;
        loader_install.verify = mode.settings && mode.settings->verify_files;
        loader_install.marker_differs = !marker_ok;
        loader_install.cancel = downloads;
        loader_install.progress = progress;
        loader_install.java_setting = instance.java;
        const auto loader_java = java::current_service();
        if (loader_java) loader_install.java_checks = &loader_java->check_cache();
        auto installing = install_loader(game, instance.mc_version, instance.loader.kind, std::move(*loader_version),
                                         std::move(loader_install));
        auto loader_step = cancellable_step(cancel, std::move(installing));
        auto profile_id = co_await std::move(loader_step);
        if (!profile_id) co_return std::unexpected(std::move(profile_id.error()));
        if (!*profile_id) co_return std::unexpected(std::move(profile_id->error()));
        version_id = std::move(**profile_id);
    }
    mode.mark("loader");
    plan->enter(LaunchPhase::Files);
    auto resolving = zr_mc::version::resolve::resolve_version(game, version_id, manifest ? &*manifest : nullptr);
    auto resolve_step = cancellable_step(cancel, std::move(resolving));
    auto resolved = co_await std::move(resolve_step);
    if (!resolved) co_return std::unexpected(std::move(resolved.error()));
    if (!*resolved) co_return std::unexpected(CmdError::from_mc_error(resolved->error()));
    mode.mark("resolve");

    zr_mc::install::InstallContext context;
    context.game_dir = game_folder;
    context.cancel = downloads;
    context.concurrency = download_concurrency(mode.settings, game.background);
    context.offline = offline;
    // Hashing every file is for a launch the player asked to verify, or one whose last
    // install is not known to match the instance; otherwise sizes suffice.
    const bool verify = mode.settings && mode.settings->verify_files;
    context.check = verify || !marker_ok ? zr_mc::install::CheckLevel::Full : zr_mc::install::CheckLevel::SizeOnly;
    context.java_setting = instance.java;
    // The instance's own Java was checked above: the install takes that check.
    const auto java_service = java::current_service();
    if (java_service) context.java_checks = &java_service->check_cache();
    context.progress = progress;
    auto installing = zr_mc::install::install_version(game, context, **resolved);
    auto files_step = cancellable_step(cancel, std::move(installing));
    auto installed = co_await std::move(files_step);
    if (!installed) co_return std::unexpected(std::move(installed.error()));
    if (!*installed) {
        if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
        co_return std::unexpected(CmdError::from_mc_error(installed->error()));
    }
    mode.mark("files");
    // The version and Java this preparation installed: the automatic cleanup keeps them a while.
    cleanup::mark_game_files_used(state->data_dir(), (**installed).java.path, state->data_dir(), (**resolved).id);

    if (mode.background) {
        // What was installed must still be what the instance wants.
        auto guard = co_await lock_or_cancel(cancel, *mode.background->entry);
        if (!guard) co_return std::unexpected(launch_cancelled());
        held.take(std::move(*guard));
        auto loading = zr_mc::instance::store::load_instance(instances_root, instance.id);
        auto again = co_await std::move(loading);
        if (!again || !same_setup(*again, instance_before))
            co_return std::unexpected(CmdError::make("KURULUM-DEGISTI", "", "the instance changed meanwhile"));
    }

    InstalledMarker written{(*resolved)->id, instance.mc_version, instance.loader.kind, instance.loader.version};
    if (auto saved = write_installed_marker(instance_folder, written); !saved)
        ZR_WARN(target, "could not write the installed marker", {"error", to_string(saved.error())});
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
    // The pack's files are applied here, last, in the pack's share of the figure.
    if (pack_plan_kept) plan->enter(LaunchPhase::Pack);
    mode.mark("pack_sync");
    co_return std::optional<Prepared>(Prepared{std::move(**resolved), std::move(**installed), !marker_ok});
}

// The ahead-of-time cache of this start: the plan for the built command, and the command with
// the cache's options (a start with a cache) or a recording start in its place. Answers the plan
// that was applied, or none when the command stays as built.
asio::awaitable<std::expected<std::optional<aot::StartPlan>, CmdError>> apply_aot_cache(
    const state::AppState& state, const std::string& instance_id, const zr_mc::install::InstallOutcome& outcome,
    bool beside, const zr_mc::version::model::VersionJson& version, const zr_mc::launch::command::PreparedGame& prepared,
    const zr_mc::launch::command::GameSession& session, zr_mc::launch::command::LaunchOptions& options,
    zr_mc::launch::command::GameCommand& command) {
    using Applied = std::optional<aot::StartPlan>;
    const auto& java = outcome.java.path;
    const auto java_home = java.parent_path().parent_path();
    if (!aot::aot_cache_flag().load() || (options.wrapper && !options.wrapper->empty()) || outcome.java.major == 0 ||
        java.parent_path().empty() || java_home.empty() || java_home == java.parent_path())
        co_return Applied{};
    const auto folder = aot::aot_folder(state.data_dir());
    const auto major = outcome.java.major;
    const auto client_jar = outcome.client_jar;
    // The worker reads its own copy of the command; the lambda holds references only, since a
    // temporary with members of its own is destroyed twice across co_await by this compiler.
    const auto copy = command;
    Applied plan = co_await zr_rt::spawn_blocking([&]() -> Applied {
        try {
            return aot::plan_launch(major, java_home, copy, client_jar, instance_id, folder);
        } catch (const std::exception& e) {
            ZR_WARN(target, "the AOT cache plan failed; a normal start", {"error", std::string(e.what())});
            return std::nullopt;
        }
    });
    using Kind = zr_mc::launch::aot::PlanKind;
    if (!plan || plan->plan.kind == Kind::Off) co_return Applied{};
    if (plan->plan.kind == Kind::Use) {
        for (auto& argument : zr_mc::launch::aot::aot_use_options(plan->plan.path))
            options.extra_jvm_args.push_back(std::move(argument));
        auto rebuilt = zr_mc::launch::command::build_game_arguments(state.data_dir(), version, prepared, session, options);
        if (!rebuilt) co_return std::unexpected(CmdError::from_mc_error(rebuilt.error()));
        command = std::move(*rebuilt);
        co_return plan;
    }
    // A recording never runs beside another game of the same folder.
    if (beside) co_return Applied{};
    auto training_game = prepared;
    if (!training_game.classpath.empty()) training_game.classpath.pop_back();
    auto training_options = options;
    for (auto& argument : zr_mc::launch::aot::aot_training_options(plan->plan.path, outcome.client_jar))
        training_options.extra_jvm_args.push_back(std::move(argument));
    auto training = zr_mc::launch::command::build_game_arguments(state.data_dir(), version, training_game, session,
                                                                 training_options);
    if (!training) co_return std::unexpected(CmdError::from_mc_error(training.error()));
    if (!aot::prepare_aot_training(*plan, java, *training)) co_return Applied{};
    command = std::move(*training);
    co_return plan;
}

// The account named by the settings when it still exists, else the active one.
std::optional<zr_auth::model::Account> choose_account(state::AppState& state, const LaunchSettings& settings) {
    const auto accounts = state.saved_accounts();
    if (settings.account) {
        if (auto id = zr_auth::model::Uuid::parse(*settings.account)) {
            for (const auto& account : accounts.accounts)
                if (account.id == *id) return account;
        }
    }
    if (!accounts.active_account_id) return std::nullopt;
    for (const auto& account : accounts.accounts)
        if (account.id == *accounts.active_account_id) return account;
    return std::nullopt;
}

}  // namespace

std::uint64_t next_game_number() {
    static std::atomic<std::uint64_t> counter{1};
    return counter.fetch_add(1);
}

LaunchTimings::LaunchTimings() : LaunchTimings([] { return Clock::now(); }) {}

LaunchTimings::LaunchTimings(std::function<Clock::time_point()> clock)
    : clock_(std::move(clock)), start_(clock_()), last_(start_) {}

void LaunchTimings::mark(std::string_view step) {
    std::lock_guard lock(mutex_);
    const auto now = clock_();
    steps_.emplace_back(std::string(step), whole_ms(now - last_));
    last_ = now;
}

std::string LaunchTimings::steps_text() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& [name, ms] : steps_) {
        if (!out.empty()) out.push_back(' ');
        out += name + "=" + std::to_string(ms);
    }
    return out;
}

void LaunchTimings::finish(std::string_view outcome) const {
    const auto steps = steps_text();
    const auto total = whole_ms(clock_() - start_);
    ZR_INFO(target, "launch timings", {"total_ms", total}, {"steps", steps}, {"outcome", std::string(outcome)});
}

asio::awaitable<std::expected<void, CmdError>> prepare_in_background(BackgroundLock& lock,
                                                                     std::shared_ptr<state::AppState> state,
                                                                     const zr_mc::instance::Instance& instance,
                                                                     const fs::path& instance_folder,
                                                                     const fs::path& game_folder, EventSink events,
                                                                     CancelToken cancel) {
    auto game = launch_game_paths(*state);
    game.background = true;
    std::error_code made;
    std::filesystem::create_directories(game_folder, made);
    const auto instances = state->data_dir() / "instances";
    auto preparing = prepare(state, game, instance, instances, instance_folder, game_folder,
                             PrepareMode{nullptr, nullptr, &lock, false}, events, cancel);
    auto prepared = co_await std::move(preparing);
    if (!prepared) co_return std::unexpected(std::move(prepared.error()));
    co_return std::expected<void, CmdError>{};
}

zr_mc::paths::GamePaths launch_game_paths(const state::AppState& state) {
    if (auto service = java::current_service()) return service->game();
    return java::launcher_game_paths(state);
}

std::shared_ptr<state::AppState> launcher_state() {
    auto app = zr_shell::App::current();
    return app ? app->state<state::AppState>() : nullptr;
}

void send_event(const EventSink& events, const LaunchEventView& event) {
    if (events && *events) (*events)(event);
}

CmdError no_account_error() {
    return CmdError::make("HESAP-YOK",
                          error::pick("Add an account first to play (Settings > Accounts).",
                                      "Oynamak için önce bir hesap ekle (Ayarlar > Hesaplar)."),
                          "no active account");
}

CmdError world_open_error() {
    return CmdError::make("DUNYA-ACIK",
                          error::pick("This world is open in your other game.", "Bu dünya diğer oyunda açık."),
                          "the world's session.lock is held by another game");
}

bool world_in_use(const fs::path& world_folder) {
    const int fd = ::open((world_folder / "session.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // The game holds an exclusive lock for as long as the world is open.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

asio::awaitable<std::expected<void, CmdError>> run_launch(std::shared_ptr<state::AppState> state, std::string instance_id,
                                                          bool auto_join, const LaunchSettings& settings,
                                                          EventSink events, std::function<void()> close_events,
                                                          CancelToken cancel,
                                                          std::shared_ptr<LaunchTimings> timings) {
    const auto instances = state->data_dir() / "instances";
    auto component = zr_mc::check_component(instance_id);
    if (!component) co_return std::unexpected(CmdError::from_mc_error(component.error()));
    auto loaded = co_await zr_mc::instance::store::load_instance(instances, instance_id);
    if (!loaded) co_return std::unexpected(CmdError::from_mc_error(loaded.error()));
    auto instance = std::move(*loaded);
    const auto instance_folder = instances / instance_id;
    const auto game_folder = instance_folder / "minecraft";

    bool beside = false;
    {
        std::lock_guard lock(state->running_games_mutex);
        beside = std::ranges::any_of(state->running_games, [&](const state::RunningGame& game) {
            return !game.ended && game.game_dir == game_folder;
        });
    }

    if (settings.quick_play) {
        if (const auto* world = std::get_if<zr_mc::launch::command::QuickPlay::Singleplayer>(&settings.quick_play->value)) {
            // A world name that is not one plain folder name is refused by the command line
            // builder; here it only must not be looked up outside the saves folder.
            if (zr_mc::check_component(world->world) && world_in_use(game_folder / "saves" / world->world))
                co_return std::unexpected(world_open_error());
        }
    }

    auto account = choose_account(*state, settings);
    if (!account) co_return std::unexpected(no_account_error());
    auto auth = state->auth();
    if (account->kind == zr_auth::model::AccountKind::Microsoft) {
        auto renewed = co_await auth->refresh_session(account->id, nullptr);
        if (!renewed) {
            if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
            if (zr_auth::failure_class(renewed.error()) != zr_auth::FailureClass::Offline)
                co_return std::unexpected(CmdError::from_auth_error(std::move(renewed.error())));
            ZR_INFO(target, "session renewal failed for now; using the stored session",
                    {"account", account->id.to_string()});
        }
    }
    timings->mark("session");

    auto instance_lock = state->content_jobs ? state->content_jobs->instance_lock(instance_id)
                                             : std::make_shared<InstanceLock>();
    auto locked = co_await lock_or_cancel(cancel, *instance_lock);
    if (!locked) co_return std::unexpected(launch_cancelled());
    auto guard = std::move(*locked);
    timings->mark("lock");

    // A cache creation would compete with the game for the computer; it goes on after the game.
    aot::pause_creation();
    const auto game = launch_game_paths(*state);
    std::error_code made;
    std::filesystem::create_directories(game_folder, made);
    auto preparation = prepare(state, game, instance, instances, instance_folder, game_folder,
                               PrepareMode{&settings, timings.get(), nullptr, beside}, events, cancel);
    auto preparing = co_await std::move(preparation);
    if (!preparing) co_return std::unexpected(std::move(preparing.error()));
    // Asked about Java: the page answers that event, and the launch ends quietly.
    if (!*preparing) {
        if (close_events) close_events();
        co_return std::expected<void, CmdError>{};
    }
    auto& prepared = **preparing;
    // Notices the background preparation kept for this instance come first.
    if (auto shell = zr_shell::App::current())
        for (const auto& kept : prepare::take_launch_events(shell->state<prepare::Prepare>().get(), instance_id))
            send_event(events, kept);
    timings->mark("options");

    // A named record: a temporary with members of its own is destroyed twice across co_await
    // by this compiler.
    OverlayStageInputs overlay_inputs{game_folder, state->data_dir() / "cache", state->http().get(), beside, cancel};
    overlay_inputs.install_fabric_api = fabric_api_install_for(game, instance, game_folder);
    const auto overlay_flags = co_await overlay_stage(instance, std::move(overlay_inputs));
    timings->mark("overlay");
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());

    // The mods: what the launcher fixes alone, then the check that may hold the start back.
    // Neither runs beside another game of this folder, nor for a game without a loader.
    const bool mods_checked = !beside && instance.loader.kind != zr_mc::loaders::LoaderKind::Vanilla;
    if (mods_checked) {
        if (auto fixed = co_await auto_fix_mods(modhealth::mod_health(), instance, game_folder))
            send_event(events, LaunchEventView{LaunchEventView::ModsAutoFixed{std::move(*fixed)}});
    }
    timings->mark("autofix");
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
    ModVerdict mods;
    if (mods_checked)
        mods = co_await check_mods_before_start(modhealth::mod_health(), instance, game_folder,
                                                settings.ignore_mod_issues);
    timings->mark("mods");
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());
    switch (mods.verdict) {
        case StartVerdict::None: break;
        case StartVerdict::Warning:
            send_event(events, LaunchEventView{LaunchEventView::ModsWarning{mods.summary}});
            break;
        case StartVerdict::Blocked:
        case StartVerdict::KeyClash:
            // Not a failure: the page shows the event's dialog and a new Play starts over.
            if (mods.verdict == StartVerdict::Blocked)
                send_event(events, LaunchEventView{LaunchEventView::ModsBlocked{std::move(mods.summary)}});
            else
                send_event(events, LaunchEventView{LaunchEventView::KeyClash{std::move(mods.summary)}});
            if (close_events) close_events();
            co_return std::expected<void, CmdError>{};
    }

    auto session = co_await auth->launch_session(account->id);
    if (!session) co_return std::unexpected(CmdError::from_auth_error(std::move(session.error())));
    timings->mark("account");
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());

    zr_mc::launch::command::GameSession game_session;
    game_session.player_name = session->username;
    game_session.access_token = session->access_token;
    game_session.xuid = session->xuid;
    game_session.client_id = session->client_id;
    game_session.uuid = session->uuid.bytes;
    game_session.offline = session->kind == zr_auth::model::AccountKind::Offline;

    zr_mc::launch::command::LaunchOptions options;
    options.java = prepared.outcome.java.path;
    options.game_dir = game_folder;
    options.jvm_args_text = instance.jvm_args;
    options.launcher_name = "Zorvanta Launcher";
    options.launcher_version = state->version();
    options.wrapper = instance.hooks.wrapper;
    options.min_memory_mb = instance.memory.min_mb;
    options.max_memory_mb = instance.memory.max_mb;
    if (instance.memory_auto) {
        const auto [low, high] = zr_mc::launch::util::auto_memory(
            instance, zr_mc::instance::store::this_machine().memory_mib,
            zr_mc::launch::util::count_enabled_mods(game_folder / "mods"));
        options.min_memory_mb = low;
        options.max_memory_mb = high;
    }
    options.env = instance.env;
    if (auto fast_packs = overlay::fast_packs_property(overlay_flags.mod_in_place, instance.managed_pack.has_value(),
                                                       state::switches().fast_packs_enabled.load(),
                                                       state::switches().fast_packs_flag.load()))
        options.extra_jvm_args.push_back(std::move(*fast_packs));
    options.width = instance.window.width;
    options.height = instance.window.height;
    options.fullscreen = instance.window.fullscreen;
    if (settings.quick_play) {
        options.quick_play = settings.quick_play;
    } else if (auto_join && instance.auto_join) {
        options.quick_play = zr_mc::launch::command::QuickPlay{
            zr_mc::launch::command::QuickPlay::Multiplayer{instance.auto_join->host, instance.auto_join->port}};
    }
    const auto prepared_game = zr_mc::launch::command::prepared_game(prepared.outcome);
    const auto version_json = version_json_of(prepared.version);
    auto command = zr_mc::launch::command::build_game_arguments(state->data_dir(), version_json, prepared_game,
                                                                game_session, options);
    if (!command) co_return std::unexpected(CmdError::from_mc_error(command.error()));
    auto aot_applied = co_await apply_aot_cache(*state, instance_id, prepared.outcome, beside, version_json,
                                                prepared_game, game_session, options, *command);
    if (!aot_applied) co_return std::unexpected(std::move(aot_applied.error()));
    const HookEnvironment hook_env{{"INST_DIR", instance_folder.string()},
                                   {"INST_ID", instance_id},
                                   {"INST_JAVA", prepared.outcome.java.path.string()},
                                   {"INST_MC_DIR", game_folder.string()},
                                   {"INST_NAME", instance.name}};
    if (instance.hooks.pre_launch && !instance.hooks.pre_launch->empty()) {
        auto hook = co_await run_pre_launch_hook(*instance.hooks.pre_launch, hook_env, game_folder, cancel);
        if (!hook) co_return std::unexpected(std::move(hook.error()));
    }
    timings->mark("command");
    if (cancel.is_cancelled()) co_return std::unexpected(launch_cancelled());

    send_event(events, LaunchEventView{LaunchEventView::Launching{}});

    const auto number = next_game_number();
    auto handle = std::make_shared<state::GameHandle>();
    const zr_mc::launch::detached::GameAccount game_account{account->id.to_string(), account->username};
    const bool first_start = prepared.first_start;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<zr_shell::App> app = zr_shell::App::current();

    zr_mc::launch::process::SpawnRequest request;
    request.instance_id = instance_id;
    request.logs_dir = state->data_dir() / "logs";
    request.java_major = prepared.outcome.java.major;
    if (prepared.version.java_version) request.required_java_major = prepared.version.java_version->major_version;
    request.max_memory_mb = options.max_memory_mb;
    request.shared_flag->store(beside);
    request.sink = [events, number, first_start, game_account, ended, app, instance_id, handle](
                       const zr_mc::launch::process::GameProcessEvent& event) {
        using namespace zr_mc::launch::process;
        if (const auto* started = std::get_if<Started>(&event)) {
            send_event(events, LaunchEventView{LaunchEventView::Started{started->pid, number, first_start, game_account}});
        } else if (std::holds_alternative<WindowShown>(event) && !ended->load()) {
            handle->window_shown_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count();
            handle->window_shown = true;
            send_event(events, LaunchEventView{LaunchEventView::WindowShown{}});
        } else if (const auto* line = std::get_if<Line>(&event)) {
            if (auto shell = app.lock()) shell->emit("game-log", to_json_text(GameLogEvent{instance_id, line->line}));
        }
    };
    std::optional<std::set<std::string>> screenshots_before;
    if (auto listed = list_screenshots(game_folder)) {
        screenshots_before.emplace();
        for (const auto& path : *listed) screenshots_before->insert(path.filename().string());
    }
    auto spawned = co_await zr_mc::launch::process::spawn_game(std::move(request), *command);
    if (!spawned) co_return std::unexpected(CmdError::from_mc_error(spawned.error()));
    timings->mark("spawn");
    handle->pid = spawned->pid.value_or(0);

    {
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.push_back(state::RunningGame{.instance_id = instance_id,
                                                          .number = number,
                                                          .handle = handle,
                                                          .game_dir = game_folder,
                                                          .started = std::chrono::steady_clock::now(),
                                                          .shares_folder = beside,
                                                          .account_name = account->username,
                                                          .account_id = account->id.to_string(),
                                                          .started_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                            std::chrono::system_clock::now().time_since_epoch())
                                                                            .count()});
        if (auto log_path = spawned->output->log_path())
            state->running_games.back().log_file_name = log_path->filename().string();
    }
    ZR_INFO(target, "the game runs", {"game", number}, {"instance", instance_id});
    cleanup::emit_status_changed();
    if (cancel.is_cancelled()) {
        ZR_INFO(target, "launch cancelled while the game started; closing it", {"game", number});
        handle->end.cancel();
    }
    guard = InstanceLock::Guard{};
    // The game joins its folder's screenshot copy session (the watch waits for the main thread).
    const bool copy_screenshots = settings.copy_screenshots;
    co_await zr_rt::spawn_blocking([&] { shot_copy::shot_copy().register_game(game_folder, number, events, copy_screenshots); });

    GameEndInputs inputs{state, instance_id, game_folder, prepared.outcome.java.major, handle, *spawned, events, number,
                         std::chrono::system_clock::now(), ended, std::move(close_events),
                         instance.hooks.post_exit, hook_env, std::move(screenshots_before), std::move(*aot_applied)};
    zr_rt::spawn(co_await asio::this_coro::executor, run_game_end(std::move(inputs)), "game end");
    co_return std::expected<void, CmdError>{};
}

}  // namespace zorvanta_launcher_lib::commands::launch
