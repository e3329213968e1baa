#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "zr_shell/rendering.hpp"

namespace {

TEST(Rendering, CompositesOnlyWithAGraphicsDevice) {
    struct Case {
        const char* what;
        std::vector<const char*> entries;  // nothing at all: the folder is missing
        bool folder;
        bool gpu;
    };
    const Case cases[] = {
        {"no device folder (a container, a headless server)", {}, false, false},
        {"an empty device folder", {}, true, false},
        {"a folder of other things", {"by-path", "README"}, true, false},
        {"a render node", {"renderD128"}, true, true},
        {"a card node alone", {"card0"}, true, true},
    };
    for (const auto& c : cases) {
        const auto root = std::filesystem::temp_directory_path() / ("zr-rendering-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        auto devices = root / "dri";
        if (c.folder) {
            std::filesystem::create_directories(devices);
            for (const char* entry : c.entries) std::ofstream(devices / entry) << "";
        }
        EXPECT_EQ(zr_shell::gpu_present(devices), c.gpu) << c.what;
        std::filesystem::remove_all(root);
    }
}

}  // namespace
