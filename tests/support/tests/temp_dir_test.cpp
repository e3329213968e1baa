#include "zr_testkit/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "zr_testkit/env.hpp"

namespace {

namespace fs = std::filesystem;

const char* const variables[] = {"ZORVANTA_LAUNCHER_DATA_DIR", "HOME", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};

TEST(TempDir, RemovesEverythingEvenReadOnlyFolders) {
    fs::path root;
    {
        zr_testkit::TempDir folder;
        root = folder.path();
        ASSERT_TRUE(fs::is_directory(root));
        EXPECT_TRUE(root.filename().string().starts_with("zr-test-"));
        fs::create_directories(root / "locked/inner");
        std::ofstream(root / "locked/inner/file.txt") << "data";
        fs::permissions(root / "locked/inner", fs::perms::owner_read | fs::perms::owner_exec);
        fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(TempDir, RemovesFoldersLeftWithoutReadWriteOrExecutePermission) {
    struct Case { const char* name; fs::perms outer, inner; };
    const Case cases[] = {
        {"no permission at all", fs::perms::none, fs::perms::none},
        {"write only", fs::perms::owner_write, fs::perms::owner_write},
        {"read only", fs::perms::owner_read, fs::perms::owner_read},
        {"execute only", fs::perms::owner_exec, fs::perms::owner_exec},
        {"open outside, closed inside", fs::perms::owner_all, fs::perms::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path root;
        {
            zr_testkit::TempDir folder;
            root = folder.path();
            fs::create_directories(root / "outer/inner/deepest");
            std::ofstream(root / "outer/inner/deepest/file.txt") << "data";
            std::ofstream(root / "outer/inner/file.txt") << "data";
            fs::permissions(root / "outer/inner/deepest", fs::perms::none);
            fs::permissions(root / "outer/inner", c.inner);
            fs::permissions(root / "outer", c.outer);
            fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
        }
        EXPECT_FALSE(fs::exists(root));
    }
}

TEST(TempDataDir, PointsHomeXdgAndTheDataFolderInsideAndRestoresThem) {
    // Known state before: one variable set to a marker, one absent.
    const auto outer_home = zr_testkit::env_value("HOME");
    const auto outer_state = zr_testkit::env_value("XDG_STATE_HOME");
    ::setenv("XDG_CONFIG_HOME", "/outer/config", 1);
    ::unsetenv("ZORVANTA_LAUNCHER_DATA_DIR");
    fs::path root;
    {
        zr_testkit::TempDataDir data;
        root = data.root();
        const std::pair<const char*, fs::path> expected[] = {
            {"ZORVANTA_LAUNCHER_DATA_DIR", data.data_dir()}, {"HOME", data.home()},
            {"XDG_CONFIG_HOME", data.config_home()},         {"XDG_DATA_HOME", data.data_home()},
            {"XDG_CACHE_HOME", data.cache_home()},           {"XDG_STATE_HOME", data.state_home()},
        };
        for (const auto& [name, folder] : expected) {
            SCOPED_TRACE(name);
            EXPECT_EQ(zr_testkit::env_value(name), folder.string());
            EXPECT_TRUE(fs::is_directory(folder));
            EXPECT_EQ(folder.string().rfind(root.string(), 0), 0u);
        }
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_EQ(zr_testkit::env_value("XDG_CONFIG_HOME"), "/outer/config");
    EXPECT_EQ(zr_testkit::env_value("ZORVANTA_LAUNCHER_DATA_DIR"), std::nullopt);
    EXPECT_EQ(zr_testkit::env_value("HOME"), outer_home);
    EXPECT_EQ(zr_testkit::env_value("XDG_STATE_HOME"), outer_state);
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(TempDataDir, UnsetLeavesTheDataFolderToXdgAndRestoresTheOverride) {
    ::setenv("ZORVANTA_LAUNCHER_DATA_DIR", "/outer/data", 1);
    {
        zr_testkit::TempDataDir data(zr_testkit::DataDirOverride::Unset);
        EXPECT_EQ(zr_testkit::env_value("ZORVANTA_LAUNCHER_DATA_DIR"), std::nullopt);
        EXPECT_EQ(zr_testkit::env_value("XDG_DATA_HOME"), data.data_home().string());
        for (const char* name : variables)
            EXPECT_NE(zr_testkit::env_value(name), "/outer/data") << name;
    }
    EXPECT_EQ(zr_testkit::env_value("ZORVANTA_LAUNCHER_DATA_DIR"), "/outer/data");
    ::unsetenv("ZORVANTA_LAUNCHER_DATA_DIR");
}

}  // namespace
