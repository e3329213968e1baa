// The cleanup commands called the way the page calls them.
#include <gtest/gtest.h>

#include <functional>

#include "commands/data/jobs.hpp"
#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_data/housekeeping/cleanup_state.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
using zr_testkit::page_call;

class CleanupCommands : public ::testing::Test {
protected:
    static std::shared_ptr<state::AppState> app_state() {
        static zr_testkit::TempDir data("zr-cleanup-road-");
        auto app = zr_testkit::page_road_app();
        if (auto existing = app->state<state::AppState>()) return existing;
        auto built = state::AppState::create(data.path() / "data", {"0.0.0", {}});
        EXPECT_TRUE(built) << built.error();
        app->manage(*built);
        return app->state<state::AppState>();
    }
    void SetUp() override {
        zorvanta_launcher_lib::error::set_language_probe([] { return false; });
        record_ = app_state()->data_dir() / "cleanup-state.json";
        std::error_code ignored;
        fs::remove_all(record_, ignored);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(record_, ignored);
    }
    fs::path record_;
};

TEST_F(CleanupCommands, TheSwitchReadsAndStoresTheRecord) {
    auto fresh = page_call("cleanup_auto");
    ASSERT_TRUE(fresh.ok) << fresh.value;
    EXPECT_EQ(fresh.value, "true");  // no record yet: on

    zr_testkit::write_file(record_, R"({"auto": true, "lastRoundMs": 77, "used": {"version:1.20.1": 5}, "unused": {"assets": 6}})");
    auto off = page_call("cleanup_set_auto", R"({"on":false})");
    ASSERT_TRUE(off.ok) << off.value;
    EXPECT_EQ(off.value, "false");
    EXPECT_EQ(zr_testkit::read_file(record_),
              "{\n  \"auto\": false,\n  \"lastRoundMs\": 77,\n  \"used\": {\n    \"version:1.20.1\": 5\n  },\n"
              "  \"unused\": {\n    \"assets\": 6\n  }\n}");
    EXPECT_EQ(page_call("cleanup_auto").value, "false");
}

TEST_F(CleanupCommands, ABrokenRecordReadsAsOffUntilTheSwitchRepairsIt) {
    zr_testkit::write_file(record_, "{");
    EXPECT_EQ(page_call("cleanup_auto").value, "false");
    auto on = page_call("cleanup_set_auto", R"({"on":true})");
    ASSERT_TRUE(on.ok) << on.value;
    EXPECT_EQ(on.value, "true");
    EXPECT_EQ(zr_testkit::read_file(record_), zr_data::housekeeping::CleanupState{}.serialize());
    EXPECT_EQ(page_call("cleanup_auto").value, "true");
}

TEST_F(CleanupCommands, ARecordThatCannotBeReadFailsTheSwitchAndReadsAsOff) {
    fs::create_directories(record_);
    EXPECT_EQ(page_call("cleanup_auto").value, "false");
    auto failed = page_call("cleanup_set_auto", R"({"on":true})");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.value.starts_with(R"({"code":"DISK",)")) << failed.value;
    EXPECT_TRUE(fs::is_directory(record_));
}

