#include "zr_testkit/keyring.hpp"

#include "zr_testkit/display.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

namespace {

struct Ran {
    int status = -1;
    std::string output;
};

// Runs a fixed shell command line and collects its standard output.
Ran run(const std::string& command) {
    Ran ran;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return ran;
    char buffer[256];
    while (std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe))
        ran.output.append(buffer, read);
    const int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

TEST(TestKeyring, StoresReadsAndClearsASecretThroughLibsecret) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto keyring = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(keyring) << keyring.error();

    EXPECT_EQ(run("printf 'gizli-token' | secret-tool store --label='Zorvanta test kit' zr-testkit probe").status, 0);
    auto found = run("secret-tool lookup zr-testkit probe");
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.output, "gizli-token");
    EXPECT_TRUE(std::filesystem::exists((*keyring)->data_home() / "keyrings/login.keyring"));

    EXPECT_EQ(run("secret-tool clear zr-testkit probe").status, 0);
    auto gone = run("secret-tool lookup zr-testkit probe");
    EXPECT_NE(gone.status, 0);
    EXPECT_EQ(gone.output, "");
}

TEST(TestKeyring, StopsItsDaemonAndStartsAFreshOne) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    auto first = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(first) << first.error();
    const int pid = (*first)->pid();
    const auto folder = (*first)->data_home().parent_path();
    ASSERT_EQ(run("printf 'one' | secret-tool store --label='Zorvanta test kit' zr-testkit restart").status, 0);
    first->reset();
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(folder));

    auto second = zr_testkit::TestKeyring::start();
    ASSERT_TRUE(second) << second.error();
    EXPECT_NE((*second)->pid(), pid);
    EXPECT_NE(run("secret-tool lookup zr-testkit restart").status, 0);
}

TEST(TestKeyring, RefusesABusThatIsNotPrivate) {
    const char* marker = std::getenv("ZR_DISPLAY_READY");
    const std::optional<std::string> saved = marker ? std::optional<std::string>(marker) : std::nullopt;
    ::unsetenv("ZR_DISPLAY_READY");
    auto keyring = zr_testkit::TestKeyring::start();
    if (saved)
        ::setenv("ZR_DISPLAY_READY", saved->c_str(), 1);
    ASSERT_FALSE(keyring);
    EXPECT_TRUE(keyring.error().starts_with("refusing to start a test keyring")) << keyring.error();
}

}  // namespace
