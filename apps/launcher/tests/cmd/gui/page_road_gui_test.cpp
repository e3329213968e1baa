// Commands called the way the page calls them: from a page in a real web view, through the
// shell and the launcher's command handler.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <span>

#include "catalogue/catalogue.hpp"
#include "dispatch/dispatcher.hpp"
#include "error/cmd_error.hpp"
#include "commands/java/service.hpp"
#include "startup/events.hpp"
#include "state/app_state.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.app.hpp"
#include "zr_api/types/zr_desktop.link.hpp"

namespace fixture {
std::span<const zorvanta_launcher_lib::dispatch::CommandHandler> fixture_handlers();
}

namespace {

namespace state = zorvanta_launcher_lib::state;
namespace error = zorvanta_launcher_lib::error;
using zr_testkit::page_call;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The launcher's table, and the test schema's commands for a word-typed argument.
class PageRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool added = [] {
            zr_testkit::add_page_road_commands(fixture::fixture_handlers());
            return true;
        }();
        (void)added;
        error::set_language_probe([] { return false; });
    }
};

TEST_F(PageRoad, RefusalsCarryTheReadersExactTexts) {
    struct Case {
        std::string_view command, args, answer;
    };
    const Case cases[] = {
        // A repeated key reaches the strict reader instead of collapsing to the last value.
        {"game_kill", R"({"game":1,"game":2})", "invalid args `game` for command `game_kill`: duplicate field `game`"},
        {"fixture_add_account", R"({"name":"a","memory":{"minMb":1,"minMb":2,"maxMb":3}})",
         "invalid args `memory` for command `fixture_add_account`: duplicate field `minMb`"},
        {"game_close", R"({"game":1.5})",
         "invalid args `game` for command `game_close`: invalid type: floating point `1.5`, expected u64"},
        {"game_close", R"({"game":-1})",
         "invalid args `game` for command `game_close`: invalid value: integer `-1`, expected u64"},
        {"diz_set_show_script_commands", R"({"show":"yes"})",
         "invalid args `show` for command `diz_set_show_script_commands`: invalid type: string \\\"yes\\\", expected a boolean"},
        {"diz_send", R"({"id":"a"})",
         "invalid args `line` for command `diz_send`: command diz_send missing required key line"},
        {"content_cancel", R"({"job_id":"x"})",
         "invalid args `jobId` for command `content_cancel`: command content_cancel missing required key jobId"},
        {"fixture_set_graphics", R"({"id":"x","preset":"ultra"})",
         "invalid args `preset` for command `fixture_set_graphics`: unknown variant `ultra`, expected one of "
         "`smooth`, `balanced`, `quality`"},
        {"game_kil", R"({"game":1})", "Command game_kil not found"},
        // The guard stands on the road: the main window may not call the voice page's commands.
        {"voice_page_attach", "{}", "not allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::string(c.args));
        auto answer = page_call(c.command, c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, quoted(c.answer));
    }
    // Keys no argument asks for are skipped unread, repeats in and of them included.
    auto extras = page_call("game_kill", R"({"game":5,"x":1,"x":2,"y":{"k":1,"k":2}})");
    EXPECT_TRUE(extras.ok);
    EXPECT_EQ(extras.value, "null");
    // A free value reaches the body and comes back as the page wrote it, its keys unsorted.
    const std::string account = R"({"id":"i","displayName":"d","pinned":false,"heads":null,"tags":[],)"
                                R"("memory":{"minMb":1,"maxMb":2},"extra":{"z":[{"y":1,"b":2}],"a":null}})";
    auto echoed = page_call("fixture_echo", R"({"account":)" + account + "}");
    EXPECT_TRUE(echoed.ok);
    EXPECT_EQ(echoed.value, account);
    // The same road answers a well-formed call.
    auto fine = page_call("fixture_set_graphics", R"({"id":"x","preset":{"quality":null}})");
    EXPECT_TRUE(fine.ok);
    EXPECT_EQ(fine.value, R"({"kind":"firstLaunch","preset":"quality"})");
}

TEST_F(PageRoad, AnUnknownWordOfALauncherCommandsEnumIsRefused) {
    // The language is a described enumeration read by its owner's reader.
    struct Case {
        std::string_view args, answer;
    };
    const Case cases[] = {
        {R"({"lang":"de"})", "invalid args `lang` for command `app_set_language`: unknown variant `de`, expected `tr` or `en`"},
        {R"({"lang":"TR"})", "invalid args `lang` for command `app_set_language`: unknown variant `TR`, expected `tr` or `en`"},
        {R"({"lang":"en","pick":"english"})",
         "invalid args `pick` for command `app_set_language`: unknown variant `english`, expected `tr` or `en`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.args));
        auto answer = page_call("app_set_language", c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.value, quoted(c.answer));
    }
}

TEST_F(PageRoad, StartUpEntersEveryEventTypeUnderItsName) {
    auto& app = *zr_testkit::page_road_app();
    zorvanta_launcher_lib::enter_typed_events(app, zorvanta_launcher_lib::catalogue::build_typed_registry());
    auto events = app.state<zorvanta_launcher_lib::TypedEvents>();
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->size(), 27u);
    EXPECT_EQ(events->name_of("zr_desktop::link::DeepLink").value_or(""), "deep-link");
    EXPECT_EQ(events->name_of("zr_cloud_diz::live::CloudLiveEvent").value_or(""), "cloud-diz-live");
    EXPECT_FALSE(events->name_of("zorvanta_launcher_lib::commands::app::AppInfo"));
    // Entering again keeps the one registry.
    zorvanta_launcher_lib::enter_typed_events(app, zorvanta_launcher_lib::catalogue::build_typed_registry());
    EXPECT_EQ(app.state<zorvanta_launcher_lib::TypedEvents>(), events);
}

TEST_F(PageRoad, ChannelMessagesArriveInOrderBesideTheAnswer) {
    auto login = page_call("fixture_login", R"({"onStep":$channel,"relogin":"Ece"})");
    EXPECT_TRUE(login.ok);
    EXPECT_EQ(login.value, R"("Ece")");
    EXPECT_EQ(login.messages, (std::vector<std::string>{R"("openBrowser")", R"("done")"}));
    auto refused = page_call("fixture_login", R"({"onStep":"4"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.value, quoted("invalid args `onStep` for command `fixture_login`: invalid value: string "
                                    "\\\"4\\\", expected a channel reference of the form __CHANNEL__:<id>"));
    EXPECT_TRUE(refused.messages.empty());
}

