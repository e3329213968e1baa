#include "startup/identity.hpp"

#include "support.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;

TEST(DataDir, OverridePointerDefaultInThatOrder) {
    TempDir dir;
    ScopedEnv home("HOME", dir.path().string());
    ScopedEnv data_home("XDG_DATA_HOME", (dir.path() / "share").string());
    ScopedEnv config_home("XDG_CONFIG_HOME", (dir.path() / "config").string());
    const auto& me = identity::current();
    EXPECT_EQ(me, zr_data::LauncherIdentity::installed());  // tests build the release flavour

    {
        ScopedEnv empty("ZORVANTA_LAUNCHER_DATA_DIR", "");
        EXPECT_EQ(data_dir(), dir.path() / "share" / "ZorvantaLauncher");
    }
    {
        ScopedEnv relative("ZORVANTA_LAUNCHER_DATA_DIR", "relative/data");
        EXPECT_EQ(data_dir(), fs::path("relative/data"));
    }
    ScopedEnv unset("ZORVANTA_LAUNCHER_DATA_DIR", std::nullopt);
    auto pointer = pointer_path(me.identifier);
    ASSERT_TRUE(pointer);
    EXPECT_EQ(*pointer, dir.path() / "config" / std::string(zr_data::release_identifier) / "location.json");

    fs::create_directories(dir.path() / "moved");
    write_file(*pointer, "{\"root\": \"" + (dir.path() / "moved").string() + "\"}");
    EXPECT_EQ(data_dir(), dir.path() / "moved");

    auto capture = LogCapture::install();
    fs::remove(dir.path() / "moved");
    EXPECT_EQ(data_dir(), dir.path() / "share" / "ZorvantaLauncher");
    EXPECT_TRUE(capture->contains("WARN zr_data::relocate: the moved data folder is missing; using the default one"));
    EXPECT_TRUE(fs::exists(*pointer));
    zr_log::set_sink(nullptr);
}

TEST(DataDir, WithoutHomeTheFolderNameIsRelative) {
    ScopedEnv unset("ZORVANTA_LAUNCHER_DATA_DIR", std::nullopt);
    ScopedEnv home("HOME", std::nullopt);
    ScopedEnv data_home("XDG_DATA_HOME", "not-absolute");
    ScopedEnv config_home("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(data_dir(), fs::path("ZorvantaLauncher"));
    EXPECT_EQ(pointer_path("x"), std::nullopt);
}

TEST(DataDir, DebugIdentityGetsItsOwnFolder) {
    TempDir dir;
    ScopedEnv unset("ZORVANTA_LAUNCHER_DATA_DIR", std::nullopt);
    ScopedEnv data_home("XDG_DATA_HOME", (dir.path() / "share").string());
    ScopedEnv config_home("XDG_CONFIG_HOME", (dir.path() / "config").string());
    auto debug = *zr_data::LauncherIdentity::resolve(true, std::nullopt);
    EXPECT_EQ(identity::choose_data_dir(debug), dir.path() / "share" / "ZorvantaLauncher-debug-dev");
    fs::create_directories(dir.path() / "share" / "ZorvantaLauncher");
    auto roots = installed_roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(zr_data::refuse_installed_root(debug, identity::choose_data_dir(debug), roots));
    ScopedEnv aimed("ZORVANTA_LAUNCHER_DATA_DIR", (dir.path() / "share" / "ZorvantaLauncher").string() + "/");
    EXPECT_FALSE(zr_data::refuse_installed_root(debug, identity::choose_data_dir(debug), roots));
}

}  // namespace