TEST_F(CleanupCommands, TheTrashSummaryListsWhatTheTrashHolds) {
    const auto data = record_.parent_path();
    std::error_code ignored;
    fs::remove_all(data / "trash", ignored);
    auto empty = page_call("cleanup_trash");
    ASSERT_TRUE(empty.ok) << empty.value;
    EXPECT_TRUE(empty.value.starts_with(R"({"items":0,"bytes":0,"capBytes":)")) << empty.value;
    EXPECT_TRUE(empty.value.ends_with(R"("nextExpiryAt":null,"sets":[],"instances":[],"files":[]})")) << empty.value;

    zr_testkit::write_file(data / "instances/gone/instance.json",
                           R"({"id":"gone","name":"Eski","mcVersion":"1.8.9","createdAt":"2025-03-01T18:04:05Z"})");
    auto entry = zr_mc::gamefiles::trash::move_to_trash(data / "trash", data / "instances/gone",
                                                        zr_mc::gamefiles::trash::TrashKind::Instance, "gone", "Eski");
    ASSERT_TRUE(entry);
    zr_testkit::write_file(data / "trash/stray.txt", "x");
    auto listed = page_call("cleanup_trash");
    ASSERT_TRUE(listed.ok) << listed.value;
    EXPECT_TRUE(listed.value.starts_with(R"({"items":1,"bytes":)" + std::to_string(entry->size) + ",")) << listed.value;
    EXPECT_NE(listed.value.find(R"("instances":[{"trashId":")" + entry->id + R"(","name":"Eski","deletedAt":")"), std::string::npos)
        << listed.value;
    fs::remove_all(data / "trash", ignored);
}

TEST_F(CleanupCommands, TrashedVersionSetsComeBackUnlessANewSetTookTheirPlace) {
    namespace trash = zr_mc::gamefiles::trash;
    const auto data = record_.parent_path();
    std::error_code ignored;
    fs::remove_all(data / "trash", ignored);
    fs::remove_all(data / "instances", ignored);
    fs::remove_all(data / "cleanup-kept.json", ignored);
    zr_testkit::write_file(data / "instances/main/instance.json",
                           R"({"id":"main","name":"Ana","mcVersion":"1.21","createdAt":"2025-03-01T18:04:05Z"})");
    const auto versions = data / "instances/main/minecraft/.zorvanta/versions";
    auto trash_set = [&](const std::string& minecraft) {
        const auto folder = versions / zr_mc::instance::version_switch::version_dir(minecraft);
        zr_testkit::write_file(folder / "mods/a.jar", "jar");
        auto entry = trash::move_to_trash(data / "trash", folder, trash::TrashKind::VersionSet, "main", minecraft);
        EXPECT_TRUE(entry);
        return entry ? entry->id : std::string();
    };
    const auto old_set = trash_set("1.20.1");
    const auto active = trash_set("1.21");       // the instance is on that version again
    const auto replaced = trash_set("1.19.4");
    zr_testkit::write_file(versions / "1.19.4/mods/new.jar", "jar");  // a new set since
    const auto spaced = trash_set("1.18 pre");                         // its folder is "1.18_pre"
    zr_testkit::write_file(versions / "1.18_pre/mods/new.jar", "jar");
    zr_testkit::write_file(data / "stray.zip", "x");
    auto world = trash::move_to_trash(data / "trash", data / "stray.zip", trash::TrashKind::Backup, "main", "stray.zip");
    ASSERT_TRUE(world);

    auto answer = page_call("cleanup_restore_sets", R"({"trashIds":[")" + old_set + R"(",")" + old_set + R"(",")" + active +
                                                        R"(",")" + replaced + R"(",")" + spaced + R"(",")" + world->id +
                                                        R"(","../x"]})");
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, R"({"restored":1,"taken":3,"failed":3})");
    EXPECT_EQ(zr_testkit::read_file(versions / "1.20.1/mods/a.jar"), "jar");
    EXPECT_TRUE(trash::read_trash_entry(data / "trash" / active));
    EXPECT_TRUE(trash::read_trash_entry(data / "trash" / replaced));
    EXPECT_TRUE(trash::read_trash_entry(data / "trash" / spaced));
    EXPECT_EQ(zr_testkit::read_file(versions / "1.18_pre/mods/new.jar"), "jar");
    EXPECT_NE(zr_testkit::read_file(data / "cleanup-kept.json").find("\"main/1.20.1\": "), std::string::npos);
    fs::remove_all(data / "trash", ignored);
    fs::remove_all(data / "instances", ignored);
}

TEST_F(CleanupCommands, CleaningLeftoversPassesTheGateAndTheLockThenRemovesTheChosenGroups) {
    const auto data = record_.parent_path();
    auto state = app_state();
    const auto part = data / "versions/1.21/deep/1.21.jar.part";
    zr_testkit::write_file(part, "12345");
    fs::last_write_time(part, fs::file_time_type::clock::now() - std::chrono::hours(48));

    // Refusals first: nothing is removed.
    struct Refusal {
        const char* name;
        std::function<std::function<void()>()> block;
        std::string code;
    };
    const Refusal refusals[] = {
        {"a running game",
         [&]() -> std::function<void()> {
             {
                 std::lock_guard lock(state->running_games_mutex);
                 state->running_games.push_back({.instance_id = "main", .number = 1});
             }
             return [&] {
                 std::lock_guard lock(state->running_games_mutex);
                 state->running_games.clear();
             };
         },
         "TEMIZLIK-OYUN"},
        {"an install", [&]() -> std::function<void()> {
             auto job = std::make_shared<zorvanta_launcher_lib::commands::JobGuard>(state->content_jobs->begin("install"));
             return [job]() mutable { job.reset(); };
         },
         "TEMIZLIK-ISLEM"},
        {"a move of the data folder", [&]() -> std::function<void()> {
             namespace data_cmd = zorvanta_launcher_lib::commands::data;
             auto guard = std::make_shared<data_cmd::DataJobGuard>(data_cmd::data_jobs()->begin(data_cmd::DataJobKind::Move).value());
             return [guard]() mutable { guard.reset(); };
         },
         "TEMIZLIK-VERI"},
        {"a kind written otherwise", [] { return std::function<void()>([] {}); }, ""},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        auto lift = refusal.block();
        auto refused = page_call("cleanup_clean_leftovers", refusal.code.empty() ? R"({"kinds":["Cache"]})" : R"({"kinds":["downloads"]})");
        EXPECT_FALSE(refused.ok);
        if (!refusal.code.empty()) {
            EXPECT_TRUE(refused.value.starts_with(R"({"code":")" + refusal.code + "\"")) << refused.value;
        }
        EXPECT_TRUE(fs::exists(part));
        lift();
    }

    auto nothing = page_call("cleanup_clean_leftovers", R"({"kinds":[]})");
    ASSERT_TRUE(nothing.ok) << nothing.value;
    EXPECT_EQ(nothing.value, R"({"freedBytes":0,"removedFiles":0})");
    EXPECT_TRUE(fs::exists(part));

    auto cleaned = page_call("cleanup_clean_leftovers", R"({"kinds":["downloads","downloads","logs"]})");
    ASSERT_TRUE(cleaned.ok) << cleaned.value;
    EXPECT_EQ(cleaned.value, R"({"freedBytes":5,"removedFiles":1})");
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(data / "versions/1.21/deep"));
    EXPECT_TRUE(fs::exists(data / "versions/1.21"));
    EXPECT_FALSE(zorvanta_launcher_lib::commands::data::data_jobs()->is_busy());
}

