#include "commands/java/service.hpp"

#include "zr_log/log.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/plugins/desktop.hpp"

#include <boost/asio/this_coro.hpp>

#include <cstdlib>
#include <optional>
#include <string_view>

namespace zorvanta_launcher_lib::commands::java {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace runtime = zr_mc::java::runtime;
namespace managed = zr_mc::java::managed;
namespace detect = zr_mc::java::detect;

namespace {

constexpr std::string_view log_target = "zorvanta_launcher_lib::commands::java";
constexpr auto scan_kept_for = std::chrono::minutes(5);
constexpr auto update_look_every = std::chrono::hours(1);

std::mutex service_mutex;
std::shared_ptr<JavaService> installed_service;

}  // namespace

JavaService::JavaService(std::weak_ptr<state::AppState> state, zr_mc::paths::GamePaths game,
                         std::shared_ptr<const zr_shell::plugins::Opener> opener)
    : state_(std::move(state)), game_(std::move(game)), opener_(std::move(opener)) {
    if (!opener_)
        opener_ = std::make_shared<zr_shell::plugins::Opener>();
}

void JavaService::wake_updates() { ++wakes_; }

asio::awaitable<bool> JavaService::wait_for_wake(std::chrono::milliseconds longest) {
    auto seen = wakes_.load();
    auto until = std::chrono::steady_clock::now() + longest;
    while (std::chrono::steady_clock::now() < until) {
        if (wakes_.load() != seen)
            co_return true;
        co_await zr_rt::sleep_for(std::chrono::milliseconds(100));
    }
    co_return wakes_.load() != seen;
}

asio::awaitable<std::vector<zr_mc::java::JavaInstall>> JavaService::system_javas(bool rescan) {
    {
        std::lock_guard lock(scan_mutex_);
        if (!rescan && scanned_at_ && std::chrono::steady_clock::now() - *scanned_at_ < scan_kept_for)
            co_return scanned_;
    }
    auto candidates = co_await zr_rt::spawn_blocking([] {
        std::vector<detect::JavaCandidate> out;
        for (auto& path : detect::find_java_installs()) {
            auto release = detect::read_release_info(path);
            out.push_back({std::move(path), std::move(release)});
        }
        return out;
    });
    auto executor = co_await asio::this_coro::executor;
    std::vector<zr_rt::JoinHandle<std::optional<zr_mc::java::JavaInstall>>> probes;
    for (auto& candidate : candidates)
        probes.push_back(zr_rt::spawn(executor, detect::probe_candidate(candidate), "java candidate probe"));
    std::vector<zr_mc::java::JavaInstall> found;
    for (auto& probe : probes) {
        auto joined = co_await probe.join();
        if (joined && *joined && !runtime::is_managed_runtime_path(game_.data_dir, (*joined)->path))
            found.push_back(std::move(**joined));
    }
    std::lock_guard lock(scan_mutex_);
    scanned_ = found;
    scanned_at_ = std::chrono::steady_clock::now();
    co_return found;
}

bool JavaService::known_system_java(const fs::path& path) {
    std::lock_guard lock(scan_mutex_);
    return std::any_of(scanned_.begin(), scanned_.end(), [&](const auto& install) { return install.path == path; });
}

void install_service(std::shared_ptr<JavaService> service) {
    std::lock_guard lock(service_mutex);
    installed_service = std::move(service);
}

std::shared_ptr<JavaService> current_service() {
    std::lock_guard lock(service_mutex);
    return installed_service;
}

std::optional<std::string> loopback_game_origin(std::string_view origin) {
    for (std::string_view host : {"http://127.0.0.1:", "http://localhost:", "http://[::1]:"}) {
        if (!origin.starts_with(host)) continue;
        auto port = origin.substr(host.size());
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        return std::string(origin);
    }
    return std::nullopt;
}

zr_mc::paths::GamePaths launcher_game_paths(const state::AppState& state) {
    zr_mc::paths::GamePaths game;
    const char* stand_in = std::getenv("ZORVANTA_LAUNCHER_STAND_IN_GAME_SERVERS");
    auto origin = stand_in != nullptr && stand_in[0] != '\0' ? loopback_game_origin(stand_in) : std::nullopt;
    if (stand_in != nullptr && stand_in[0] != '\0' && !origin)
        ZR_WARN("zorvanta_launcher_lib::commands::java", "stand-in game servers refused: not a loopback origin");
    if (origin) {
        game.servers.version_manifest = *origin + "/mc/game/version_manifest_v2.json";
        game.servers.asset_objects = *origin + "/objects";
        game.servers.libraries = *origin + "/libraries";
        game.servers.maven_central = *origin + "/maven";
        game.java_runtime_index_url = *origin + "/java-runtimes.json";
        ZR_INFO("zorvanta_launcher_lib::commands::java", "game servers are a stand-in", {"origin", *origin});
    }
    game.data_dir = state.data_dir();
    game.platform = zr_mc::paths::host_platform();
    zr_net::client::ClientConfig config;
    config.user_agent = state.user_agent();
    if (auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(10)))
        game.client = std::make_shared<zr_net::client::HttpClient>(std::move(*client));
    return game;
}

