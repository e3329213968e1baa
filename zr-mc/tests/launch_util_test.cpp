// Launch-time rules: automatic memory, the mod count it grows with, key lines for a new
// options file, screenshots announced once, the download context and the natives job.
#include "support.hpp"

#include <gtest/gtest.h>

#include "zr_mc/install/natives.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/launch/util.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_mc::launch::util;
namespace fs = std::filesystem;

TEST(AutoMemory, WorkedValues) {
    struct Case {
        const char* name;
        std::uint64_t total_mib;
        bool modded;
        std::uint64_t mods;
        std::optional<std::uint32_t> pack;
        std::uint32_t maximum;
    };
    const Case cases[] = {
        {"unknown memory", 0, false, 0, std::nullopt, 1024},
        {"1 GiB", 1024, true, 0, std::nullopt, 1024},
        {"2 GiB", 2048, false, 0, std::nullopt, 1024},
        {"4 GiB vanilla", 4096, false, 0, std::nullopt, 2048},
        {"8 GiB vanilla", 8192, false, 0, std::nullopt, 3072},
        {"9 GiB, 20 mods", 9216, true, 20, std::nullopt, 4096},
        {"16 GiB, 30 mods", 16384, true, 30, std::nullopt, 4096},
        {"32 GiB vanilla", 32768, false, 0, std::nullopt, 4096},
        {"32 GiB, 300 mods", 32768, true, 300, std::nullopt, 10240},
        {"16 GiB, 30 mods, pack asks 6000", 16384, true, 30, 6000, 5632},
        {"pack below the automatic maximum", 16384, true, 30, 2000, 4096},
        {"pack above the room", 8192, true, 0, 16000, 4096},
        {"rounding up to whole GiB", 16000, true, 120, std::nullopt, 6144},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_mc::instance::Instance instance;
        instance.loader.kind = c.modded ? zr_mc::loaders::LoaderKind::Fabric : zr_mc::loaders::LoaderKind::Vanilla;
        instance.pack_memory_mb = c.pack;
        auto [minimum, maximum] = auto_memory(instance, c.total_mib, c.mods);
        EXPECT_EQ(minimum, 1024u);
        EXPECT_EQ(maximum, c.maximum);
    }
}

TEST(AutoMemory, CountsOnlyEnabledModFiles) {
    zr_testkit::TempDir folder;
    const auto& f = folder.path();
    for (const char* name : {"a.jar", "b.JAR", "c.zip", "d.litemod", "e.jar.disabled", "F.JAR.DISABLED", ".hidden.jar",
                             "notes.txt"})
        zr_testkit::write_file(f / name, "x");
    fs::create_directory(f / "x.jar");
    fs::create_symlink(f / "a.jar", f / "link.jar");
    EXPECT_EQ(count_enabled_mods(f), 4u);
    EXPECT_EQ(count_enabled_mods(f / "missing"), 0u);
}

TEST(KeyBindingLines, OnlyFromTheNewKeyNames) {
    std::vector<zr_mc::instance::keys::KeyBinding> table(2);
    table[0].name = "key.push_to_talk";
    table[0].key = "key.keyboard.caps.lock";
    table[1].name = "key.wi_zoom.zoom";
    table[1].key = "key.keyboard.c";
    for (const char* version : {"1.13", "17w43a", "18w01a", "1.21.4", "2.0"}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(zr_mc::instance::keys::key_binding_lines(version, table),
                  "key_key.push_to_talk:key.keyboard.caps.lock\nkey_key.wi_zoom.zoom:key.keyboard.c\n");
    }
    for (const char* version : {"1.12.2", "17w42a", "1.0", "1", "b1.7.3", ""}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(zr_mc::instance::keys::key_binding_lines(version, table), "");
    }
    EXPECT_EQ(zr_mc::instance::keys::key_binding_lines("1.21.4", {}), "");
    EXPECT_NE(zr_mc::instance::keys::key_binding_lines("1.21.4").find("key_key.push_to_talk:key.keyboard.caps.lock\n"),
              std::string::npos);
}

