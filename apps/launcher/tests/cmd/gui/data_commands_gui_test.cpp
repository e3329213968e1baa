// The data folder commands called the way the page calls them: the overview, planning,
// moving and cancelling a move, and finishing a move at the next start.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands/data/jobs.hpp"
#include "commands/data/move.hpp"
#include "error/cmd_error.hpp"
#include "startup/identity.hpp"
#include "state/app_state.hpp"
#include "zr_data/relocate.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
namespace data_commands = zorvanta_launcher_lib::commands::data;
namespace relocate = zr_data::relocate;
using zr_testkit::page_call;

// How the data folder library's errors reach the page when a move fails.
zr_data::Error move_refusal(zr_data::MoveReason reason) {
    zr_data::Error error;
    error.kind = zr_data::ErrorKind::Move;
    error.path = "/mnt/oyun/ZorvantaLauncher";
    error.reason = reason;
    return error;
}

zr_data::Error of_kind(zr_data::ErrorKind kind) {
    zr_data::Error error;
    error.kind = kind;
    return error;
}

TEST(DataMoveErrors, EachFailureHasItsCodeAndMessage) {
    zorvanta_launcher_lib::error::set_language_probe([] { return true; });
    auto link_to = [](bool folder) {
        auto error = zr_data::Error::io("/new/ZorvantaLauncher/assets/current", std::make_error_code(std::errc::file_exists));
        error.kind = zr_data::ErrorKind::Link;
        error.to_folder = folder;
        return error;
    };
    struct Case {
        zr_data::Error error;
        const char* code;
        const char* message_start;
    };
    const Case cases[] = {
        {move_refusal(zr_data::MoveReason::NotAbsolute), "TASI-HEDEF", "That's not a folder."},
        {move_refusal(zr_data::MoveReason::NotAFolder), "TASI-HEDEF", "That's not a folder."},
        {move_refusal(zr_data::MoveReason::Same), "TASI-AYNI", "Your data is already in this folder."},
        {move_refusal(zr_data::MoveReason::InsideCurrent), "TASI-ICERIDE", "The new place can't be inside"},
        {move_refusal(zr_data::MoveReason::ContainsCurrent), "TASI-KAPSIYOR", "The new place can't contain"},
        {move_refusal(zr_data::MoveReason::NotEmpty), "TASI-DOLU", "There's already a ZorvantaLauncher folder"},
        {move_refusal(zr_data::MoveReason::NotWritable), "TASI-YAZILAMIYOR", "The launcher can't write to that folder."},
        {of_kind(zr_data::ErrorKind::NoSpace), "TASI-YER", "That disk doesn't have enough free space."},
        {zr_data::Error::io("/new/x", std::make_error_code(std::errc::no_space_on_device)), "TASI-YER",
         "The disk filled up while copying."},
        {zr_data::Error::io("/old/x", std::make_error_code(std::errc::permission_denied)), "TASI-ERISIM",
         "Some files couldn't be copied."},
        {zr_data::Error::io("/old/x", std::make_error_code(std::errc::operation_not_permitted)), "TASI-ERISIM",
         "Some files couldn't be copied."},
        {zr_data::Error::io("/old/x", std::make_error_code(std::errc::io_error)), "TASI", "Couldn't move the data folder."},
        {zr_data::Error::json("path contains invalid UTF-8 characters"), "TASI", "Couldn't move the data folder."},
        {of_kind(zr_data::ErrorKind::Cancelled), "IPTAL", "Move cancelled."},
        {of_kind(zr_data::ErrorKind::Differs), "TASI-DOGRULAMA", "The copied files couldn't be checked."},
        {link_to(true), "TASI-BAGLANTI", "A folder link in the data folder"},
        {link_to(false), "TASI-BAGLANTI", "A file link in the data folder"},
    };
    for (const auto& c : cases) {
        auto details = zr_data::to_string(c.error);
        SCOPED_TRACE(details);
        auto page = zorvanta_launcher_lib::commands::data::move_error(c.error);
        EXPECT_EQ(page.code, c.code);
        EXPECT_TRUE(page.message.starts_with(c.message_start)) << page.message;
        EXPECT_EQ(page.details, details);
    }

    zorvanta_launcher_lib::error::set_language_probe([] { return false; });
    EXPECT_EQ(zorvanta_launcher_lib::commands::data::move_error(of_kind(zr_data::ErrorKind::Cancelled)).message,
              "Taşıma iptal edildi. Verilerin eski yerinde duruyor.");
}