std::expected<runtime::SwapOutcome, zr_mc::Error> apply_staged_runtime(state::AppState& state, const fs::path& folder) {
    std::lock_guard preparing(state.preparing_launch_mutex);
    if (state.preparing_launch)
        return runtime::SwapOutcome{runtime::SwapOutcome::Kind::InUse, {}};
    bool games_running = false;
    {
        std::lock_guard games(state.running_games_mutex);
        games_running = std::any_of(state.running_games.begin(), state.running_games.end(),
                                    [](const state::RunningGame& game) { return !game.ended; });
    }
    if (games_running)
        return runtime::SwapOutcome{runtime::SwapOutcome::Kind::InUse, {}};
    return managed::swap_staged_runtime(folder);
}

asio::awaitable<std::expected<runtime::SwapOutcome, zr_mc::Error>> update_runtime(std::shared_ptr<JavaService> service,
                                                                                  std::string component,
                                                                                  std::string platform,
                                                                                  bool wait_for_games) {
    auto job = service->begin_job();
    const auto& game = service->game();
    auto folder = runtime::runtime_dir(game.data_dir, component, platform);
    if (!folder)
        co_return std::unexpected(std::move(folder.error()));
    auto marker = co_await runtime::read_marker(*folder);
    if (!marker)
        co_return std::unexpected(zr_mc::Error::not_found("Java runtime " + component + "/" + platform));
    auto fetch = runtime::download_runtime_index(game);
    auto index = co_await std::move(fetch);
    if (!index)
        co_return std::unexpected(std::move(index.error()));
    auto by_platform = index->find(platform);
    if (by_platform == index->end() || !by_platform->second.contains(component) ||
        by_platform->second.at(component).empty())
        co_return runtime::SwapOutcome{runtime::SwapOutcome::Kind::NothingStaged, {}};
    auto entry = by_platform->second.at(component).front();
    if (entry.manifest.sha1 == marker->manifest_sha1)
        co_return runtime::SwapOutcome{runtime::SwapOutcome::Kind::NothingStaged, {}};
    ZR_INFO(log_target, "updating a Java runtime", {"component", component}, {"version", entry.version.name});
    runtime::EnsureOptions options;
    auto stage = managed::stage_runtime_update(game, component, platform, entry, options);
    auto staged = co_await std::move(stage);
    if (!staged)
        co_return std::unexpected(std::move(staged.error()));
    while (true) {
        auto state = service->app_state();
        if (!state)
            co_return runtime::SwapOutcome{runtime::SwapOutcome::Kind::InUse, {}};
        auto target = *folder;
        std::expected<runtime::SwapOutcome, zr_mc::Error> outcome;
        try {
            outcome = co_await zr_rt::spawn_blocking([&] { return apply_staged_runtime(*state, target); });
        } catch (const std::exception&) {
            co_return runtime::SwapOutcome{runtime::SwapOutcome::Kind::InUse, {}};
        }
        if (!outcome || outcome->kind != runtime::SwapOutcome::Kind::InUse || !wait_for_games || service->stopped())
            co_return outcome;
        state.reset();
        co_await service->wait_for_wake(std::chrono::seconds(30));
    }
}

namespace {

// Staged builds that waited for a game to end are swapped in without asking the network.
asio::awaitable<void> apply_waiting_builds(std::shared_ptr<JavaService> service) {
    const auto& game = service->game();
    auto installed =
        co_await zr_rt::spawn_blocking([&] { return managed::list_managed_runtimes(game.data_dir, game.platform.os); });
    for (const auto& runtime_info : installed) {
        auto state = service->app_state();
        if (!runtime_info.staged || !state)
            continue;
        std::expected<runtime::SwapOutcome, zr_mc::Error> outcome;
        try {
            outcome = co_await zr_rt::spawn_blocking([&] { return apply_staged_runtime(*state, runtime_info.folder); });
        } catch (const std::exception&) {
            continue;
        }
        if (!outcome)
            ZR_WARN(log_target, "could not apply a Java runtime update", {"error", zr_mc::to_string(outcome.error())});
    }
}

}  // namespace

