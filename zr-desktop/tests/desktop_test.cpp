#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <thread>

#include "zr_desktop/link.hpp"
#include "zr_desktop/process.hpp"
#include "zr_desktop/window.hpp"

namespace {

using namespace zr_desktop;
using namespace zr_desktop::link;

TEST(DeepLinkJson, TaggedByKind) {
    EXPECT_EQ(to_json_text(DeepLink{DeepLink::Home{}}), R"({"kind":"home"})");
    EXPECT_EQ(to_json_text(DeepLink{DeepLink::PlayInstance{"abc"}}), R"({"kind":"playInstance","id":"abc"})");
    EXPECT_EQ(to_json_text(DeepLink{DeepLink::Friend{"ZRV-ABCD-EFGH"}}), R"({"kind":"friend","code":"ZRV-ABCD-EFGH"})");
    EXPECT_EQ(to_json_text(DeepLink{DeepLink::Crew{"ABCD-EFGH-JKMN"}}), R"({"kind":"crew","link":"ABCD-EFGH-JKMN"})");
    EXPECT_EQ(to_json_text(DeepLink{DeepLink::Diz{}}), R"({"kind":"diz"})");
}

TEST(InstanceId, Rules) {
    EXPECT_TRUE(is_valid_instance_id("My_Pack-1.20.1"));
    EXPECT_TRUE(is_valid_instance_id(std::string(64, 'a')));
    for (auto bad : {"", ".", "..", "a/b", "a b", "ş"}) EXPECT_FALSE(is_valid_instance_id(bad)) << bad;
    EXPECT_FALSE(is_valid_instance_id(std::string(65, 'a')));
}

TEST(ProcessAlive, LivingZombieAndGone) {
    auto self = process_alive(static_cast<std::uint32_t>(::getpid()));
    ASSERT_TRUE(self);
    auto now = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
    EXPECT_LE(*self, now + 1);

    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    // Wait until the child has ended but is not yet reaped: a zombie.
    for (int i = 0; i < 200 && process_alive(static_cast<std::uint32_t>(child)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(process_alive(static_cast<std::uint32_t>(child)));
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(process_alive(static_cast<std::uint32_t>(child)));
    EXPECT_FALSE(process_alive(0));
}

// The boot time is read from the wall clock, which may be stepped while a game runs: the start
// time in seconds then reads one more for the same process. A wait for the game's end must not
// take that for its end; only the process's end ends it.
TEST(WaitProcessExit, AClockStepIsNotTheEnd) {
    std::ifstream stat("/proc/stat");
    std::string word;
    std::uint64_t booted = 0;
    while (stat >> word)
        if (word == "btime" && (stat >> booted)) break;
    ASSERT_GT(booted, 0u);
    std::atomic<std::uint64_t> step{0};
    set_boot_time_source_for_test([&] { return std::optional<std::uint64_t>(booted + step.load()); });

    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto started = process_alive(static_cast<std::uint32_t>(child));
    ASSERT_TRUE(started);
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        wait_process_exit(static_cast<std::uint32_t>(child), *started, std::chrono::milliseconds(10));
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    step = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(returned.load());
    // The stepped reading is what the process table says now; the identity check follows it.
    EXPECT_EQ(process_alive(static_cast<std::uint32_t>(child)), *started + 1);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    waiter.join();
    EXPECT_TRUE(returned.load());
    set_boot_time_source_for_test({});
}

// A shell that started `sleep 60` and waits for it; `own_group` makes the shell lead a
// process group of its own. The sleeper's id is 0 when it never showed.
struct ShellWithSleeper {
    pid_t shell = -1;
    std::uint32_t sleeper = 0;
};

ShellWithSleeper start_shell_with_sleeper(bool own_group) {
    const auto note = std::filesystem::temp_directory_path() / ("zr-tree-" + std::to_string(::getpid()));
    ShellWithSleeper started;
    started.shell = ::fork();
    if (started.shell == 0) {
        if (own_group) ::setpgid(0, 0);
        const std::string script = "sleep 60 & echo $! > '" + note.string() + "'; wait";
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 500 && started.sleeper == 0; ++i) {
        std::ifstream in(note);
        if (!(in >> started.sleeper)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::filesystem::remove(note);
    return started;
}

bool gone_soon(std::uint32_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (!process_alive(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(CloseProcessTree, EndsTheProcessAndWhatItStarted) {
    const auto [shell, grandchild] = start_shell_with_sleeper(false);
    ASSERT_NE(grandchild, 0u);
    EXPECT_EQ(close_process_tree(static_cast<std::uint32_t>(shell)), 2u);
    int status = 0;
    ASSERT_EQ(::waitpid(shell, &status, 0), shell);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(gone_soon(grandchild));
    // The shell is reaped: its number names no process now.
    EXPECT_EQ(close_process_tree(static_cast<std::uint32_t>(shell)), 0u);
    EXPECT_EQ(close_process_tree(0), 0u);
}

TEST(FirstStartSize, Table) {
    struct Case { double w, h; std::uint32_t width, height; };
    const Case cases[] = {
        {1920, 1080, 1200, 712}, {2560, 1440, 1280, 760}, {1366, 768, 1024, 640},
        {0, 1080, 1200, 712}, {1920, -1, 1200, 712}, {NAN, 1080, 1200, 712}, {INFINITY, 1080, 1200, 712},
        {1280, 600, 1024, 640},
    };
    for (const auto& c : cases) {
        auto [width, height] = first_start_size(c.w, c.h);
        EXPECT_EQ(width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(height, c.height) << c.w << "x" << c.h;
    }
}

}  // namespace

TEST(KillProcess, OnlyTheSameProcessAndItsGroupAreKilled) {
    const auto [leader, member] = start_shell_with_sleeper(true);
    ASSERT_NE(member, 0u);
    const auto id = static_cast<std::uint32_t>(leader);
    std::vector<std::uint32_t> pids;
    for (const auto& entry : process_group_members(id)) pids.push_back(entry.pid);
    EXPECT_THAT(pids, ::testing::UnorderedElementsAre(id, member));
    const auto started = process_alive(id);
    ASSERT_TRUE(started);
    EXPECT_FALSE(kill_process(id, *started + 1));  // a foreign start time: left alone
    EXPECT_TRUE(process_alive(id));
    EXPECT_TRUE(kill_process(id, *started));
    int status = 0;
    ASSERT_EQ(::waitpid(leader, &status, 0), leader);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(gone_soon(member));
    EXPECT_FALSE(kill_process(id, *started));
    wait_process_exit(id, *started, std::chrono::milliseconds(10));  // returns at once: gone
}