class DataCommands : public ::testing::Test {
protected:
    // One state per binary, for the default data folder of a temporary home.
    static zr_testkit::TempDataDir& machine() {
        static zr_testkit::TempDataDir folders(zr_testkit::DataDirOverride::Unset);
        return folders;
    }
    static std::shared_ptr<state::AppState> app_state() {
        auto& folders = machine();
        auto app = zr_testkit::page_road_app();
        if (auto existing = app->state<state::AppState>()) return existing;
        auto built = state::AppState::create(folders.data_home() / "ZorvantaLauncher", {"0.0.0", {}});
        EXPECT_TRUE(built) << built.error();
        app->manage(*built);
        return app->state<state::AppState>();
    }
    void SetUp() override {
        zorvanta_launcher_lib::error::set_language_probe([] { return true; });
        state_ = app_state();
        data_ = state_->data_dir();
        pointer_ = *zorvanta_launcher_lib::pointer_path(zorvanta_launcher_lib::identity::current().identifier);
        ::unsetenv("ZORVANTA_LAUNCHER_DATA_DIR");
        std::error_code ignored;
        fs::remove(pointer_, ignored);
        data_commands::set_move_restart([this] { restarts_ += 1; });
    }
    void TearDown() override {
        ::unsetenv("ZORVANTA_LAUNCHER_DATA_DIR");
        data_commands::set_move_restart({});
    }
    static std::string code_of(const zr_testkit::PageAnswer& answer) {
        return nlohmann::json::parse(answer.value).value("code", "");
    }
    static std::string quoted(const fs::path& path) { return nlohmann::json(path.string()).dump(); }
    fs::path place(std::string_view name) { return machine().root() / "places" / name; }

    std::shared_ptr<state::AppState> state_;
    fs::path data_;
    fs::path pointer_;
    std::atomic<int> restarts_{0};
};

TEST_F(DataCommands, OverviewMeasuresAndTellsAnUnreachableMove) {
    zr_testkit::write_file(data_ / "cache" / "content" / "index.json", "12345");
    zr_testkit::write_file(data_ / "logs" / "launcher.2026-12-17.log", "abc");
    auto answer = page_call("data_overview");
    ASSERT_TRUE(answer.ok) << answer.value;
    auto view = nlohmann::json::parse(answer.value);
    EXPECT_EQ(view["root"], data_.string());
    EXPECT_EQ(view["cacheBytes"], 5);
    EXPECT_EQ(view["logsBytes"], 3);
    EXPECT_TRUE(view["freeBytes"].is_number_unsigned());
    EXPECT_EQ(view["movable"], true);
    EXPECT_TRUE(view["unreachable"].is_null());

    // A moved folder on a disk that is not there now.
    ASSERT_TRUE(relocate::write_pointer(pointer_, {"/media/unplugged/ZorvantaLauncher", {}}));
    auto missing = nlohmann::json::parse(page_call("data_overview").value);
    EXPECT_EQ(missing["unreachable"], "/media/unplugged/ZorvantaLauncher");

    // Pinned by the launch environment: not movable, and the pointer is not looked at.
    ::setenv("ZORVANTA_LAUNCHER_DATA_DIR", data_.c_str(), 1);
    auto pinned = nlohmann::json::parse(page_call("data_overview").value);
    EXPECT_EQ(pinned["movable"], false);
    EXPECT_TRUE(pinned["unreachable"].is_null());
    ::setenv("ZORVANTA_LAUNCHER_DATA_DIR", "", 1);  // empty counts as not set
    EXPECT_EQ(nlohmann::json::parse(page_call("data_overview").value)["movable"], true);
}

