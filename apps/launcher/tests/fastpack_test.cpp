// Fast packs: the mods folder as the pack sync reads it (another fast-pack mod, the launcher's
// own copies passed over), the two switches, and the view Settings shows.
#include "fastpack/fastpack.hpp"

#include "mod_jar.hpp"
#include "state/app_state.hpp"
#include "support.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace fp = zorvanta_launcher_lib::fastpack;

struct Switches {
    Switches(bool enabled, bool flag) {
        auto& s = zorvanta_launcher_lib::state::switches();
        saved = {s.fast_packs_enabled.load(), s.fast_packs_flag.load()};
        s.fast_packs_enabled = enabled;
        s.fast_packs_flag = flag;
    }
    ~Switches() {
        auto& s = zorvanta_launcher_lib::state::switches();
        s.fast_packs_enabled = saved.first;
        s.fast_packs_flag = saved.second;
    }
    std::pair<bool, bool> saved;
};

TEST(FastPacks, AnotherFastPackModCountsOnlyWhileFastPacksAreOnAndNotTheLaunchersOwnCopy) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    const auto game = folder.path() / "minecraft";
    zr_testkit::write_file(game / "mods" / "QuickPack.jar", zorvanta_launcher_lib::testing::jar_with(R"({"id":"quick-pack","version":"1.0"})"));
    zr_testkit::write_file(game / "mods" / "other.jar.disabled", zorvanta_launcher_lib::testing::jar_with(R"({"id":"packforge"})"));
    const fp::PackProjects own{{"mods/quickpack.jar", "zAREvE4D"}};

    struct Case {
        const char* what;
        bool enabled, flag;
        std::optional<fp::PackProjects> pack_state;
        bool on, other;
    };
    const Case cases[] = {
        {"content flag off", true, false, std::nullopt, false, false},
        {"player's switch off", false, true, std::nullopt, false, false},
        {"without a pack state", true, true, std::nullopt, true, true},
        {"the launcher's own copy (key case ignored)", true, true, own, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Switches switches(c.enabled, c.flag);
        auto context = rt.run(fp::read_mods_folder(game, c.pack_state));
        EXPECT_EQ(context.fast_packs_on, c.on);
        EXPECT_EQ(context.other_fast_pack, c.other);
        EXPECT_FALSE(context.sync_switch_a);
        EXPECT_TRUE(context.sync_switch_b);
        EXPECT_EQ(context.files, (std::vector<fp::ModFileEntry>{{"mods/other.jar", {"packforge"}, false},
                                                               {"mods/QuickPack.jar", {"quick-pack"}, true}}));
    }

    // A mod that only provides the id counts too.
    fs::remove(game / "mods" / "QuickPack.jar");
    zr_testkit::write_file(game / "mods" / "loader.jar", zorvanta_launcher_lib::testing::jar_with(R"({"id":"other","provides":["fastpackload"]})"));
    Switches on(true, true);
    EXPECT_TRUE(rt.run(fp::read_mods_folder(game, std::nullopt)).other_fast_pack);
}

TEST(FastPacks, TheSwitchIsSavedOnChangeAndTheViewLooksAtNoInstanceWhileHidden) {
    zr_testkit::TempDir data;
    zr_testkit::TestRuntime rt;
    Switches reset(true, false);
    fp::set_player_switch(data.path(), true);
    EXPECT_FALSE(fs::exists(data.path() / "fast-packs.json")) << "unchanged: not saved";
    fp::set_player_switch(data.path(), false);
    EXPECT_EQ(zorvanta_launcher_lib::state::read_switch_file(data.path() / "fast-packs.json"), std::make_pair(false, false));

    const auto instances = data.path() / "instances";
    auto hidden = rt.run(fp::fast_packs_view(instances, std::string("missing"), nullptr));
    ASSERT_TRUE(hidden);
    EXPECT_EQ(*hidden, (zorvanta_launcher_lib::fastpack::FastPacksView{false, true, true}));
    fp::set_content_flag(data.path(), true);
    auto none = rt.run(fp::fast_packs_view(instances, std::nullopt, nullptr));
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, (zorvanta_launcher_lib::fastpack::FastPacksView{true, true, true}));
    EXPECT_FALSE(rt.run(fp::fast_packs_view(instances, std::string("missing"), nullptr))) << "a missing instance is an error";
}

}  // namespace
