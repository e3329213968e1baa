// The mods stretch of a start: extra copies turned off (and put back), and the verdict that
// lets the game start, warns once, or waits for the player.
#include "commands/launch/mod_checks.hpp"
#include "commands/modhealth/duplicates.hpp"
#include "commands/modhealth/keys.hpp"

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

// options.txt of an older pack instance: the zoom shares V with the voice chat, the gamma
// toggle shares G with quick actions, and push to talk has no key.
constexpr std::string_view clashing_options =
    "key_key.wi_zoom.zoom:key.keyboard.v\nkey_key.voice_chat:key.keyboard.v\n"
    "key_key.gammautils.gammaToggle:key.keyboard.g\nkey_key.quickActions:key.keyboard.g\n"
    "key_key.push_to_talk:key.keyboard.unknown\n";

TEST(LaunchModChecks, AKeyClashOfAPackInstanceIsAskedOnceAndOthersNeverSeeIt) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    const auto game = folder.path() / "minecraft";
    zr_testkit::write_file(game / "options.txt", std::string(clashing_options));
    modhealth::ModHealth health;

    // Not bound to the pack and without ready-made sets: its keys are the player's business.
    auto own = rt.run(launch::check_mods_before_start(health, modded("own", zr_mc::loaders::LoaderKind::Fabric), game, false));
    EXPECT_EQ(own.verdict, launch::StartVerdict::None);
    EXPECT_TRUE(own.summary.issues.empty());

    auto pack = modded("pack", zr_mc::loaders::LoaderKind::Fabric);
    pack.managed_pack = zr_mc::instance::ManagedPack{"zorvanta", "7"};
    auto first = rt.run(launch::check_mods_before_start(health, pack, game, false));
    EXPECT_EQ(first.verdict, launch::StartVerdict::KeyClash);
    ASSERT_EQ(first.summary.issues.size(), 1u);
    const auto& clash = first.summary.issues[0];
    EXPECT_EQ(clash.key, "KeyClash|key.wi_zoom.zoom,key.gammautils.gammaToggle|");
    EXPECT_EQ(clash.severity, Severity::Warning);
    EXPECT_EQ(clash.mods, (std::vector<std::string>{"WI Zoom", "Gamma Utils"}));
    EXPECT_EQ(clash.files, std::vector<std::string>{"options.txt"});
    ASSERT_TRUE(clash.offer);
    EXPECT_EQ(clash.offer->label, modhealth::FixLabel::Fix);
    EXPECT_EQ(clash.offer->count, 2u);
    EXPECT_EQ(clash.keys.size(), 3u) << "two clashes, then push to talk";
    EXPECT_EQ(first.summary.blocking, 0u);

    // Asked once in this run: the next start goes on; a different clash asks again.
    EXPECT_EQ(rt.run(launch::check_mods_before_start(health, pack, game, false)).verdict, launch::StartVerdict::None);
    zr_testkit::write_file(game / "options.txt", "key_key.wi_zoom.zoom:key.keyboard.v\nkey_key.voice_chat:key.keyboard.v\n");
    EXPECT_EQ(rt.run(launch::check_mods_before_start(health, pack, game, false)).verdict, launch::StartVerdict::KeyClash);

    // Ready-made sets bring an instance into scope too; a start with "Yine de başlat" is not held.
    zr_testkit::write_file(game / ".zorvanta" / "mod-sets.json", R"({"sets":{"pvp":{"name":"PvP","purpose":"pvp"}}})");
    const auto sets = modded("sets", zr_mc::loaders::LoaderKind::Fabric);
    EXPECT_EQ(rt.run(launch::check_mods_before_start(health, sets, game, true)).verdict, launch::StartVerdict::None);
    EXPECT_EQ(rt.run(launch::check_mods_before_start(health, sets, game, false)).verdict, launch::StartVerdict::KeyClash);
}

TEST(ModHealthKeys, ChangesListTheClashesThenThePushToTalk) {
    auto fix = zr_mc::instance::keys::KeyFix{zr_mc::instance::keys::find_key_clashes(clashing_options),
                                             zr_mc::instance::keys::find_unbound_keys(clashing_options)};
    const std::string hide = "key_key.hide_icons:key.keyboard.h\nkey_key.gammautils.nightVisionToggle:key.keyboard.h\n";
    auto views = modhealth::key_change_views(fix);
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0], (modhealth::KeyChangeView{"key.wi_zoom.zoom", "WI Zoom", views[0].action, "key.voice_chat",
                                                  "key.keyboard.v", "key.keyboard.c"}));
    EXPECT_EQ(views[1].partner, "key.quickActions");
    EXPECT_EQ(views[2], (modhealth::KeyChangeView{"key.push_to_talk", "Simple Voice Chat", views[2].action, std::nullopt,
                                                  "key.keyboard.unknown", "key.keyboard.caps.lock"}));
    EXPECT_NE(modhealth::to_json_text(views[2]).find(R"("partner":null,"key":"key.keyboard.unknown")"), std::string::npos);
    // A binding the table leaves without a key goes to null.
    auto unbinds = modhealth::key_change_views({zr_mc::instance::keys::find_key_clashes(hide), {}});
    ASSERT_EQ(unbinds.size(), 1u);
    EXPECT_EQ(unbinds[0].to, std::nullopt);
    EXPECT_FALSE(modhealth::key_clash_issue({}));
}

TEST(ModHealthDuplicates, OnlyPlainModFileNamesSurvive) {
    const std::vector<std::string> given{"../x.jar", "C:x.jar", "sub\\x.jar", "sub/x.jar", "notes.txt", ".hidden.jar",
                                         "Mod.JAR",  "a.jar",   std::string("nul\0.jar", 8), "tab\t.jar", "b.litemod", ""};
    EXPECT_EQ(modhealth::clean_mod_file_names(given), (std::vector<std::string>{"Mod.JAR", "a.jar", "b.litemod"}));
}

}  // namespace