TEST_F(DataCommands, PlanChecksThePickAndWritesNothing) {
    zr_testkit::write_file(data_ / "versions" / "1.0" / "1.0.jar", std::string(1000, 'v'));
    zr_testkit::write_file(machine().root() / "a-file", "x");
    struct Case {
        fs::path picked;
        const char* code;
    };
    for (const auto& c : {Case{data_, "TASI-AYNI"}, Case{data_.parent_path(), "TASI-AYNI"},
                          Case{data_ / "versions", "TASI-ICERIDE"}, Case{machine().root() / "a-file", "TASI-HEDEF"},
                          Case{"relative", "TASI-HEDEF"}}) {
        SCOPED_TRACE(c.picked);
        auto answer = page_call("data_move_plan", R"({"picked":)" + quoted(c.picked) + "}");
        ASSERT_FALSE(answer.ok);
        EXPECT_EQ(code_of(answer), c.code) << answer.value;
    }

    auto answer = page_call("data_move_plan", R"({"picked":)" + quoted(place("disk")) + "}");
    ASSERT_TRUE(answer.ok) << answer.value;
    auto view = nlohmann::json::parse(answer.value);
    EXPECT_EQ(view["from"], data_.string());
    EXPECT_EQ(view["target"], (place("disk") / "ZorvantaLauncher").string());
    EXPECT_GE(view["totalBytes"].get<std::uint64_t>(), 1000u);
    EXPECT_GE(view["fileCount"].get<std::uint64_t>(), 1u);
    EXPECT_EQ(view["enoughSpace"], view["freeBytes"].get<std::uint64_t>() >= view["totalBytes"].get<std::uint64_t>() + 536870912u);
    EXPECT_FALSE(fs::exists(place("disk")));

    ::setenv("ZORVANTA_LAUNCHER_DATA_DIR", data_.c_str(), 1);
    auto pinned = page_call("data_move_plan", R"({"picked":)" + quoted(place("disk")) + "}");
    EXPECT_EQ(code_of(pinned), "TASI-SABIT");
}

TEST_F(DataCommands, MoveIsRefusedWhileAGameRuns) {
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.push_back(state::RunningGame{"inst-1", 1});
    }
    auto answer = page_call("data_move_start", R"({"picked":)" + quoted(place("game")) + R"(,"onProgress":$channel})");
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
    }
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(nlohmann::json::parse(answer.value),
              nlohmann::json::parse(R"({"code":"TASI-OYUN","message":"You can't move the data folder while the game is open. )"
                                    R"(Close the game first.","details":"a game is running"})"));
    EXPECT_TRUE(answer.messages.empty());
    EXPECT_FALSE(fs::exists(place("game")));
    EXPECT_FALSE(data_commands::data_jobs()->is_busy());
}

TEST_F(DataCommands, MoveNeedsAPlaceForThePointer) {
    auto& folders = machine();
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("HOME");
    auto answer = page_call("data_move_start", R"({"picked":)" + quoted(place("nowhere")) + R"(,"onProgress":$channel})");
    ::setenv("HOME", folders.home().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folders.config_home().c_str(), 1);
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(code_of(answer), "TASI-AYAR");
    EXPECT_FALSE(fs::exists(place("nowhere")));
    EXPECT_FALSE(data_commands::data_jobs()->is_busy());
}

TEST_F(DataCommands, CancelStopsTheMoveAndRemovesTheCopy) {
    // Without a move, cancelling does nothing.
    auto idle = page_call("data_move_cancel");
    EXPECT_TRUE(idle.ok);
    EXPECT_EQ(idle.value, "null");

    for (int i = 0; i < 3000; ++i) zr_testkit::write_file(data_ / "assets" / "objects" / std::to_string(i % 50) / std::to_string(i), "x");
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        while (!done && data_commands::data_jobs()->current() != data_commands::DataJobKind::Move)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        data_commands::cancel();
    });
    auto answer = page_call("data_move_start", R"({"picked":)" + quoted(place("cancelled")) + R"(,"onProgress":$channel})");
    done = true;
    canceller.join();
    ASSERT_FALSE(answer.ok) << answer.value;
    EXPECT_EQ(code_of(answer), "IPTAL");
    EXPECT_FALSE(fs::exists(place("cancelled") / "ZorvantaLauncher"));
    EXPECT_FALSE(fs::exists(pointer_));
    EXPECT_FALSE(fs::exists(data_ / ".zorvanta-moved.json"));
    EXPECT_FALSE(data_commands::data_jobs()->is_busy());
    EXPECT_EQ(restarts_, 0);
    fs::remove_all(data_ / "assets" / "objects");
}

