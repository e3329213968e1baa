#include "zr_testkit/keyring.hpp"

#include "zr_testkit/display.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>

#include <libsecret/secret.h>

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

namespace {

const SecretSchema* probe_schema() {
    static const SecretSchema schema = {
        "org.zorvanta.TestKit.Probe", SECRET_SCHEMA_NONE, {{"probe", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}}, 0,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

std::optional<std::string> store_and_read(const char* probe, const char* secret) {
    GError* error = nullptr;
    if (!secret_password_store_sync(probe_schema(), SECRET_COLLECTION_DEFAULT, "Zorvanta test kit", secret, nullptr,
                                    &error, "probe", probe, nullptr)) {
        ADD_FAILURE() << "store: " << (error ? error->message : "failed");
        g_clear_error(&error);
        return std::nullopt;
    }
    gchar* found = secret_password_lookup_sync(probe_schema(), nullptr, &error, "probe", probe, nullptr);
    if (!found) {
        ADD_FAILURE() << "lookup: " << (error ? error->message : "nothing");
        g_clear_error(&error);
        return std::nullopt;
    }
    std::string value(found);
    secret_password_free(found);
    return value;
}

// libsecret keeps one Secret Service proxy and session per process; a keyring started after
// another must still be reachable from the same test binary.
TEST(TestKeyring, LibsecretInThisProcessReachesEachNewKeyring) {
    ZR_REQUIRE_PRIVATE_SESSION_BUS();
    for (const char* secret : {"first", "second"}) {
        SCOPED_TRACE(secret);
        auto keyring = zr_testkit::TestKeyring::start();
        ASSERT_TRUE(keyring) << keyring.error();
        EXPECT_EQ(store_and_read("in-process", secret), secret);
    }
}

}  // namespace