// A content client that prunes what the test tells it to, or fails.
struct PruningContent final : state::ContentSlot {
    std::vector<fs::path> unreferenced;
    std::optional<std::expected<state::ContentCacheTrim, std::string>> answer;
    int calls = 0;
    void apply_cached_index() override {}
    void start_check(std::function<void()> done) override { done(); }
    std::optional<std::expected<state::ContentCacheTrim, std::string>> trim_cache() override {
        ++calls;
        for (const auto& file : unreferenced) fs::remove(file);
        return answer;
    }
};

TEST_F(CleanupCommands, CleaningTheCacheAlsoPrunesTheContentCache) {
    const auto content_dir = record_.parent_path() / "cache/content";
    auto state = app_state();
    auto content = std::make_shared<PruningContent>();
    const auto kept_slot = state->content;
    state->content = content;
    const std::string digest(64, 'a');

    struct Case {
        const char* name;
        const char* kinds;
        std::optional<std::expected<state::ContentCacheTrim, std::string>> answer;
        int calls;
        std::string result;
        bool warned;
    };
    const Case cases[] = {
        // The folder's shrinkage counts, overlay builds too; the files count documents and media.
        {"a usable cache", R"({"kinds":["cache"]})", state::ContentCacheTrim{1, 1, 1}, 1, R"({"freedBytes":17,"removedFiles":2})", false},
        {"no usable cache", R"({"kinds":["cache","logs"]})", std::nullopt, 1, R"({"freedBytes":17,"removedFiles":0})", false},
        {"a folder that could not be pruned", R"({"kinds":["cache"]})", std::unexpected(std::string("I/O error at media")), 1,
         R"({"freedBytes":17,"removedFiles":0})", true},
        {"the cache not chosen", R"({"kinds":["logs"]})", state::ContentCacheTrim{1, 1, 1}, 0, R"({"freedBytes":0,"removedFiles":0})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = content_dir / "docs" / digest, media = content_dir / "media" / (digest + ".png"),
                   overlay = content_dir / "overlay" / (digest + ".jar"), referenced = content_dir / "media" / "kept.png";
        zr_testkit::write_file(doc, "12345");
        zr_testkit::write_file(media, "1234567");
        zr_testkit::write_file(overlay, "12345");
        zr_testkit::write_file(referenced, "kept");
        content->unreferenced = {doc, media, overlay};
        content->answer = c.answer;
        content->calls = 0;
        auto capture = zr_testkit::LogCapture::install();
        auto cleaned = page_call("cleanup_clean_leftovers", c.kinds);
        ASSERT_TRUE(cleaned.ok) << cleaned.value;
        EXPECT_EQ(cleaned.value, c.result);
        EXPECT_EQ(content->calls, c.calls);
        EXPECT_EQ(capture->contains("content cache cleanup failed"), c.warned);
        EXPECT_TRUE(fs::exists(referenced));
        EXPECT_FALSE(zorvanta_launcher_lib::commands::data::data_jobs()->is_busy());
    }
    state->content = kept_slot;
    fs::remove_all(content_dir);
}

TEST_F(CleanupCommands, TheStatusTellsWhatHoldsTheCleanupBackAndTheDisk) {
    namespace data_cmd = zorvanta_launcher_lib::commands::data;
    auto state = app_state();
    auto blocked = [] {
        auto answer = page_call("cleanup_status");
        EXPECT_TRUE(answer.ok) << answer.value;
        auto start = answer.value.find(R"("blocked":)");
        auto end = answer.value.find(',', start);
        return answer.value.substr(start + 10, end - start - 10);
    };
    auto free = page_call("cleanup_status");
    ASSERT_TRUE(free.ok) << free.value;
    EXPECT_TRUE(free.value.starts_with(R"({"blocked":null,"freeBytes":)")) << free.value;
    EXPECT_EQ(free.value.find("null", 12), std::string::npos) << free.value;  // the disk was measured

    {
        auto moving = data_cmd::data_jobs()->begin(data_cmd::DataJobKind::Move);
        ASSERT_TRUE(moving);
        EXPECT_EQ(blocked(), R"("dataJob")");
        auto backup = state->library_jobs->begin("backup");
        EXPECT_EQ(blocked(), R"("busy")");
        {
            std::lock_guard lock(state->running_games_mutex);
            state->running_games.push_back({.instance_id = "main", .number = 1});
        }
        EXPECT_EQ(blocked(), R"("gameRunning")");
        std::lock_guard lock(state->running_games_mutex);
        state->running_games.clear();
    }
    EXPECT_EQ(blocked(), "null");
}

}  // namespace
