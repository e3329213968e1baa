#include "aot/aot.hpp"

#include "state/app_state.hpp"
#include "zr_mc/java/detect.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/process.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>

#include <sys/statvfs.h>

namespace zorvanta_launcher_lib::aot {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace model = zr_mc::launch::aot;

namespace {

constexpr std::string_view log_target = "zorvanta_launcher_lib::aot";
constexpr std::uint64_t training_space = 2'147'483'647ull;

struct RunSlot {
    std::mutex mutex;
    std::optional<commands::CancelToken> token;
    std::uint64_t generation = 0;
};

RunSlot& run_slot() {
    static RunSlot slot;
    return slot;
}

std::atomic<std::uint64_t> generations{0};

bool games_running(state::AppState& state) {
    std::lock_guard lock(state.running_games_mutex);
    return std::any_of(state.running_games.begin(), state.running_games.end(),
                       [](const state::RunningGame& game) { return !game.ended; });
}

}  // namespace

std::atomic<bool>& aot_cache_flag() {
    static std::atomic<bool> flag{false};
    return flag;
}

fs::path aot_folder(const fs::path& data_dir) { return data_dir / "cache" / "aot"; }

std::optional<std::uint64_t> available_space(const fs::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.f_bavail) * (info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
}

std::optional<StartPlan> plan_launch(std::uint32_t java_major, const fs::path& java_home,
                                     const zr_mc::launch::command::GameCommand& command, const fs::path& client_jar,
                                     std::string_view instance_id, const fs::path& folder) {
    auto key = model::aot_cache_key(command, java_major, java_home, client_jar);
    if (!key)
        return std::nullopt;
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    auto space = available_space(folder);
    bool enough = space && *space > training_space;
    auto plan = model::plan_aot_cache(folder, instance_id, *key, enough);
    ZR_INFO(log_target, "AOT cache plan", {"key", *key}, {"plan", std::string(model::to_string(plan.kind))});
    return StartPlan{folder, std::string(instance_id), *key, plan};
}

bool prepare_aot_training(const StartPlan& plan, const fs::path& java,
                          const zr_mc::launch::command::GameCommand& command) {
    auto begin = command.args.begin() + static_cast<std::ptrdiff_t>(std::min(command.prefix_len, command.args.size()));
    auto end = command.args.begin() +
               static_cast<std::ptrdiff_t>(std::clamp(command.main_class_index, command.prefix_len, command.args.size()));
    auto written = model::prepare_training_files(plan.folder, plan.instance_id, plan.key, java, {begin, end});
    if (!written) {
        ZR_WARN(log_target, "AOT training not prepared; a normal start", {"error", zr_mc::to_string(written.error())});
        return false;
    }
    return true;
}

void after_game(const std::shared_ptr<state::AppState>& state, const std::optional<StartPlan>& plan,
                const std::optional<CrashFacts>& crash, bool got_through_opening, asio::any_io_executor executor) {
    if (plan && plan->plan.kind == model::PlanKind::Use && crash) {
        if (!got_through_opening) {
            ZR_WARN(log_target, "a game with an AOT cache crashed while it opened; that cache is not used again",
                    {"instance", plan->instance_id});
            model::give_up_aot_cache(plan->folder, plan->instance_id, plan->key);
        } else if ((crash->suspect == "native/jvm" || crash->suspect == "native/java-code") &&
                   crash->native_kind != "oom") {
            ZR_WARN(log_target, "the JVM of a game with an AOT cache crashed; that cache is not used again",
                    {"instance", plan->instance_id});
            model::give_up_aot_cache(plan->folder, plan->instance_id, plan->key);
        }
    } else if (plan && plan->plan.kind == model::PlanKind::Train) {
        std::error_code ec;
        bool recorded = fs::is_regular_file(model::aot_file_path(plan->folder, plan->instance_id, plan->key, "aotconf"), ec);
        ZR_INFO(log_target, "AOT training game ended", {"crashed", crash.has_value()}, {"recorded", recorded});
        if (crash)
            model::give_up_aot_cache(plan->folder, plan->instance_id, plan->key);
    }
    schedule_creation(state, std::move(executor));
}

void schedule_creation(const std::shared_ptr<state::AppState>& state, asio::any_io_executor executor) {
    if (!aot_cache_flag().load() || !state || games_running(*state))
        return;
    auto& slot = run_slot();
    commands::CancelToken token;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(slot.mutex);
        if (slot.token)
            return;
        generation = ++generations;
        slot.token = token;
        slot.generation = generation;
    }
    zr_rt::spawn(executor,
                 run_creation(aot_folder(state->data_dir()), token, generation, launcher_known_java(state->data_dir())),
                 "aot creation");
}

void pause_creation() {
    auto& slot = run_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.token) {
        slot.token->cancel();
        slot.token.reset();
    }
}

bool creation_running() {
    auto& slot = run_slot();
    std::lock_guard lock(slot.mutex);
    return slot.token.has_value();
}