// ---- The dispatcher's own commands -----------------------------------------------------

struct FakeDiz final : state::DizSlot {
    std::vector<std::string> added;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<bool> shows;
    bool any_active() override { return false; }
    void autostart(std::vector<std::string>) override {}
    std::expected<void, error::CmdError> add(std::string_view nickname) override {
        if (nickname.size() < 3) return std::unexpected(error::diz_bad_name("bad name"));
        added.emplace_back(nickname);
        return {};
    }
    std::expected<void, error::CmdError> send_console_line(std::string_view account, std::string_view line) override {
        if (account != "on") return std::unexpected(error::diz_not_connected("not connected"));
        lines.emplace_back(account, line);
        return {};
    }
    std::expected<void, std::string> save_show_script_commands(bool show) override {
        shows.push_back(show);
        return std::unexpected("disk says no");
    }
};

struct FakeContent final : state::ContentSlot {
    int started = 0;
    std::function<void()> done;
    void apply_cached_index() override {}
    void start_check(std::function<void()> finished) override {
        ++started;
        done = std::move(finished);
    }
};

struct FakeLive final : state::CloudDizSlot {
    std::vector<std::pair<std::string, Watch>> withdrawn;
    void unwatch(std::string_view account, Watch watch) override { withdrawn.emplace_back(account, watch); }
};