asio::awaitable<void> runtime_update_loop(std::shared_ptr<JavaService> service) {
    while (!service->stopped()) {
        auto waiting = apply_waiting_builds(service);
        co_await std::move(waiting);
        const auto& game = service->game();
        auto schedule = co_await zr_rt::spawn_blocking([&] { return runtime::read_update_schedule(game.data_dir); });
        auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
        if (runtime::update_check_due(schedule, now)) {
            auto installed = co_await zr_rt::spawn_blocking(
                [&] { return managed::list_managed_runtimes(game.data_dir, game.platform.os); });
            bool fetched = true;
            for (const auto& runtime_info : installed) {
                if (service->stopped())
                    break;
                auto update = update_runtime(service, runtime_info.component, runtime_info.platform, false);
                auto outcome = co_await std::move(update);
                if (!outcome) {
                    if (outcome.error().kind == zr_mc::ErrorKind::Network)
                        fetched = false;
                    ZR_WARN(log_target, "runtime update failed", {"component", runtime_info.component},
                            {"error", zr_mc::to_string(outcome.error())});
                } else if (outcome->kind == runtime::SwapOutcome::Kind::InUse) {
                    ZR_INFO(log_target, "runtime update stopped; it resumes later",
                            {"component", runtime_info.component});
                }
            }
            if (!installed.empty()) {
                schedule.last_attempt = now;
                if (fetched)
                    schedule.last_success = now;
                auto written = co_await zr_rt::spawn_blocking(
                    [&] { return runtime::write_update_schedule(schedule, game.data_dir); });
                if (!written)
                    ZR_WARN(log_target, "could not record the Java update check",
                            {"error", zr_mc::to_string(written.error())});
            }
        }
        co_await service->wait_for_wake(std::chrono::duration_cast<std::chrono::milliseconds>(update_look_every));
    }
}

error::CmdError cmd_error(const zr_mc::Error& failure) {
    auto details = zr_mc::to_string(failure);
    switch (failure.kind) {
        case zr_mc::ErrorKind::Cancelled:
            return error::CmdError::cancelled(details);
        case zr_mc::ErrorKind::NotEnoughRoom:
            return error::CmdError::disk_space(failure.required, failure.free, details);
        case zr_mc::ErrorKind::Network:
            if (failure.is_cancelled()) return error::CmdError::cancelled(details);
            if (failure.is_disk_full()) return error::CmdError::disk_full(details);
            return error::CmdError::make("AG",
                                         error::pick("The connection dropped during the download. Try again.",
                                                     "İndirme sırasında bağlantı sorunu oldu. Tekrar dene."),
                                         details);
        case zr_mc::ErrorKind::Java:
        case zr_mc::ErrorKind::NotSupported:
            return error::CmdError::make(
                "JAVA",
                error::pick("Couldn't get the right Java ready for this version. Set Java to Automatic in the "
                            "instance settings.",
                            "Bu sürüm için uygun Java hazırlanamadı. Kurulum ayarlarından Java'yı Otomatik'e al."),
                details);
        case zr_mc::ErrorKind::Offline:
            return error::CmdError::make("CEVRIMDISI",
                                         error::pick("This needs an internet connection.",
                                                     "Bunun için internet bağlantısı gerekiyor."),
                                         details);
        case zr_mc::ErrorKind::Archive:
        case zr_mc::ErrorKind::VersionNotFound:
        case zr_mc::ErrorKind::Process:
        case zr_mc::ErrorKind::Io:
        case zr_mc::ErrorKind::InvalidData:
        case zr_mc::ErrorKind::NotFound:
        case zr_mc::ErrorKind::AlreadyExists:
        case zr_mc::ErrorKind::InvalidJson:
        case zr_mc::ErrorKind::Trash:
        case zr_mc::ErrorKind::ServerPing:
            return error::CmdError::unexpected_with(details);
    }
    return error::CmdError::unexpected_with(details);
}

}  // namespace zorvanta_launcher_lib::commands::java
