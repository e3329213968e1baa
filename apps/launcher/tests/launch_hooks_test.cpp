// The player's commands before and after a game: their outcome texts, their environment, and
// that a time limit or a cancel ends every process they started.
#include <signal.h>

#include <fstream>
#include <thread>

#include "commands/launch/hooks.hpp"
#include "support.hpp"
#include "zr_rt/runtime.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::commands::launch;
using zorvanta_launcher_lib::commands::CancelToken;
using zorvanta_launcher_lib::testing::TempDir;
using zorvanta_launcher_lib::commands::CancelToken;
namespace fs = std::filesystem;

// Alive and not a zombie waiting to be reaped.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

pid_t read_pid(const fs::path& file) {
    for (int i = 0; i < 100 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return static_cast<pid_t>(std::stol(zr_testkit::read_file(file)));
}

struct LaunchHooks : ::testing::Test {
    TempDir temp;
    std::shared_ptr<zr_rt::Runtime> runtime;
    void SetUp() override {
        zr_rt::RuntimeOptions options;
        options.workers = 1;
        options.blocking_threads = 1;
        runtime = zr_rt::Runtime::create(options).value();
        error::set_language_probe([] { return true; });
    }
    void TearDown() override { runtime->shutdown(); }

    HookOutcome run(std::string command, std::optional<CancelToken> cancel = std::nullopt,
                    std::chrono::milliseconds limit = hook_time_limit) {
        return zr_rt::block_on(*runtime, run_hook_command(std::move(command), {{"INST_MC_DIR", temp.path().string()}},
                                                          temp.path(), cancel, limit));
    }
};

TEST_F(LaunchHooks, OutcomesAndEnvironment) {
    EXPECT_EQ(run("true").end, HookEnd::Done);
    auto failed = run("exit 3");
    EXPECT_EQ(failed.end, HookEnd::Failed);
    EXPECT_EQ(failed.failure, "the command exited with exit status: 3");
    auto killed = run("kill -TERM $$");
    EXPECT_EQ(killed.failure, "the command exited with signal: 15 (SIGTERM)");
    // Its own variable, in its own folder.
    EXPECT_EQ(run(R"(printf '%s|%s' "$INST_MC_DIR" "$PWD" > seen)").end, HookEnd::Done);
    EXPECT_EQ(zr_testkit::read_file(temp.path() / "seen"), temp.path().string() + "|" + temp.path().string());

    auto refused = zr_rt::block_on(*runtime, run_pre_launch_hook("exit 3", {}, temp.path(), CancelToken{}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, "ON-KOMUT");
    EXPECT_EQ(refused.error().message, "The command set to run before the game failed.");
    EXPECT_EQ(refused.error().details, "the command exited with exit status: 3");
}

TEST_F(LaunchHooks, TimeLimitAndCancelEndEveryProcessTheCommandStarted) {
    auto late = run("sleep 30 & echo $! > child; wait", std::nullopt, std::chrono::milliseconds(300));
    EXPECT_EQ(late.end, HookEnd::Failed);
    EXPECT_EQ(late.failure, "the command did not finish within 5 minutes");
    const auto child = read_pid(temp.path() / "child");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(running(child));

    fs::remove(temp.path() / "child");
    CancelToken cancel;
    std::thread canceller([cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel.cancel();
    });
    const auto began = std::chrono::steady_clock::now();
    auto stopped = run("sleep 30 & echo $! > child; wait", cancel);
    canceller.join();
    EXPECT_EQ(stopped.end, HookEnd::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    const auto second = read_pid(temp.path() / "child");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(running(second));

    // A command that ends by itself may leave a helper running; only a limit or a cancel ends it.
    EXPECT_EQ(run("sleep 30 > /dev/null 2>&1 & echo $! > helper").end, HookEnd::Done);
    const auto helper = read_pid(temp.path() / "helper");
    EXPECT_TRUE(running(helper));
    ::kill(helper, SIGKILL);
}

}  // namespace