namespace {

enum class Ended { Exited, Paused, TimedOut };

asio::awaitable<std::pair<Ended, std::optional<int>>> wait_for_creation(zr_rt::Child& child,
                                                                        const commands::CancelToken& token,
                                                                        std::chrono::milliseconds limit) {
    using namespace asio::experimental::awaitable_operators;
    auto exit_task = child.wait();
    auto cancel_task = token.wait();
    auto timer_task = zr_rt::sleep_for(limit);
    auto first = co_await (std::move(exit_task) || std::move(cancel_task) || std::move(timer_task));
    if (first.index() == 0)
        co_return std::make_pair(Ended::Exited, std::get<0>(first).code);
    co_return std::make_pair(first.index() == 1 ? Ended::Paused : Ended::TimedOut, std::optional<int>());
}

}  // namespace

TrustedJava launcher_known_java(fs::path data_dir) {
    return [data_dir = std::move(data_dir)](const fs::path& java) {
        if (zr_mc::java::runtime::is_managed_runtime_path(data_dir, java))
            return true;
        std::error_code ec;
        auto wanted = fs::canonical(java, ec);
        if (ec)
            return false;
        for (const auto& found : zr_mc::java::detect::find_java_installs()) {
            auto candidate = fs::canonical(found, ec);
            if (!ec && candidate == wanted)
                return true;
        }
        return false;
    };
}

asio::awaitable<void> run_creation(fs::path folder, commands::CancelToken token, std::uint64_t generation,
                                   TrustedJava trusted, std::chrono::milliseconds limit) {
    auto jobs = co_await zr_rt::spawn_blocking([&] { return model::pending_cache_creations(folder); });
    auto executor = co_await asio::this_coro::executor;
    for (const auto& job : jobs) {
        if (token.is_cancelled())
            break;
        auto part = model::aot_file_path(folder, job.instance, job.key, "aot.part");
        std::error_code ignored;
        fs::remove(part, ignored);
        auto started = std::chrono::steady_clock::now();
        auto elapsed_ms = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
                .count();
        };
        zr_rt::ProcessOptions options;
        options.program = job.java;
        options.args = {"-XX:AOTMode=create", "-XX:AOTConfiguration=" + job.aotconf.string(),
                        "-XX:AOTCache=" + part.string(), "@" + job.args.string()};
        options.working_dir = folder;
        options.stdin_mode = options.stdout_mode = options.stderr_mode = zr_rt::Stdio::Null;
        bool allowed = co_await zr_rt::spawn_blocking([&] { return trusted && trusted(job.java); });
        std::optional<int> status;
        bool succeeded = false;
        auto child = allowed ? zr_rt::spawn_process(executor, std::move(options))
                             : std::unexpected(std::make_error_code(std::errc::permission_denied));
        if (!allowed) {
            ZR_WARN(log_target, "the recorded Java is not one the launcher knows; not started", {"java", job.java});
        } else if (!child) {
            ZR_WARN(log_target, "could not start the AOT cache creation", {"error", child.error().message()},
                    {"java", job.java});
        } else {
            auto waiting = wait_for_creation(*child, token, limit);
            auto [ended, code] = co_await std::move(waiting);
            if (ended != Ended::Exited) {
                child->kill_group(SIGKILL);
                co_await child->wait();
            }
            if (ended == Ended::Paused) {
                fs::remove(part, ignored);
                ZR_INFO(log_target, "AOT cache creation paused for a game", {"instance", job.instance});
                break;
            }
            status = code;
            std::error_code size_error;
            auto size = fs::file_size(part, size_error);
            if (ended == Ended::Exited && code == 0 && !size_error && size > 0) {
                std::error_code renamed;
                fs::rename(part, job.aot, renamed);
                succeeded = !renamed;
                if (succeeded) {
                    for (const auto& done : {job.aotconf, job.args, model::aot_file_path(folder, job.instance, job.key, "java")})
                        fs::remove(done, ignored);
                    ZR_INFO(log_target, "AOT cache created", {"instance", job.instance}, {"size", size},
                            {"elapsed_ms", elapsed_ms()});
                }
            }
        }
        if (!succeeded) {
            fs::remove(part, ignored);
            auto give_up = job;
            co_await zr_rt::spawn_blocking([&] { model::give_up_aot_cache(folder, give_up.instance, give_up.key); });
            ZR_WARN(log_target, "AOT cache creation failed; this setup starts without one", {"instance", job.instance},
                    {"status", status ? std::to_string(*status) : std::string("none")}, {"elapsed_ms", elapsed_ms()});
        }
    }
    auto& slot = run_slot();
    std::lock_guard lock(slot.mutex);
    if (slot.token && slot.generation == generation)
        slot.token.reset();
}

asio::awaitable<void> creation_after_start(std::shared_ptr<state::AppState> state) {
    co_await zr_rt::sleep_for(std::chrono::seconds(90));
    schedule_creation(state, co_await asio::this_coro::executor);
}

}  // namespace zorvanta_launcher_lib::aot
