// The room check before a launch installs anything, the full-disk reading of a failed launch
// and the install progress view.
#include <gtest/gtest.h>

#include "commands/launch/room.hpp"
#include "support.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"

namespace {

namespace launch = zorvanta_launcher_lib::commands::launch;
namespace error = zorvanta_launcher_lib::error;
using zorvanta_launcher_lib::testing::TempDir;
constexpr std::uint64_t room_mib = 1ull << 20;
const std::string room_nbsp = "\u00a0";

bool room_english = true;

struct LaunchRoom : ::testing::Test {
    TempDir temp;
    std::shared_ptr<zr_rt::Runtime> runtime;
    zr_mc::paths::GamePaths game;
    zr_mc::instance::Instance instance;
    void SetUp() override {
        zr_rt::RuntimeOptions options;
        options.workers = 1;
        options.blocking_threads = 1;
        runtime = zr_rt::Runtime::create(options).value();
        room_english = true;
        error::set_language_probe([] { return room_english; });
        game.data_dir = temp.path();
        game.platform = zr_mc::paths::host_platform();
        game.client = std::make_shared<const zr_net::client::HttpClient>(
            zr_net::client::HttpClient::create({}, zr_net::client::RedirectPolicy::none()).value());
        // An installed version whose index claims 1 GiB of objects, none of which it lists.
        zr_testkit::write_file(temp.path() / "versions/1.20.1/1.20.1.json",
                               R"({"id":"1.20.1","type":"release","mainClass":"a.Main",
                                   "assetIndex":{"id":"5","totalSize":1073741824}})");
        zr_testkit::write_file(temp.path() / "assets/indexes/5.json", R"({"objects":{}})");
        instance.id = "i";
        instance.mc_version = "1.20.1";
        instance.java = {zr_mc::instance::JavaSetting::Custom{"/usr/bin/java"}};
    }
    void TearDown() override {
        error::set_language_probe(nullptr);
        runtime->shutdown();
    }
    std::expected<void, error::CmdError> check(launch::RoomFree free, std::optional<std::string> loader = {},
                                               std::uint64_t pack = 0) {
        return zr_rt::block_on(*runtime, launch::check_disk_room_with(free, game, instance, std::move(loader), nullptr,
                                                                      pack, {}));
    }
};

TEST_F(LaunchRoom, LenientLaunchAndStrictBackground) {
    auto log = zr_testkit::LogCapture::install();
    // Room for the whole version: passes on the estimate, nothing counted or logged.
    EXPECT_TRUE(check({100ull << 30, 100ull << 30}));
    EXPECT_FALSE(log->contains("room on the disk checked"));
    // Nearly full, but every file is there: the exact count lets the launch go on.
    EXPECT_TRUE(check({40 * room_mib, 40 * room_mib}));
    EXPECT_TRUE(log->contains("room on the disk checked"));
    EXPECT_TRUE(log->contains("short=false"));

    // A Fabric profile not installed yet counts the loader's 10 MiB.
    instance.loader.kind = zr_mc::loaders::LoaderKind::Fabric;
    auto short_launch = check({40 * room_mib, 40 * room_mib}, "0.15.0");
    ASSERT_FALSE(short_launch);
    EXPECT_EQ(short_launch.error().code, "DISK-DOLU");
    EXPECT_EQ(short_launch.error().details,
              "not enough room: 45088768 bytes needed for 10485760 bytes to download, 41943040 bytes free");
    // Once the profile is installed its own version is counted, with no allowance.
    zr_testkit::write_file(temp.path() / "versions/fabric-loader-0.15.0-1.20.1/fabric-loader-0.15.0-1.20.1.json",
                           R"({"id":"fabric-loader-0.15.0-1.20.1","inheritsFrom":"1.20.1","mainClass":"f.Main"})");
    EXPECT_TRUE(check({40 * room_mib, 40 * room_mib}, "0.15.0"));

    // Free space unknown everywhere: a launch passes, the background work counts 0 B free.
    std::filesystem::remove_all(temp.path() / "versions/fabric-loader-0.15.0-1.20.1");
    EXPECT_TRUE(check({}, "0.15.0"));
    game.background = true;
    auto strict = check({}, "0.15.0");
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().details,
              "not enough room: 2192572416 bytes needed for 10485760 bytes to download, 0 bytes free");
    EXPECT_NE(strict.error().message.find("only 0" + room_nbsp + "B is free"), std::string::npos);

    // A version that cannot be resolved: the launch goes on with a warning, the background stops.
    instance.mc_version = "9.9";
    EXPECT_FALSE(check({40 * room_mib, 40 * room_mib}));
    game.background = false;
    EXPECT_TRUE(check({40 * room_mib, 40 * room_mib}));
    EXPECT_TRUE(log->contains("room check skipped: the version's files are unknown"));
}