TEST_F(DataCommands, FinishingAtTheNextStartDeletesTheOldFolder) {
    // A move from an older folder into the one in use was committed before the restart.
    auto old_root = place("older") / "ZorvantaLauncher";
    zr_testkit::write_file(old_root / "instances" / "a" / "instance.json", "{}");
    ASSERT_TRUE(relocate::commit_move(pointer_, old_root, data_));
    auto runtime = zr_rt::Runtime::create({});
    ASSERT_TRUE(runtime);
    auto finishing = data_commands::finish_move_at_start(pointer_, data_, data_, std::chrono::milliseconds(0));
    zr_rt::block_on(**runtime, std::move(finishing));
    EXPECT_FALSE(fs::exists(old_root));
    EXPECT_FALSE(fs::exists(pointer_));  // back in the default folder: no pointer is needed

    // While another data job holds the lock, the old folder waits for a later start.
    zr_testkit::write_file(old_root / "x", "1");
    ASSERT_TRUE(relocate::commit_move(pointer_, old_root, data_));
    {
        auto held = data_commands::data_jobs()->begin(data_commands::DataJobKind::Cleanup);
        ASSERT_TRUE(held);
        auto waiting = data_commands::finish_move_at_start(pointer_, data_, data_, std::chrono::milliseconds(0));
        zr_rt::block_on(**runtime, std::move(waiting));
        EXPECT_TRUE(fs::exists(old_root / "x"));
        auto refused = page_call("data_move_start", R"({"picked":)" + quoted(place("x")) + R"(,"onProgress":$channel})");
        EXPECT_EQ(nlohmann::json::parse(refused.value)["message"], "A cleanup is running. Wait for it to finish.");
    }
    (*runtime)->shutdown();
}

// Runs last: a finished move keeps the data-job lock until the restart.
TEST_F(DataCommands, ZMoveCopiesCommitsAndRestarts) {
    zr_testkit::write_file(data_ / "instances" / "a" / "instance.json", R"({"id":"a"})");
    std::error_code ignored;
    fs::remove_all(place("older"), ignored);
    auto target = place("disk") / "ZorvantaLauncher";
    auto answer = page_call("data_move_start", R"({"picked":)" + quoted(place("disk")) + R"(,"onProgress":$channel})");
    ASSERT_TRUE(answer.ok) << answer.value;
    EXPECT_EQ(answer.value, "null");
    ASSERT_GE(answer.messages.size(), 3u);
    EXPECT_EQ(answer.messages.front(), R"({"stage":"scanning","doneBytes":0,"totalBytes":0,"doneFiles":0,"totalFiles":0})");
    EXPECT_EQ(nlohmann::json::parse(answer.messages[1])["stage"], "copying");
    auto last = nlohmann::json::parse(answer.messages.back());
    EXPECT_EQ(last["stage"], "verifying");
    EXPECT_EQ(last["doneFiles"], last["totalFiles"]);

    EXPECT_EQ(zr_testkit::read_file(target / "instances" / "a" / "instance.json"), R"({"id":"a"})");
    EXPECT_EQ(relocate::read_pointer(pointer_), (relocate::Pointer{target, {data_}}));
    EXPECT_EQ(relocate::read_marker(data_)->moved_to, target);
    EXPECT_TRUE(fs::exists(data_ / "instances" / "a" / "instance.json"));  // the old folder stays until the next start
    EXPECT_EQ(restarts_, 1);

    // Until the restart no second move (or cleanup) starts.
    auto again = page_call("data_move_start", R"({"picked":)" + quoted(place("other")) + R"(,"onProgress":$channel})");
    ASSERT_FALSE(again.ok);
    EXPECT_EQ(nlohmann::json::parse(again.value),
              nlohmann::json::parse(R"({"code":"VERI-MESGUL","message":"The data folder is moving. Wait for it to finish.",)"
                                    R"("details":"another data job is running"})"));
}

}  // namespace