class OwnCommands : public PageRoad {
protected:
    static std::shared_ptr<state::AppState>& app_state() {
        static std::shared_ptr<state::AppState> value;
        return value;
    }
    static void SetUpTestSuite() {
        PageRoad::SetUpTestSuite();
        static zr_testkit::TempDir data("zr-page-road-");
        if (!app_state()) app_state() = zr_testkit::page_road_app()->state<state::AppState>();
        if (!app_state()) {
            auto built = state::AppState::create(data.path() / "data", {"0.0.0", {}});
            ASSERT_TRUE(built) << built.error();
            app_state() = *built;
            zr_testkit::page_road_app()->manage(app_state());
        }
    }
    void TearDown() override {
        auto& s = *app_state();
        s.diz.reset();
        s.content.reset();
        s.cloud_diz.reset();
        std::lock_guard lock(s.running_games_mutex);
        s.running_games.clear();
    }
    state::AppState& app() { return *app_state(); }
};

TEST_F(OwnCommands, DizCommandsWithAndWithoutTheManager) {
    const std::string general =
        R"("code":"GENEL","message":"Beklenmeyen bir sorun oluştu. Tekrar dene. Sürerse ayrıntıları destek ekibine gönder.")";
    auto without = page_call("diz_add", R"({"nickname":"Ece_1"})");
    EXPECT_FALSE(without.ok);
    EXPECT_EQ(without.value, "{" + general + R"(,"details":"the DIZ manager is not running"})");
    auto not_connected = page_call("diz_send", R"({"id":"on","line":"/help"})");
    EXPECT_EQ(not_connected.value,
              R"({"code":"DIZ-BAGLI-DEGIL","message":"Bu hesap şu an bağlı değil.","details":"no session for on"})");
    EXPECT_EQ(page_call("diz_set_show_script_commands", R"({"show":true})").value, "null");

    auto diz = std::make_shared<FakeDiz>();
    app().diz = diz;
    auto added = page_call("diz_add", R"({"nickname":"  Ece_1 \t"})");
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(added.value, "null");
    auto refused = page_call("diz_add", R"({"nickname":" Ec "})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.value.find(R"("code":"DIZ-AD")"), std::string::npos) << refused.value;
    EXPECT_EQ(diz->added, std::vector<std::string>{"Ece_1"});

    EXPECT_EQ(page_call("diz_send", R"({"id":"on","line":"/help"})").value, "null");
    EXPECT_NE(page_call("diz_send", R"({"id":"off","line":"x"})").value.find("DIZ-BAGLI-DEGIL"), std::string::npos);
    EXPECT_EQ(diz->lines.size(), 1u);
    // A failed settings write is logged; the command still answers nothing.
    auto shown = page_call("diz_set_show_script_commands", R"({"show":false})");
    EXPECT_TRUE(shown.ok);
    EXPECT_EQ(shown.value, "null");
    EXPECT_EQ(diz->shows, std::vector<bool>{false});
}

TEST_F(OwnCommands, GameKillAndCloseFindTheGameByItsNumber) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    auto waiting = std::make_shared<state::GameHandle>();
    auto started = std::make_shared<state::GameHandle>();
    started->pid = static_cast<std::uint32_t>(child);
    {
        std::lock_guard lock(app().running_games_mutex);
        app().running_games.push_back({"a", 7, waiting});
        app().running_games.push_back({"b", 8, started});
    }
    EXPECT_EQ(page_call("game_kill", R"({"game":9})").value, "null");
    EXPECT_FALSE(waiting->end.is_cancelled());
    EXPECT_EQ(page_call("game_kill", R"({"game":7})").value, "null");
    EXPECT_TRUE(waiting->end.is_cancelled());
    EXPECT_FALSE(started->end.is_cancelled());

    EXPECT_EQ(page_call("game_close", R"({"game":9})").value, "false");
    EXPECT_EQ(page_call("game_close", R"({"game":7})").value, "false");  // no process yet
    EXPECT_EQ(page_call("game_close", R"({"game":8})").value, "true");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST_F(OwnCommands, ContentRecheckStartsOneCheckAtATime) {
    EXPECT_EQ(page_call("content_recheck").value, "null");  // no checker: nothing runs, nothing sticks
    EXPECT_FALSE(app().content_check_running);
    auto content = std::make_shared<FakeContent>();
    app().content = content;
    EXPECT_EQ(page_call("content_recheck").value, "null");
    EXPECT_EQ(page_call("content_recheck").value, "null");
    EXPECT_EQ(content->started, 1);
    ASSERT_TRUE(content->done);
    content->done();
    // Forced: the pause after the last request does not hold it back.
    EXPECT_EQ(page_call("content_recheck").value, "null");
    EXPECT_EQ(content->started, 2);
    content->done();
}

TEST_F(OwnCommands, CloudUnwatchWithdrawsOneWatchAndAnswersNothing) {
    EXPECT_EQ(page_call("cloud_diz_movement_unwatch", R"({"id":"acc"})").value, "null");
    auto live = std::make_shared<FakeLive>();
    app().cloud_diz = live;
    EXPECT_EQ(page_call("cloud_diz_movement_unwatch", R"({"id":"acc"})").value, "null");
    EXPECT_EQ(page_call("cloud_diz_inventory_unwatch", R"({"id":"other"})").value, "null");
    ASSERT_EQ(live->withdrawn.size(), 2u);
    EXPECT_EQ(live->withdrawn[0], std::make_pair(std::string("acc"), state::CloudDizSlot::Watch::Movement));
    EXPECT_EQ(live->withdrawn[1], std::make_pair(std::string("other"), state::CloudDizSlot::Watch::Inventory));
}

TEST_F(OwnCommands, JavaCommandsAnswerFromThePage) {
    auto game = zorvanta_launcher_lib::commands::java::launcher_game_paths(app());
    game.java_runtime_index_url = "http://127.0.0.1:9/all.json";  // nothing is fetched here
    auto service = std::make_shared<zorvanta_launcher_lib::commands::java::JavaService>(app_state(), game, nullptr);
    zorvanta_launcher_lib::commands::java::install_service(service);
    auto instances = app().data_dir() / "instances";
    zr_testkit::write_file(instances / "modded" / "instance.json",
                           R"({"id":"modded","name":"Modded","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z",)"
                           R"("java":{"kind":"custom","path":"/opt/jdk/bin/java"}})");

    auto switched = zr_testkit::page_call("java_use_auto", R"({"instanceIds":["modded","missing"]})");
    EXPECT_TRUE(switched.ok) << switched.value;
    EXPECT_EQ(switched.value, "1");
    EXPECT_NE(zr_testkit::read_file(instances / "modded" / "instance.json").find(R"("kind": "auto")"), std::string::npos);

    auto overview = zr_testkit::page_call("java_overview", R"({"rescan":false})");
    EXPECT_TRUE(overview.ok) << overview.value;
    EXPECT_TRUE(overview.value.starts_with(R"({"javas":[)")) << overview.value;

    auto refused = zr_testkit::page_call("java_open_folder", R"({"id":"system:/etc"})");
    EXPECT_FALSE(refused.ok) << refused.value;

    // The instance is automatic again; a picked folder that holds no Java is checked as gone.
    auto empty = app().data_dir() / "not-a-java";
    std::filesystem::create_directories(empty);
    auto checked = zr_testkit::page_call("java_check", R"({"instanceId":"modded","path":")" + empty.string() + R"("})");
    EXPECT_TRUE(checked.ok) << checked.value;
    EXPECT_EQ(checked.value, R"({"path":")" + empty.string() +
                                 R"(","problem":"missing","fit":null,"need":17,"have":null,"version":null,"vendor":null})");
    zorvanta_launcher_lib::commands::java::install_service(nullptr);
}

}  // namespace
