#include "zr_data/identity.hpp"

#include "support.hpp"

namespace {

using zr_data::LauncherIdentity;
using namespace zr_data::testing;

TEST(LauncherIdentity, ReleaseIgnoresTheInstanceVariable) {
    for (std::optional<std::string_view> value : {std::optional<std::string_view>{}, std::optional<std::string_view>{"Bad!"}}) {
        auto identity = LauncherIdentity::resolve(false, value);
        ASSERT_TRUE(identity);
        EXPECT_EQ(*identity, LauncherIdentity::installed());
        EXPECT_EQ(identity->folder_name, "ZorvantaLauncher");
        EXPECT_EQ(identity->keychain_service, identity->identifier);
        EXPECT_EQ(identity->app_id, identity->identifier);
        EXPECT_EQ(identity->window_title("Zorvanta Launcher"), "Zorvanta Launcher");
    }
}

TEST(LauncherIdentity, DebugInstanceNames) {
    struct Case { std::optional<std::string_view> value; const char* name; };
    const std::string thirty_two(32, 'a');
    const Case good[] = {
        {std::nullopt, "dev"}, {"", "dev"}, {"   ", "dev"}, {"  alpha \t", "alpha"}, {"x-", "x-"},
        {thirty_two, thirty_two.c_str()}, {"\xff\xfe", "dev"},  // not UTF-8: the default
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.name);
        auto identity = LauncherIdentity::resolve(true, c.value);
        ASSERT_TRUE(identity) << identity.error();
        EXPECT_EQ(identity->instance, c.name);
        EXPECT_EQ(identity->identifier, std::string(zr_data::release_identifier) + ".debug." + c.name);
        EXPECT_EQ(identity->keychain_service, identity->identifier);
        EXPECT_EQ(identity->folder_name, std::string("ZorvantaLauncher-debug-") + c.name);
    }
    EXPECT_EQ(LauncherIdentity::resolve(true, std::nullopt)->window_title("Zorvanta Launcher"), "Zorvanta Launcher (debug dev)");

    const std::string thirty_three(33, 'a');
    const std::string_view bad[] = {" Alpha ", "a_b", "-x", thirty_three, "Bad!", "é"};
    for (auto value : bad) {
        SCOPED_TRACE(std::string(value));
        auto identity = LauncherIdentity::resolve(true, value);
        ASSERT_FALSE(identity);
        EXPECT_TRUE(identity.error().starts_with("ZORVANTA_LAUNCHER_INSTANCE must be 1-32 characters of a-z, 0-9 and '-' (got \""));
    }
    EXPECT_EQ(LauncherIdentity::resolve(true, " Alpha ").error(),
              "ZORVANTA_LAUNCHER_INSTANCE must be 1-32 characters of a-z, 0-9 and '-' (got \"Alpha\")");
}

TEST(RefuseInstalledRoot, SamePlaceInAnySpelling) {
    TempDir dir;
    auto installed = dir.path() / "share" / "ZorvantaLauncher";
    fs::create_directories(installed);
    fs::create_directory_symlink(installed, dir.path() / "link");
    auto debug = *LauncherIdentity::resolve(true, std::nullopt);
    const fs::path roots[] = {dir.path() / "elsewhere", installed};
    const std::string expected = "a debug build never opens the installed launcher's data folder (" + installed.string() +
                                 "); pick another ZORVANTA_LAUNCHER_DATA_DIR";

    for (const auto& chosen : {fs::path(installed.string() + "/"), dir.path() / "link", installed, dir.path() / "share" / "." / "ZorvantaLauncher"}) {
        SCOPED_TRACE(chosen.string());
        auto refused = zr_data::refuse_installed_root(debug, chosen, roots);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), expected);
    }
    // Neither folder exists: the texts decide.
    const fs::path missing[] = {"/nowhere/ZorvantaLauncher"};
    EXPECT_FALSE(zr_data::refuse_installed_root(debug, "/nowhere/ZorvantaLauncher//", missing));
    EXPECT_TRUE(zr_data::refuse_installed_root(debug, dir.path() / "share" / "ZorvantaLauncher-debug-dev", roots));
    EXPECT_TRUE(zr_data::refuse_installed_root(LauncherIdentity::installed(), installed, roots));
}

TEST(IsLauncherLogFile, OnlyDirectlyInLogs) {
    struct Case { const char* path; bool expected; };
    const Case cases[] = {
        {"logs/launcher.2025-03-07.log", true}, {"logs/launcher.", true}, {"logs/launcher.log.d/x", false},
        {"logs/sub/launcher.x", false}, {"launcher.x", false}, {"logs/Launcher.x", false}, {"logs/launcher", false},
    };
    for (const auto& c : cases) EXPECT_EQ(zr_data::is_launcher_log_file(c.path), c.expected) << c.path;
}

TEST(FileStamp, LocalMinutePrecision) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    // 2025-03-07 14:05:30 UTC
    auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1741356330));
    EXPECT_EQ(zr_data::file_stamp(when), "zorvanta-destek-2025-03-07-1405.zip");
}

TEST(PlatformFolders, XdgVariablesMustBeAbsolute) {
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::setenv("XDG_CONFIG_HOME", "/etc-like/config", 1);
    EXPECT_EQ(zr_data::data_home(), fs::path("/home/someone/.local/share"));
    EXPECT_EQ(zr_data::config_home(), fs::path("/etc-like/config"));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(zr_data::data_home(), std::nullopt);
}

}  // namespace