TEST_F(LaunchRoom, GameFolderOnItsOwnDisk) {
    // The pack's files go to the game folder: judged against its own free space there.
    auto short_game = check({100ull << 30, 20 * room_mib}, std::nullopt, 10 * room_mib);
    ASSERT_FALSE(short_game);
    EXPECT_EQ(short_game.error().details,
              "not enough room: 45088768 bytes needed for 10485760 bytes to download, 20971520 bytes free");
    EXPECT_TRUE(check({100ull << 30, 100 * room_mib}, std::nullopt, 10 * room_mib));
}

TEST_F(LaunchRoom, JavaRuntimeWithoutItsIndexIsGuessed) {
    auto log = zr_testkit::LogCapture::install();
    instance.java = {zr_mc::instance::JavaSetting::Auto{}};
    game.java_runtime_index_url = "http://127.0.0.1:1/runtimes.json";
    auto short_java = check({300 * room_mib, 300 * room_mib});
    ASSERT_FALSE(short_java);
    EXPECT_EQ(short_java.error().details,
              "not enough room: 440401920 bytes needed for 209715200 bytes to download, 314572800 bytes free");
    EXPECT_TRUE(log->contains("Java runtime index unknown; guessing its size"));
}

TEST(LaunchRoomTexts, SizesAndTheShortMessage) {
    struct Case {
        std::uint64_t bytes;
        const char* english;
        const char* turkish;
    };
    const Case cases[] = {{999, "999 B", "999 B"},           {1000, "1 KB", "1 KB"},
                          {1536, "1.5 KB", "1,5 KB"},        {1048575, "1 MB", "1 MB"},
                          {2684354560ull, "2.5 GB", "2,5 GB"}, {5000ull << 40, "5000 TB", "5000 TB"}};
    for (const auto& c : cases) {
        auto text = launch::size_text(c.bytes, true);
        EXPECT_EQ(text.replace(text.find(room_nbsp), room_nbsp.size(), " "), c.english);
        text = launch::size_text(c.bytes, false);
        EXPECT_EQ(text.replace(text.find(room_nbsp), room_nbsp.size(), " "), c.turkish);
    }
    room_english = true;
    error::set_language_probe([] { return room_english; });
    auto en = launch::room_short_error(2684354560ull, 1, 1610612736ull);
    EXPECT_EQ(en.message, "There isn't enough space on the disk. The game needs 2.5" + room_nbsp + "GB, but only 1.5" +
                              room_nbsp + "GB is free.");
    room_english = false;
    auto tr = launch::room_short_error(2684354560ull, 1, 1610612736ull);
    EXPECT_EQ(tr.message, "Diskte yeterli yer" + room_nbsp + "yok. Oyun için 2,5" + room_nbsp + "GB gerekiyor, 1,5" +
                              room_nbsp + "GB boş.");
    error::set_language_probe(nullptr);
}

TEST(LaunchRoomTexts, FullDiskReadingOfAFailedLaunch) {
    struct Case {
        const char* code;
        const char* details;
        launch::RoomFree free;
        const char* becomes;
    };
    const launch::RoomFree roomy{100 * room_mib, 100 * room_mib};
    const Case cases[] = {
        {"OYUN", "the game ended", {10 * room_mib, 100 * room_mib}, "DISK-DOLU"},
        {"OYUN", "the game ended", {100 * room_mib, 10 * room_mib}, "DISK-DOLU"},
        {"OYUN", "the game ended", roomy, "OYUN"},
        {"OYUN", "the game ended", {}, "OYUN"},
        {"HESAP-YOK", "no account", {1, 1}, "HESAP-YOK"},
        {"GENEL", "write failed: No space left on device (os error 28)", roomy, "DISK-DOLU"},
        {"IPTAL", "write failed (os error 28)", {1, 1}, "IPTAL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.details);
        auto out = launch::full_disk_error_with(error::CmdError::make(c.code, "m", c.details), c.free);
        EXPECT_EQ(out.code, c.becomes);
        EXPECT_EQ(out.details, c.details);
    }
}

TEST(LaunchRoomTexts, ProgressViewOfAReport) {
    using zr_mc::install::InstallStage;
    zr_mc::install::ProgressPlan plan({zr_mc::install::LaunchPhase::Files});
    zr_mc::install::InstallProgress report{InstallStage::Assets, {4, 3, 0, 0, 0, 0}};
    auto view = launch::progress_view_from_report(report, plan);
    EXPECT_EQ(view.stage, "checking");
    EXPECT_DOUBLE_EQ(view.percent, 42 + 0.75 * 44);
    EXPECT_EQ(view.done_files, 3u);
    EXPECT_FALSE(view.eta_secs);
    report.figures = {4, 3, 1000, 400, 400, 100};
    view = launch::progress_view_from_report(report, plan);
    EXPECT_EQ(view.stage, "assets");
    EXPECT_DOUBLE_EQ(view.percent, 42 + 0.75 * 44);  // never back
    EXPECT_EQ(view.eta_secs, 6u);
    view = launch::progress_view_from_report({InstallStage::Loader, {8, 5, 0, 0, 0, 0}}, plan);
    EXPECT_EQ(view.stage, "loader");
    EXPECT_EQ(view.total_files, 0u);
}

}  // namespace
