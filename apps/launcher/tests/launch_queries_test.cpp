// The small rules behind the page's questions about running games.
#include <gtest/gtest.h>

#include "commands/launch/queries.hpp"

namespace {

using namespace zorvanta_launcher_lib::commands::launch;

TEST(LaunchQueries, WorldNamesAccountsAndMemoryFigures) {
    struct Case {
        std::string_view world;
        bool plain;
    };
    for (const auto& c : {Case{"New World", true}, Case{"", false}, Case{".", false}, Case{"..", false},
                          Case{"a/b", false}, Case{"c:", false}, Case{"a\\b", false}, Case{"...", true}}) {
        EXPECT_EQ(plain_world_name(c.world), c.plain) << c.world;
    }
    EXPECT_EQ(common_account({}), std::nullopt);
    EXPECT_EQ(common_account({"Ece", "Ece"}), "Ece");
    EXPECT_EQ(common_account({"Ece", "Ali"}), std::nullopt);

    constexpr std::string_view meminfo = "MemTotal:       16318480 kB\nMemFree:  100 kB\nMemAvailable:    8000000 kB\n";
    EXPECT_EQ(meminfo_bytes(meminfo, "MemTotal"), 16318480ull * 1024);
    EXPECT_EQ(meminfo_bytes(meminfo, "MemAvailable"), 8000000ull * 1024);
    EXPECT_EQ(meminfo_bytes(meminfo, "Mem"), std::nullopt);
    EXPECT_EQ(meminfo_bytes(meminfo, "SwapTotal"), std::nullopt);
}

}  // namespace