TEST(Screenshots, TwoGamesOnOneFolderAnnounceEachShotOnce) {
    AnnouncedScreenshots registry;
    const fs::path folder = "/i/pack";
    auto shots = [](std::initializer_list<const char*> names) {
        std::vector<fs::path> out;
        for (const char* name : names)
            out.push_back(fs::path("/i/pack/screenshots") / name);
        return out;
    };
    // The first game ends while the second still runs.
    EXPECT_EQ(take_unannounced_screenshots(registry, folder, shots({"a.png", "b.png"}), true), shots({"a.png", "b.png"}));
    EXPECT_EQ(take_unannounced_screenshots(registry, "/i/pack/.", shots({"c.png"}), true), shots({"c.png"}))
        << "another spelling of a folder is another folder";
    // The second ends: only the new shot, and the folder is forgotten.
    EXPECT_EQ(take_unannounced_screenshots(registry, folder, shots({"a.png", "b.png", "d.png"}), false), shots({"d.png"}));
    EXPECT_FALSE(registry.folders.contains(folder));
    EXPECT_EQ(take_unannounced_screenshots(registry, folder, shots({"a.png"}), false), shots({"a.png"}));
}

TEST(DownloadContext, BackgroundCopySharesAndMarks) {
    auto share = std::make_shared<int>(7);
    auto context = DownloadContext::make(share, 16, "/d/instances");
    EXPECT_EQ(context.instances_path, "/d/instances");
    EXPECT_EQ(context.kernel_release, zr_mc::paths::host_platform().os_version);
    EXPECT_FALSE(context.kernel_release.empty());
    EXPECT_FALSE(context.decided.has_value());
    EXPECT_EQ(context.arch, zr_mc::version::rules::Arch::X86_64);
    EXPECT_EQ(share.use_count(), 3);
    EXPECT_FALSE(context.background);
    auto copy = context.background_copy();
    EXPECT_EQ(share.use_count(), 5);
    EXPECT_TRUE(copy.background && copy.first_background);
    EXPECT_EQ(copy.share_number, 16u);
    EXPECT_EQ(copy.second_number, 16u);
    EXPECT_EQ(copy.share.get(), share.get());
}

TEST(NativesJob, MakesFoldersThenUnpacksInOrder) {
    zr_testkit::TempDir temp;
    const auto base = temp.path() / "natives" / "key";
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    zr_mc::install::natives::NativesJob job{base, {"lwjgl", "jna"}, "lwjgl", {}, {}, {}};
    job.progress = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    ASSERT_TRUE(zr_mc::install::natives::run_natives_job(job));
    EXPECT_TRUE(fs::is_directory(base / "jna"));
    EXPECT_TRUE(reports.empty()) << "no jars, no progress";

    auto good = temp.path() / "good.jar";
    auto bad = temp.path() / "bad.jar";
    zr_testkit::write_file(good, zr_mc_test::make_zip({{"liblwjgl.so", "elf"}, {"META-INF/MANIFEST.MF", "m"}}));
    zr_testkit::write_file(bad, "not a zip");
    job.jars = {{good, {"META-INF/"}, false}, {bad, {}, false}, {good, {}, false}};
    auto failed = zr_mc::install::natives::run_natives_job(job);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, zr_mc::ErrorKind::Archive);
    EXPECT_EQ(failed.error().path, bad);
    EXPECT_EQ(zr_testkit::read_file(base / "lwjgl" / "liblwjgl.so"), "elf");
    EXPECT_EQ(reports, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 3}}));

    job.cancel.cancel();
    auto cancelled = zr_mc::install::natives::run_natives_job(job);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(zr_mc::to_string(cancelled.error()), "operation cancelled");
}

}  // namespace
