// The library commands over one instance's folder, the official instance and the deletion's
// side work, called the way the page calls them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "commands/content/recommended.hpp"
#include "commands/java/service.hpp"
#include "error/cmd_error.hpp"
#include "prepare/prepare.hpp"
#include "state/app_state.hpp"
#include "zr_mc/instance/official.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_net/client.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "road_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
using zr_testkit::page_call;

void set_mtime_to(const fs::path& path, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::string instance_json(std::string_view id, std::string_view name, std::string_view extra = "") {
    return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) +
           R"(","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z")" + std::string(extra) + "}";
}

class LibraryCommands : public ::testing::Test {
protected:
    static std::shared_ptr<state::AppState> app_state() {
        static zr_testkit::TempDir data("zr-library-road-");
        return zr_road_test::managed_state(data.path() / "data");
    }
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        zorvanta_launcher_lib::error::set_language_probe([] { return false; });
        state_ = app_state();
        instances_ = state_->data_dir() / "instances";
        for (auto name : {"instances", "logs", "trash", "official.json"}) {
            std::error_code ignored;
            fs::remove_all(state_->data_dir() / name, ignored);
        }
    }
    void TearDown() override {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
    }
    std::shared_ptr<state::AppState> state_;
    fs::path instances_;
};

TEST_F(LibraryCommands, GameLogsListCapturedSessionsThenTheGamesOwnFiles) {
    const auto logs = state_->data_dir() / "logs";
    const auto own = instances_ / "main" / "minecraft" / "logs";
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_json("main", "Ana"));
    zr_testkit::write_file(logs / "game-main-20240501-120000.log", "old");
    zr_testkit::write_file(logs / "game-main-20240601-080000.log", "live!");
    zr_testkit::write_file(logs / "game-other-20250101-000000.log", "x");
    zr_testkit::write_file(own / "latest.log", "latest");
    zr_testkit::write_file(own / "2024-05-01-1.log.gz", "gz");
    zr_testkit::write_file(state_->data_dir() / "accounts.json", "secret");
    fs::create_symlink(state_->data_dir() / "accounts.json", own / "stolen.log");
    set_mtime_to(logs / "game-main-20240501-120000.log", 1'714'568'460);
    set_mtime_to(logs / "game-main-20240601-080000.log", 1'717'229'000);
    set_mtime_to(own / "latest.log", 1'717'300'000);
    set_mtime_to(own / "2024-05-01-1.log.gz", 1'714'600'000);
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.push_back(state::RunningGame{.instance_id = "main"});
        state_->running_games.back().log_file_name = "game-main-20240601-080000.log";
    }

    auto listed = page_call("game_logs", R"({"instanceId":"main"})");
    ASSERT_TRUE(listed.ok) << listed.value;
    EXPECT_EQ(listed.value,
              R"([{"fileName":"game-main-20240601-080000.log","source":"launcher","startedAt":"2024-06-01T08:00:00Z",)"
              R"("updatedAt":"2024-06-01T08:03:20Z","sizeBytes":5,"live":true},)"
              R"({"fileName":"game-main-20240501-120000.log","source":"launcher","startedAt":"2024-05-01T12:00:00Z",)"
              R"("updatedAt":"2024-05-01T13:01:00Z","sizeBytes":3,"live":false},)"
              R"({"fileName":"latest.log","source":"game","startedAt":null,"updatedAt":"2024-06-02T03:46:40Z",)"
              R"("sizeBytes":6,"live":false},)"
              R"({"fileName":"2024-05-01-1.log.gz","source":"game","startedAt":"2024-05-01T00:00:00Z",)"
              R"("updatedAt":"2024-05-01T21:46:40Z","sizeBytes":2,"live":false}])");

    // A game folder that cannot be read still lists the captured sessions; an id that is no
    // folder name reads no game folder at all.
    fs::remove_all(own);
    zr_testkit::write_file(own, "not a folder");
    auto without_game = page_call("game_logs", R"({"instanceId":"main"})");
    ASSERT_TRUE(without_game.ok) << without_game.value;
    EXPECT_NE(without_game.value.find("game-main-20240501-120000.log"), std::string::npos);
    EXPECT_EQ(without_game.value.find(R"("source":"game")"), std::string::npos) << without_game.value;
    auto outside = page_call("game_logs", R"({"instanceId":"../main"})");
    ASSERT_TRUE(outside.ok) << outside.value;
    EXPECT_EQ(outside.value, "[]");
}

TEST_F(LibraryCommands, DiskUsageMeasuresOnceAndAnswersAnUnchangedFolderFromTheLastMeasurement) {
    const auto deep = instances_ / "main" / "minecraft" / "saves" / "w" / "level.dat";
    zr_testkit::write_file(instances_ / "main" / "instance.json", "12345");
    zr_testkit::write_file(deep, "1234567890");
    set_mtime_to(deep, 1'000);
    auto first = page_call("instance_disk_usage", R"({"instanceId":"main","requestId":"r1"})");
    ASSERT_TRUE(first.ok) << first.value;
    EXPECT_EQ(first.value, R"({"bytes":15,"files":2})");

    // Four levels down with its time kept: the signature is unchanged, so no walk runs.
    zr_testkit::write_file(deep, "1");
    set_mtime_to(deep, 1'000);
    EXPECT_EQ(page_call("instance_disk_usage", R"({"instanceId":"main","requestId":"r2"})").value,
              R"({"bytes":15,"files":2})");
    zr_testkit::write_file(instances_ / "main" / "minecraft" / "options.txt", "abc");
    EXPECT_EQ(page_call("instance_disk_usage", R"({"instanceId":"main","requestId":"r3"})").value,
              R"({"bytes":9,"files":3})");

    EXPECT_EQ(page_call("instance_disk_usage", R"({"instanceId":"nothing","requestId":"r4"})").value,
              R"({"bytes":0,"files":0})");
    auto refused = page_call("instance_disk_usage", R"({"instanceId":"..","requestId":"r5"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.value.find(R"("code":"OYUN")"), std::string::npos) << refused.value;
    auto cancel = page_call("instance_disk_usage_cancel", R"({"requestId":"nobody"})");
    EXPECT_TRUE(cancel.ok) << cancel.value;
    EXPECT_EQ(cancel.value, "null");
}

TEST_F(LibraryCommands, TheGroupIsStoredNormalisedAndABlankOneRemovesIt) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_json("main", "Ana"));
    auto group_of = [&] { return zr_mc::instance::store::load_instance_blocking(instances_, "main").value().group; };
    struct Case {
        std::string_view args;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {R"({"instanceId":"main","group":"  Hayatta   kalma  "})", "Hayatta kalma"},
        {R"({"instanceId":"main","group":"   "})", std::nullopt},
        {R"({"instanceId":"main","group":"ŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞ"})",
         "ŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞŞ"},
        {R"({"instanceId":"main","group":null})", std::nullopt},
    };
    for (const auto& c : cases) {
        auto answer = page_call("instance_set_group", std::string(c.args));
        ASSERT_TRUE(answer.ok) << c.args << " " << answer.value;
        EXPECT_EQ(answer.value, "null");
        EXPECT_EQ(group_of(), c.stored) << c.args;
    }
    auto missing = page_call("instance_set_group", R"({"instanceId":"gone","group":"x"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.value.find(R"("code":"BULUNAMADI")"), std::string::npos) << missing.value;
    EXPECT_FALSE(fs::exists(instances_ / "gone"));
}

TEST_F(LibraryCommands, TheOfficialInstanceIsFoundMadeOnceAndNotRemadeAfterItsDeletion) {
    zr_testkit::StandInServer server;
    zr_road_test::StandInVersionServers servers(state_, server);
    std::error_code ignored;
    fs::remove_all(state_->data_dir() / "meta", ignored);
    server.route("GET", "/mc/version_manifest_v2.json",
                 zr_testkit::Response::json(R"({"latest":{"release":"26.1.2","snapshot":"26.2-pre"},"versions":[)"
                                            R"({"id":"26.1.2","type":"release","url":"u","time":"2026-04-01T10:00:00+00:00",)"
                                            R"("releaseTime":"2026-04-01T10:00:00+00:00","sha1":"s","complianceLevel":1}]})"));

    // A player's own " zorvanta " is the official instance: nothing is made.
    zr_testkit::write_file(instances_ / "mine" / "instance.json", instance_json("mine", " zorvanta "));
    auto found = page_call("official_instance_ensure", R"({"install":false,"minecraft":null})");
    ASSERT_TRUE(found.ok) << found.value;
    EXPECT_TRUE(found.value.starts_with(R"({"id":"mine",)")) << found.value;
    fs::remove_all(instances_ / "mine");

    auto made = page_call("official_instance_ensure", R"({"install":false,"minecraft":null})");
    ASSERT_TRUE(made.ok) << made.value;
    EXPECT_TRUE(made.value.starts_with(R"({"id":"zorvanta","name":"Zorvanta","icon":"dragon-egg","mcVersion":"26.1.2",)"
                                       R"("loader":"vanilla",)"))
        << made.value;
    EXPECT_NE(made.value.find(R"("autoJoin":"oyna.zorvanta.gg")"), std::string::npos) << made.value;
    auto record = zr_mc::instance::store::load_instance_blocking(instances_, "zorvanta");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->memory_auto);
    EXPECT_TRUE(record->default_server_seeded);
    EXPECT_EQ(page_call("official_instance_ensure", R"({"install":false})").value, made.value);

    // Deleted by the player: not made again by itself, only when asked with install.
    auto trashed = page_call("instance_delete", R"({"id":"zorvanta"})");
    ASSERT_TRUE(trashed.ok) << trashed.value;
    EXPECT_TRUE(zr_mc::instance::official::read_official_choice(state_->data_dir()).removed_at);
    EXPECT_EQ(page_call("official_instance_ensure", R"({"install":false})").value, "null");
    EXPECT_TRUE(!fs::exists(instances_ / "zorvanta"));
    auto asked = page_call("official_instance_ensure", R"({"install":true})");
    ASSERT_TRUE(asked.ok) << asked.value;
    EXPECT_TRUE(asked.value.starts_with(R"({"id":"zorvanta",)")) << asked.value;
    EXPECT_FALSE(zr_mc::instance::official::read_official_choice(state_->data_dir()).removed_at);

    // Offline without a kept version list and without an official instance: the list's error.
    fs::remove_all(instances_);
    fs::remove_all(state_->data_dir() / "meta", ignored);
    server.route("GET", "/mc/version_manifest_v2.json", zr_testkit::Response::close_connection());
    auto offline = page_call("official_instance_ensure", R"({"install":true})");
    EXPECT_FALSE(offline.ok);
    EXPECT_NE(offline.value.find(R"("code":"AG-YOK")"), std::string::npos) << offline.value;
}

TEST_F(LibraryCommands, ADeletionStopsTheInstancesPreparationAndPurgesTheTrash) {
    auto app = zr_testkit::page_road_app();
    auto prepare = app->state<zorvanta_launcher_lib::prepare::Prepare>();
    if (!prepare) {
        app->manage(std::make_shared<zorvanta_launcher_lib::prepare::Prepare>());
        prepare = app->state<zorvanta_launcher_lib::prepare::Prepare>();
    }
    zorvanta_launcher_lib::commands::CancelToken token, done;
    {
        std::lock_guard lock(prepare->mutex);
        prepare->running = zorvanta_launcher_lib::prepare::Prepare::Run{"main", token, done};
    }
    // The run ends soon after it is told to stop, as the worker ends one.
    std::thread run([&] {
        while (!token.is_cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        {
            std::lock_guard lock(prepare->mutex);
            prepare->running.reset();
        }
        done.cancel();
    });
    // A stale item of the trash, long expired, goes with the purge the deletion starts.
    const auto stale = state_->data_dir() / "trash" / "20200101-000000-000-abcd";
    zr_testkit::write_file(stale / "item" / "old", "x");
    zr_testkit::write_file(stale / "trash.json",
                           R"({"id":"20200101-000000-000-abcd","kind":"world","instanceId":"main","name":"old",)"
                           R"("fileName":"old","originalPath":"/x/old","relativePath":null,"deletedAtMs":1577836800000,)"
                           R"("size":1})");
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_json("main", "Ana"));

    auto trashed = page_call("instance_delete", R"({"id":"main"})");
    run.join();
    ASSERT_TRUE(trashed.ok) << trashed.value;
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_FALSE(fs::exists(instances_ / "main"));
    for (int i = 0; i < 200 && fs::exists(stale); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(fs::exists(stale));
    const auto id = trashed.value.substr(1, trashed.value.size() - 2);
    EXPECT_TRUE(fs::exists(state_->data_dir() / "trash" / id / "trash.json"));  // the new item stays

    // A preparation of another instance is left alone.
    zorvanta_launcher_lib::commands::CancelToken other;
    {
        std::lock_guard lock(prepare->mutex);
        prepare->running = zorvanta_launcher_lib::prepare::Prepare::Run{"other", other, {}};
    }
    zr_testkit::write_file(instances_ / "second" / "instance.json", instance_json("second", "İkinci"));
    EXPECT_TRUE(page_call("instance_delete", R"({"id":"second"})").ok);
    EXPECT_FALSE(other.is_cancelled());
    std::lock_guard lock(prepare->mutex);
    prepare->running.reset();
}

TEST_F(LibraryCommands, TheRecommendedVersionComesFromTheCachedIndexElseTheBuiltInOne) {
    struct Recommending final : state::ContentSlot {
        std::optional<std::string> named;
        std::optional<std::string> cached_recommended_version() override { return named; }
        void apply_cached_index() override {}
        void start_check(std::function<void()>) override {}
    };
    using zorvanta_launcher_lib::commands::content::recommended_minecraft_version;
    const auto kept = state_->content;
    EXPECT_EQ(recommended_minecraft_version(nullptr), "26.1.2");
    auto slot = std::make_shared<Recommending>();
    state_->content = slot;
    for (const auto& [named, answer] : std::vector<std::pair<std::optional<std::string>, std::string>>{
             {std::nullopt, "26.1.2"}, {" \t", "26.1.2"}, {" 1.21.4 ", "1.21.4"}}) {
        slot->named = named;
        EXPECT_EQ(recommended_minecraft_version(state_), answer);
    }
    state_->content = kept;
}

}  // namespace
