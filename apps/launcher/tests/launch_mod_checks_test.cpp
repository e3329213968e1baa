// The mods stretch of a start: extra copies turned off (and put back), and the verdict that
// lets the game start, warns once, or waits for the player.
#include "commands/launch/mod_checks.hpp"

#include <cstdlib>

#include "support.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace launch = zorvanta_launcher_lib::commands::launch;
namespace modhealth = zorvanta_launcher_lib::commands::modhealth;
using zr_mc::mods::check::IssueKind;
using zr_mc::mods::check::Severity;

fs::path sample_jar() {
    const char* fixtures = std::getenv("ZR_FIXTURES_DIR");
    return fs::path(fixtures ? fixtures : "../shared/fixtures") / "mod-metadata" / "jars" / "fabric-sample.jar";
}

zr_mc::instance::Instance modded(std::string id, zr_mc::loaders::LoaderKind loader) {
    zr_mc::instance::Instance instance;
    instance.id = std::move(id);
    instance.mc_version = "1.20.1";
    instance.loader.kind = loader;
    return instance;
}

TEST(LaunchModChecks, AnExtraCopyIsTurnedOffAndAnUndoneCopyIsPutBackAndLeftOn) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    const auto game = folder.path() / "minecraft";
    fs::create_directories(game / "mods");
    fs::copy_file(sample_jar(), game / "mods" / "appleskin.jar");
    fs::copy_file(sample_jar(), game / "mods" / "appleskin-copy.jar");
    // The newer copy stays.
    fs::last_write_time(game / "mods" / "appleskin-copy.jar",
                        fs::last_write_time(game / "mods" / "appleskin.jar") - std::chrono::hours(1));
    modhealth::ModHealth health;
    const auto instance = modded("a", zr_mc::loaders::LoaderKind::Fabric);

    auto fixed = rt.run(launch::auto_fix_mods(health, instance, game));
    ASSERT_TRUE(fixed);
    ASSERT_EQ(fixed->turned_off.size(), 1u);
    EXPECT_EQ(fixed->turned_off[0].file, "appleskin-copy.jar");
    EXPECT_TRUE(fs::exists(game / "mods" / "appleskin-copy.jar.disabled"));
    EXPECT_FALSE(rt.run(launch::auto_fix_mods(health, instance, game))) << "nothing left to fix";

    // The player undid it while the game ran: the next start puts it back and leaves it on,
    // and the mod check then warns about the two copies.
    health.add_put_back("a", "appleskin-copy.jar");
    health.add_undone("a", "appleskin-copy.jar");
    EXPECT_FALSE(rt.run(launch::auto_fix_mods(health, instance, game)));
    EXPECT_TRUE(fs::exists(game / "mods" / "appleskin-copy.jar"));
    auto verdict = rt.run(launch::check_mods_before_start(health, instance, game, false));
    EXPECT_EQ(verdict.verdict, launch::StartVerdict::Warning);
    ASSERT_EQ(verdict.summary.issues.size(), 1u);
    EXPECT_EQ(verdict.summary.issues[0].kind, IssueKind::Duplicate);
    EXPECT_EQ(verdict.summary.checked_files, 2u);
}

TEST(LaunchModChecks, ABrokenJarStopsAFabricStartButNeverAVanillaOne) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    const auto game = folder.path() / "minecraft";
    zr_testkit::write_file(game / "mods" / "broken.jar", "not a zip");
    modhealth::ModHealth health;
    auto fabric = rt.run(launch::check_mods_before_start(health, modded("f", zr_mc::loaders::LoaderKind::Fabric), game, false));
    EXPECT_EQ(fabric.verdict, launch::StartVerdict::Blocked);
    EXPECT_EQ(fabric.summary.blocking, 1u);
    auto anyway = rt.run(launch::check_mods_before_start(health, modded("f", zr_mc::loaders::LoaderKind::Fabric), game, true));
    EXPECT_EQ(anyway.verdict, launch::StartVerdict::None);
    auto vanilla = rt.run(launch::check_mods_before_start(health, modded("v", zr_mc::loaders::LoaderKind::Vanilla), game, false));
    EXPECT_EQ(vanilla.verdict, launch::StartVerdict::None);
    EXPECT_TRUE(vanilla.summary.issues.empty());
}

modhealth::ModHealthIssueView issue(std::string key, Severity severity, IssueKind kind = IssueKind::Duplicate) {
    modhealth::ModHealthIssueView view;
    view.key = std::move(key);
    view.severity = severity;
    view.kind = kind;
    return view;
}

modhealth::ModCheckView summary(std::vector<modhealth::ModHealthIssueView> issues) {
    modhealth::ModCheckView view;
    for (const auto& i : issues)
        if (i.severity == Severity::Blocking) ++view.blocking;
    view.issues = std::move(issues);
    return view;
}

TEST(LaunchModChecks, WarningsShowOncePerListAndAnsweredKeyClashesDoNotStopAgain) {
    modhealth::ModHealth health;
    using V = launch::StartVerdict;
    const auto w1 = issue("w1", Severity::Warning);
    const auto w2 = issue("w2", Severity::Warning);
    const auto blocking = issue("b", Severity::Blocking);
    const auto clash = issue("KeyClash||k=x", Severity::Warning, IssueKind::KeyClash);
    struct Step {
        const char* what;
        modhealth::ModCheckView summary;
        bool ignore;
        V verdict;
    };
    const Step steps[] = {
        {"first warning", summary({w1}), false, V::Warning},
        {"same list again", summary({w1}), false, V::None},
        {"an extra warning", summary({w1, w2}), false, V::Warning},
        {"no warning forgets the list", summary({}), false, V::None},
        {"so the old list shows again", summary({w1}), false, V::Warning},
        {"a stopping issue", summary({blocking, w1}), false, V::Blocked},
        {"started anyway: the warning was already shown", summary({blocking, w1}), true, V::None},
        {"an unanswered key clash", summary({clash}), false, V::KeyClash},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(launch::start_verdict(health, "a", step.summary, step.ignore), step.verdict);
    }
    health.answer_key_clash("a", "KeyClash||k=x");
    EXPECT_EQ(launch::start_verdict(health, "a", summary({clash}), false), V::None);
    EXPECT_EQ(launch::start_verdict(health, "a", summary({issue("KeyClash||k=y", Severity::Warning, IssueKind::KeyClash)}), false),
              V::KeyClash);
}

}  // namespace
