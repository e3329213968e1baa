// A debug build refuses a bad instance name and the installed launcher's data folder before
// anything else happens, with exit status 2 and one line on standard error.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;
};

Outcome run_debug_identity(const std::string& environment) {
    auto binary = fs::read_symlink("/proc/self/exe").parent_path() / "zr_debug_identity";
    auto command = "env " + environment + " '" + binary.string() + "' 2>&1";
    Outcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return outcome;
    std::array<char, 512> buffer{};
    while (auto read = std::fread(buffer.data(), 1, buffer.size(), pipe)) outcome.output.append(buffer.data(), read);
    int status = ::pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(DebugIdentity, RefusalsEndTheStartWithStatusTwo) {
    zr_testkit::TempDataDir data(zr_testkit::DataDirOverride::Unset);
    auto installed = data.data_home() / "ZorvantaLauncher";
    fs::create_directories(installed);

    struct Case {
        std::string environment;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"ZORVANTA_LAUNCHER_INSTANCE='Bad!'", 2,
         "Zorvanta Launcher: ZORVANTA_LAUNCHER_INSTANCE must be 1-32 characters of a-z, 0-9 and '-' (got \"Bad!\")\n"},
        {"ZORVANTA_LAUNCHER_DATA_DIR='" + installed.string() + "/'", 2,
         "Zorvanta Launcher: a debug build never opens the installed launcher's data folder (" + installed.string() +
             "); pick another ZORVANTA_LAUNCHER_DATA_DIR\n"},
        {"ZORVANTA_LAUNCHER_INSTANCE=alpha", 0, (data.data_home() / "ZorvantaLauncher-debug-alpha").string() + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        auto outcome = run_debug_identity(c.environment);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.output, c.output);
    }
    // Nothing was written into the installed launcher's folder.
    EXPECT_TRUE(fs::is_empty(installed));
}

}  // namespace
