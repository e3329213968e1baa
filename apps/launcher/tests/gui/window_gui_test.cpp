// The main window's close rules inside one process: closing it while a job runs hides it,
// tells the page, and quits about three seconds after the job ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "context/context.hpp"
#include "startup/run.hpp"
#include "startup/window.hpp"
#include "state/app_state.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/runtime.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zorvanta_launcher_lib;

TEST(MainWindowGui, CloseWhileAJobRunsQuitsAfterTheJobEnds) {
    auto home = fs::temp_directory_path() / ("zr-window-" + std::to_string(std::random_device{}()));
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    ::setenv("ZORVANTA_LAUNCHER_DATA_DIR", (home / "data").c_str(), 1);

    auto runtime = *zr_rt::Runtime::create({2, 8 * 1024 * 1024, 2});
    zr_rt::install(runtime);
    zr_shell::set_runtime_executor(runtime->executor());
    std::string error;
    auto app = zr_shell::App::create(context::build_context(zr_shell::StoredAssets()).shell_setup(), &error);
    ASSERT_TRUE(app) << error;
    app->set_window_event_handler(shell::on_window_event);

    std::mutex mutex;
    std::vector<std::string> closed_payloads;
    app->listen("window-closed", [&](const std::string& payload) {
        std::lock_guard lock(mutex);
        closed_payloads.push_back(payload);
    });

    bool hidden_after_close = false;
    std::atomic<std::int64_t> job_ended_ms{0};
    auto started = std::chrono::steady_clock::now();
    auto since_start = [started] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    };

    // Started hidden: no late show of the window during the test.
    shell::set_process_arguments({"zorvanta-launcher", "--minimized"});
    int code = app->run([&](zr_shell::App& running) -> std::optional<std::string> {
        if (auto failed = setup(running)) return failed;
        // A watchdog, so that a launcher that never quits fails the test instead of hanging it.
        zr_rt::spawn(runtime->executor(), [](std::shared_ptr<zr_shell::App> app) -> boost::asio::awaitable<void> {
            co_await zr_rt::sleep_for(15s);
            app->exit(3);
        }(running.shared_from_this()));
        auto state = running.state<state::AppState>();
        auto window = running.window("main");
        window->show();
        auto job = std::make_shared<commands::JobGuard>(state->library_jobs->begin("backup-1"));
        window->close();
        hidden_after_close = !window->is_visible();
        // The job ends 1.5 s later, on the runtime.
        zr_rt::spawn(runtime->executor(), [](std::shared_ptr<commands::JobGuard> job, std::atomic<std::int64_t>* ended,
                                             std::function<std::int64_t()> now) -> boost::asio::awaitable<void> {
            co_await zr_rt::sleep_for(1500ms);
            job.reset();
            ended->store(now());
        }(std::move(job), &job_ended_ms, since_start));
        return std::nullopt;
    });
    auto quit_ms = since_start();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(hidden_after_close);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(closed_payloads, std::vector<std::string>{R"({"hint":null})"});
    }
    ASSERT_GT(job_ended_ms.load(), 0);
    auto after_job = quit_ms - job_ended_ms.load();
    EXPECT_GE(after_job, 1900) << after_job;
    EXPECT_LE(after_job, 4500) << after_job;
    std::error_code ignored;
    fs::remove_all(home, ignored);
}

}  // namespace
