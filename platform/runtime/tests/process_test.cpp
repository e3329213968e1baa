#include <zr_rt/process.hpp>
#include <zr_rt/runtime.hpp>
#include <zr_rt/time.hpp>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
namespace fs = std::filesystem;

std::shared_ptr<zr_rt::Runtime> make_process_runtime() {
    return *zr_rt::Runtime::create({.workers = 2, .blocking_threads = 2});
}

zr_rt::ProcessOptions shell(std::string script) {
    zr_rt::ProcessOptions options;
    options.program = "/bin/sh";
    options.args = {"-c", std::move(script)};
    return options;
}

zr_rt::Child start(zr_rt::Runtime& runtime, zr_rt::ProcessOptions options) {
    auto child = zr_rt::spawn_process(runtime.executor(), std::move(options));
    if (!child)
        throw std::system_error(child.error());
    return std::move(*child);
}

asio::awaitable<std::vector<std::string>> read_all(zr_rt::Child* child, zr_rt::Stream stream) {
    std::vector<std::string> lines;
    while (auto line = co_await child->read_line(stream))
        lines.push_back(*line);
    co_return lines;
}

// A process that is gone or a zombie no longer runs; a zombie reparented to a PID 1 that
// never reaps is still dead.
bool dead(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat)
        return true;
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool eventually(auto condition, std::chrono::milliseconds limit = 3s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zr-rt-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

TEST(Process, ReadsBothStreamsLineByLineInOrder) {
    auto runtime = make_process_runtime();
    auto child = start(*runtime, shell(R"(
        i=1
        while [ $i -le 300 ]; do echo "out $i"; echo "err $i" >&2; i=$((i+1)); done
        printf 'crlf\r\n'
        printf 'no line end'
        exit 3)"));
    auto [out, err, status] = zr_rt::block_on(*runtime, [](zr_rt::Child* child)
        -> asio::awaitable<std::tuple<std::vector<std::string>, std::vector<std::string>, zr_rt::ExitStatus>> {
        // Both streams read at once: reading one to its end first could block the child on the other.
        auto err = zr_rt::spawn(co_await asio::this_coro::executor, read_all(child, zr_rt::Stream::Stderr), "stderr");
        auto out = co_await read_all(child, zr_rt::Stream::Stdout);
        co_return std::tuple{out, *co_await err.join(), co_await child->wait()};
    }(&child));
    ASSERT_EQ(out.size(), 302u);
    ASSERT_EQ(err.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(out[i], "out " + std::to_string(i + 1));
        EXPECT_EQ(err[i], "err " + std::to_string(i + 1));
    }
    EXPECT_EQ(out[300], "crlf");
    EXPECT_EQ(out[301], "no line end");
    EXPECT_EQ(status.code, 3);
    EXPECT_FALSE(status.success());
    EXPECT_EQ(child.try_wait()->code, 3);
}

TEST(Process, ReportsExitCodesAndSignalDeaths) {
    auto runtime = make_process_runtime();
    struct Case { std::string script; std::optional<int> code, signal; };
    const Case cases[] = {
        {"exit 0", 0, std::nullopt},
        {"exit 42", 42, std::nullopt},
        {"kill -TERM $$", std::nullopt, SIGTERM},
        {"kill -KILL $$", std::nullopt, SIGKILL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto child = start(*runtime, shell(c.script));
        auto status = zr_rt::block_on(*runtime, child.wait());
        EXPECT_EQ(status.code, c.code);
        EXPECT_EQ(status.signal, c.signal);
        EXPECT_EQ(status.success(), c.code == 0);
        // A second wait returns the same status at once.
        EXPECT_EQ(zr_rt::block_on(*runtime, child.wait()).signal, c.signal);
    }
}

TEST(Process, KillGroupEndsTheChildsOwnChildrenToo) {
    auto runtime = make_process_runtime();
    auto child = start(*runtime, shell("sleep 30 & echo $!; wait"));
    auto grandchild = zr_rt::block_on(*runtime, child.read_line(zr_rt::Stream::Stdout));
    ASSERT_TRUE(grandchild);
    const int grandchild_pid = std::stoi(*grandchild);
    EXPECT_FALSE(dead(grandchild_pid));
    EXPECT_TRUE(child.kill_group(SIGKILL));
    auto status = zr_rt::block_on(*runtime, zr_rt::timeout(5s, child.wait()));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
    EXPECT_TRUE(eventually([&] { return dead(grandchild_pid); }));
}

TEST(Process, KillWithoutAGroupOfItsOwnSignalsTheChildAlone) {
    auto runtime = make_process_runtime();
    auto options = shell("exec sleep 30");
    options.new_process_group = false;  // shares our group: a group kill would hit this test too
    auto child = start(*runtime, options);
    EXPECT_TRUE(child.kill_group(SIGTERM));
    EXPECT_EQ(zr_rt::block_on(*runtime, child.wait()).signal, SIGTERM);
}

TEST(Process, DroppedChildKeepsRunningAndIsReaped) {
    auto runtime = make_process_runtime();
    TempDir dir;
    const auto marker = dir.path() / "finished";
    // Far more output than a pipe holds: without draining, the child would block for ever.
    int pid = start(*runtime, shell("sleep 0.2; head -c 2000000 /dev/zero; head -c 300000 /dev/zero >&2; "
                                    "echo done > '" + marker.string() + "'")).pid();
    EXPECT_TRUE(eventually([&] { return fs::exists(marker); }, 5s));
    // Reaped in the background: no zombie of ours is left to collect. WNOWAIT looks without
    // collecting, so the test never takes the status from the reaper.
    EXPECT_TRUE(eventually([&] {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
    }));
}

TEST(Process, EnvironmentWorkingFolderAndStdin) {
    auto runtime = make_process_runtime();
    TempDir dir;
    auto options = shell(R"sh(read line; echo "$line|$GREETING|${HOME-unset}|$(pwd)")sh");
    options.environment = std::map<std::string, std::string>{{"GREETING", "merhaba"}};
    options.working_dir = dir.path();
    options.stdin_mode = zr_rt::Stdio::Pipe;
    auto child = start(*runtime, options);
    EXPECT_TRUE(child.write_stdin("selam\n"));
    auto line = zr_rt::block_on(*runtime, child.read_line(zr_rt::Stream::Stdout));
    EXPECT_EQ(line, "selam|merhaba|unset|" + fs::canonical(dir.path()).string());
    EXPECT_TRUE(zr_rt::block_on(*runtime, child.wait()).success());
    // The child is gone and its stdin closed: the write fails instead of raising SIGPIPE.
    EXPECT_FALSE(child.write_stdin("more\n"));
    EXPECT_EQ(zr_rt::block_on(*runtime, child.read_line(zr_rt::Stream::Stderr)), std::nullopt);
}

TEST(Process, AStatusTakenElsewhereStillEndsTheWait) {
    auto runtime = *zr_rt::Runtime::create({.workers = 1, .blocking_threads = 1});
    // The only worker is held, so the exit watcher cannot run before the stray waitpid below.
    std::promise<void> gate;
    asio::post(runtime->executor(), [opened = gate.get_future().share()] { opened.wait(); });
    auto child = start(*runtime, shell("exit 5"));
    ASSERT_EQ(::waitpid(child.pid(), nullptr, 0), child.pid());
    gate.set_value();
    auto status = zr_rt::block_on(*runtime, zr_rt::timeout(5s, child.wait()));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, std::nullopt);
    EXPECT_EQ(status->signal, std::nullopt);
    EXPECT_FALSE(status->success());
}

TEST(Process, SpawnFailuresAreErrors) {
    auto runtime = make_process_runtime();
    TempDir dir;
    struct Case { std::string name; zr_rt::ProcessOptions options; std::errc error; };
    zr_rt::ProcessOptions missing;
    missing.program = dir.path() / "no-such-program";
    zr_rt::ProcessOptions not_on_path;
    not_on_path.program = "zr-no-such-program-on-path";
    zr_rt::ProcessOptions bad_folder = shell("true");
    bad_folder.working_dir = dir.path() / "missing";
    // Text the system cannot carry is refused rather than cut short.
    zr_rt::ProcessOptions nul_argument = shell(std::string("echo safe\0; echo cut", 20));
    zr_rt::ProcessOptions equals_in_name = shell("true");
    equals_in_name.environment = std::map<std::string, std::string>{{"PATH=/tmp:x", "y"}};
    const Case cases[] = {
        {"missing program", missing, std::errc::no_such_file_or_directory},
        {"not on PATH", not_on_path, std::errc::no_such_file_or_directory},
        {"missing working folder", bad_folder, std::errc::no_such_file_or_directory},
        {"NUL in an argument", nul_argument, std::errc::invalid_argument},
        {"= in a variable name", equals_in_name, std::errc::invalid_argument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto child = zr_rt::spawn_process(runtime->executor(), c.options);
        ASSERT_FALSE(child);
        EXPECT_TRUE(child.error() == c.error) << child.error().message();
    }
}

}  // namespace

namespace {

TEST(Process, ATakenStreamIsReadOnItsOwnToItsEnd) {
    auto runtime = make_process_runtime();
    auto child = start(*runtime, shell("printf 'a\\nbc'; printf 'x' >&2; exit 0"));
    auto out = child.take_stream(zr_rt::Stream::Stdout);
    ASSERT_TRUE(out);
    EXPECT_FALSE(child.take_stream(zr_rt::Stream::Stdout));  // taken once
    auto text = zr_rt::block_on(*runtime, [](zr_rt::PipeReader* reader) -> asio::awaitable<std::string> {
        std::string all;
        char buffer[2];
        for (;;) {
            auto size = co_await reader->read_some(buffer);
            if (!size || *size == 0)
                co_return all;
            all.append(buffer, *size);
        }
    }(&*out));
    EXPECT_EQ(text, "a\nbc");
    // The other stream stays with the Child.
    EXPECT_EQ(zr_rt::block_on(*runtime, child.read_line(zr_rt::Stream::Stderr)), std::optional<std::string>("x"));
    EXPECT_EQ(zr_rt::block_on(*runtime, child.wait()).code, 0);
}

}  // namespace
