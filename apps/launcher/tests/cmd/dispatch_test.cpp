#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <map>
#include <set>

#include "catalogue/catalogue.hpp"
#include "dispatch/arguments.hpp"
#include "dispatch/dispatcher.hpp"
#include "dispatch/guard.hpp"
#include "recording_invoke.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace {

using namespace zorvanta_launcher_lib::dispatch;
using zorvanta_launcher_lib::error::CmdError;
using zorvanta_launcher_lib::testing::RecordingChannel;
using zorvanta_launcher_lib::testing::RecordingInvoke;

// Hand-made commands in the form the generated thunks take.
void run_game_close(const Call& call) {
    Arguments args(call, "game_close");
    auto* game = args.required("game");
    if (!game) return;
    auto number = zr_json::read_u64(*game);
    if (!number) return args.fail("game", number.error());
    answer_json(call, *number == 7 ? "true" : "false");
}

void run_job_start(const Call& call) {
    Arguments args(call, "test_job_start");
    auto* job = args.required("jobId");
    if (!job) return;
    auto job_id = zr_json::read_string(*job);
    if (!job_id) return args.fail("jobId", job_id.error());
    auto* label_value = args.optional("label");
    if (args.failed()) return;
    std::optional<std::string> label;
    if (label_value) {
        auto read = zr_json::read_string(*label_value);
        if (!read) return args.fail("label", read.error());
        label = std::move(*read);
    }
    auto progress = args.channel("onProgress");
    if (!progress) return;
    progress->send("1");
    progress->send("2");
    if (*job_id == "refuse") return answer_error(call, CmdError::make("IS-YOK", "İş yok.", "no job " + *job_id));
    answer_json(call, zr_json::dump_compact(zr_json::Json(*job_id + ":" + label.value_or("-"))));
}

void run_throw_sync(const Call&) { throw std::runtime_error("boom"); }

boost::asio::awaitable<void> run_wait_then_answer(Call call) {
    Arguments args(call, "test_wait_answer");
    auto* ms = args.required("ms");
    if (!ms) co_return;
    auto millis = zr_json::read_u32(*ms);
    if (!millis) co_return args.fail("ms", millis.error());
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, std::chrono::milliseconds(*millis));
    co_await timer.async_wait(boost::asio::use_awaitable);
    answer_json(call, std::to_string(*millis));
}

boost::asio::awaitable<void> run_throw_async(Call) {
    co_await boost::asio::this_coro::executor;
    throw std::logic_error("async boom");
}

const CommandHandler handlers[] = {
    {"game_close", &run_game_close, nullptr},
    {"test_job_start", &run_job_start, nullptr},
    {"test_throw_sync", &run_throw_sync, nullptr},
    {"test_wait_answer", nullptr, &run_wait_then_answer},
    {"test_throw_async", nullptr, &run_throw_async},
    {"voice_page_attach", &run_game_close, nullptr},
    {"share_watch", &run_game_close, nullptr},
    {"content_install", &run_game_close, nullptr},
    {"voice_state", &run_game_close, nullptr},
};

struct DispatchFixture : ::testing::Test {
    boost::asio::thread_pool pool{2};
    Dispatcher dispatcher{handlers, pool.get_executor()};

    std::shared_ptr<RecordingInvoke> call(std::string command, std::string args, std::string window = "main") {
        return std::make_shared<RecordingInvoke>(std::move(command), std::move(args), std::move(window));
    }
    ~DispatchFixture() override { pool.join(); }
};

using Dispatch = DispatchFixture;

TEST_F(Dispatch, MatchesOnlyTheExactName) {
    EXPECT_NE(dispatcher.find("game_close"), nullptr);
    for (std::string_view name : {"Game_close", "game_close ", "game-close", "game_clos", "game_", "",
                                  "game_close_game_close_game_close"}) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(dispatcher.find(name), nullptr);
        auto invoke = call(std::string(name), "{}");
        EXPECT_FALSE(dispatcher.invoke_handler(invoke));
        EXPECT_EQ(invoke->answers(), 0);
    }
    EXPECT_EQ(unknown_command_answer("Game_close"), R"("Command Game_close not found")");
}

TEST(ApplicationCommandTable, EveryDispatchedCommandIsCatalogued) {
    zorvanta_launcher_lib::catalogue::TypeRegistry registry;
    std::map<std::string_view, bool> catalogued;  // name, asynchronous
    for (const auto& entry : zorvanta_launcher_lib::catalogue::command_catalogue(registry))
        catalogued.emplace(entry.name, entry.asynchronous);

    // The table the launcher dispatches, not the generated part alone: the dispatcher's own
    // commands and the start-up frame's are in it.
    const auto table = launcher_command_handlers();
    std::set<std::string_view> dispatched;
    for (const auto& handler : table) {
        SCOPED_TRACE(std::string(handler.name));
        EXPECT_TRUE(dispatched.insert(handler.name).second) << "dispatched twice";
        auto entry = catalogued.find(handler.name);
        ASSERT_NE(entry, catalogued.end()) << "not catalogued";
        EXPECT_EQ(handler.run_async != nullptr, entry->second) << "kind differs from the catalogue";
        EXPECT_NE(handler.run_async == nullptr, handler.run_sync == nullptr);
    }
    for (std::string_view own : {"game_kill", "game_close", "diz_add", "diz_send", "diz_set_show_script_commands",
                                 "content_recheck", "cloud_diz_movement_unwatch", "cloud_diz_inventory_unwatch",
                                 "deep_link_pending", "desktop_notify", "content_cancel"})
        EXPECT_TRUE(dispatched.contains(own)) << own;

    // A catalogued command whose body has not arrived answers as unknown through the
    // launcher's own handler.
    boost::asio::thread_pool pool{1};
    Dispatcher dispatcher(table, pool.get_executor());
    std::size_t unknown = 0;
    for (const auto& [name, asynchronous] : catalogued) {
        if (dispatcher.find(name) != nullptr) continue;
        ++unknown;
        auto invoke = std::make_shared<RecordingInvoke>(std::string(name), "{}");
        make_invoke_handler(pool.get_executor())(invoke);
        EXPECT_EQ(invoke->wait()->json, "\"Command " + std::string(name) + " not found\"");
        break;
    }
    EXPECT_EQ(unknown, 1u);
    pool.join();
}

TEST_F(Dispatch, ArgumentFailureTexts) {
    struct Case {
        std::string command, args, answer;
    };
    const Case cases[] = {
        {"game_close", "{}",
         "invalid args `game` for command `game_close`: command game_close missing required key game"},
        {"game_close", R"({"game":-1})",
         "invalid args `game` for command `game_close`: invalid value: integer `-1`, expected u64"},
        {"game_close", R"({"game":1.5})",
         "invalid args `game` for command `game_close`: invalid type: floating point `1.5`, expected u64"},
        {"game_close", "\x01\x02raw",
         "invalid args `game` for command `game_close`: command game_close expected a value for key game but the IPC "
         "call used a bytes payload"},
        {"game_close", R"({"game":1,"game":2})",
         "invalid args `game` for command `game_close`: duplicate field `game`"},
        {"test_job_start", R"({"job_id":"a","onProgress":"__CHANNEL__:4"})",
         "invalid args `jobId` for command `test_job_start`: command test_job_start missing required key jobId"},
        {"test_job_start", R"({"jobId":"a","label":5,"onProgress":"__CHANNEL__:4"})",
         "invalid args `label` for command `test_job_start`: invalid type: integer `5`, expected a string"},
        {"test_job_start", R"({"jobId":"a","onProgress":"4"})",
         "invalid args `onProgress` for command `test_job_start`: invalid value: string \"4\", expected a channel "
         "reference of the form __CHANNEL__:<id>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto invoke = call(c.command, c.args);
        invoke->channels[4] = std::make_shared<RecordingChannel>(4);
        ASSERT_TRUE(dispatcher.invoke_handler(invoke));
        auto answer = invoke->wait();
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok);
        EXPECT_EQ(answer->json, zr_json::dump_compact(zr_json::Json(c.answer)));
        EXPECT_EQ(invoke->answers(), 1);
        // A failed argument stops the call before the body: nothing reached the channel.
        EXPECT_TRUE(invoke->channels[4]->messages.empty());
    }
}

TEST_F(Dispatch, ReadsByKeyIgnoringExtrasAndTakesOptionalAsMissingOrNull) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"jobId":"j1","onProgress":"__CHANNEL__:4","extra":[1,2]})", R"("j1:-")"},
        {R"({"jobId":"j1","label":null,"onProgress":"__CHANNEL__:4"})", R"("j1:-")"},
        {R"({"onProgress":"__CHANNEL__:4","label":"x","jobId":"j1"})", R"("j1:x")"},
        // Keys no argument asks for are skipped unread, repeats in and of them included.
        {R"({"jobId":"j1","x":1,"x":2,"onProgress":"__CHANNEL__:4","extra":{"k":1,"k":[2]}})", R"("j1:-")"},
    };
    for (const auto& [args, result] : cases) {
        SCOPED_TRACE(args);
        auto invoke = call("test_job_start", args);
        auto channel = std::make_shared<RecordingChannel>(4);
        invoke->channels[4] = channel;
        ASSERT_TRUE(dispatcher.invoke_handler(invoke));
        auto answer = invoke->wait();
        ASSERT_TRUE(answer && answer->ok);
        EXPECT_EQ(answer->json, result);
        EXPECT_EQ(channel->messages, (std::vector<std::string>{"1", "2"}));
    }
    auto refused = call("test_job_start", R"({"jobId":"refuse","onProgress":"__CHANNEL__:4"})");
    refused->channels[4] = std::make_shared<RecordingChannel>(4);
    dispatcher.invoke_handler(refused);
    EXPECT_EQ(refused->wait()->json, R"({"code":"IS-YOK","message":"İş yok.","details":"no job refuse"})");
}

TEST_F(Dispatch, AsynchronousAnswersArriveInTheOrderTheBodiesEnd) {
    std::mutex mutex;
    std::vector<std::string> order;
    auto slow = call("test_wait_answer", R"({"ms":400})");
    auto fast = call("test_wait_answer", R"({"ms":5})");
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(dispatcher.invoke_handler(slow));
    ASSERT_TRUE(dispatcher.invoke_handler(fast));
    // invoke_handler returns before the bodies run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    std::thread first([&] {
        auto answer = fast->wait();
        std::lock_guard lock(mutex);
        order.push_back(answer->json);
    });
    std::thread second([&] {
        auto answer = slow->wait();
        std::lock_guard lock(mutex);
        order.push_back(answer->json);
    });
    first.join();
    second.join();
    EXPECT_EQ(order, (std::vector<std::string>{"5", "400"}));
}

TEST_F(Dispatch, AThrowingBodyStillAnswersWithTheGeneralError) {
    for (const char* command : {"test_throw_sync", "test_throw_async"}) {
        SCOPED_TRACE(command);
        auto panics = zr_rt::panic_count();
        auto invoke = call(command, "{}");
        ASSERT_TRUE(dispatcher.invoke_handler(invoke));
        auto answer = invoke->wait();
        ASSERT_TRUE(answer);
        EXPECT_FALSE(answer->ok);
        auto error = zr_json::parse_strict(answer->json).value();
        EXPECT_EQ(error["code"], "GENEL");
        EXPECT_NE(error["details"].get<std::string>().find("boom"), std::string::npos);
        EXPECT_EQ(invoke->answers(), 1);
        EXPECT_EQ(zr_rt::panic_count(), panics + 1);
    }
}

// ---- Guard ------------------------------------------------------------------------------

struct CapturingSink : zr_log::Sink {
    void write(const zr_log::Record& record) override {
        std::lock_guard lock(mutex);
        lines.push_back(zr_log::format_line(record));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

std::vector<std::pair<std::uint8_t, std::int64_t>> marks;
void record_mark(std::uint8_t category, std::int64_t millis) { marks.emplace_back(category, millis); }

struct GuardFixture : DispatchFixture {
    std::shared_ptr<Dispatcher> shared = std::make_shared<Dispatcher>(handlers, pool.get_executor());
    InvokeGuard guard{shared};
    std::shared_ptr<CapturingSink> sink = std::make_shared<CapturingSink>();
    std::shared_ptr<zr_log::Sink> previous = zr_log::sink();
    void SetUp() override {
        marks.clear();
        zr_log::set_sink(sink);
    }
    void TearDown() override {
        zr_log::set_sink(previous);
        set_feature_mark_sink(nullptr);
    }
};

using Guard = GuardFixture;

TEST_F(Guard, WindowPolicy) {
    EXPECT_TRUE(window_may_call("voice", "voice_page_attach"));
    EXPECT_TRUE(window_may_call("voice", "voice_page_report"));
    EXPECT_FALSE(window_may_call("voice", "voice_state"));
    EXPECT_TRUE(window_may_call("share", "voice_state"));
    EXPECT_TRUE(window_may_call("share", "share_watch_visible"));
    EXPECT_FALSE(window_may_call("share", "share_start"));
    EXPECT_FALSE(window_may_call("share", "no_such_command"));
    EXPECT_FALSE(window_may_call("main", "voice_page_attach"));
    EXPECT_TRUE(window_may_call("main", "no_such_command"));
    // Only the exact labels are the special windows.
    EXPECT_TRUE(window_may_call("Voice", "app_info"));
    EXPECT_FALSE(window_may_call("voice2", "voice_page_report"));
    EXPECT_TRUE(window_may_call("share ", "share_start"));

    const std::string_view share_commands[] = {
        "voice_state", "share_watch", "share_unwatch", "share_popout", "share_popout_audio", "share_popout_on_top",
        "share_fullscreen", "share_view_prefs", "share_stream_volume", "share_watch_layer", "share_watch_still",
        "share_watch_attach", "share_watch_report", "share_watch_visible"};
    for (auto name : share_commands) EXPECT_TRUE(window_may_call("share", name)) << name;
}

TEST_F(Guard, RefusedCallsAnswerNotAllowedAndLogOnce) {
    struct Case {
        std::string window, command;
    };
    const Case refused[] = {{"main", "voice_page_attach"}, {"voice", "voice_state"}, {"share", "no_such_command"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.window + " " + c.command);
        sink->lines.clear();
        auto invoke = call(c.command, "{}", c.window);
        EXPECT_TRUE(guard.guarded_invoke(invoke));
        ASSERT_EQ(invoke->answers(), 1);
        EXPECT_EQ(invoke->wait()->json, R"("not allowed")");
        ASSERT_EQ(sink->lines.size(), 1u);
        EXPECT_NE(sink->lines[0].find("a window called a command it may not"), std::string::npos);
        EXPECT_NE(sink->lines[0].find("window=" + c.window), std::string::npos);
        EXPECT_NE(sink->lines[0].find("command=" + c.command), std::string::npos);
    }

    auto allowed = call("voice_state", R"({"game":7})", "share");
    EXPECT_TRUE(guard.guarded_invoke(allowed));
    EXPECT_EQ(allowed->wait()->json, "true");

    // The main window reaches the dispatcher, which does not know the name.
    auto unknown = call("no_such_command", "{}", "main");
    EXPECT_FALSE(guard.guarded_invoke(unknown));
    EXPECT_EQ(unknown->answers(), 0);
    auto handler = shell_handler(std::make_shared<InvokeGuard>(shared));
    handler(unknown);
    EXPECT_EQ(unknown->wait()->json, R"("Command no_such_command not found")");
}

TEST_F(Guard, FeatureMarksComeBeforeTheCommandWhateverItsOutcome) {
    // No ledger yet: no mark.
    guard.guarded_invoke(call("content_install", "{}"));
    EXPECT_TRUE(marks.empty());

    set_feature_mark_sink(&record_mark);
    auto before = unix_millis_now();
    auto missing = call("content_install", "{}");
    guard.guarded_invoke(missing);
    EXPECT_NE(missing->wait()->json.find("missing required key game"), std::string::npos);
    guard.guarded_invoke(call("game_close", R"({"game":1})"));             // not a feature command
    guard.guarded_invoke(call("voice_page_attach", R"({"game":1})"));      // refused: no mark
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].first, 0);
    EXPECT_EQ(feature_key(marks[0].first), "modrinth");
    EXPECT_GE(marks[0].second, before);
    EXPECT_LE(marks[0].second, unix_millis_now());
}

TEST(GuardFeatureTable, FortySixCommandsInEighteenCategories) {
    struct Case {
        std::string_view command;
        std::string_view key;
    };
    const Case cases[] = {
        {"content_install", "modrinth"},     {"content_update", "modrinth"},    {"modpack_install", "modpack"},
        {"modpack_import", "modpack"},       {"mod_set_apply", "modset"},       {"instance_create_from_set", "modset"},
        {"import_start", "import"},          {"legacy_import", "import"},       {"skin_upload", "skin"},
        {"skin_set_cape", "skin"},           {"skin_history_wear", "skin"},     {"zorvanta_skin_save", "skin"},
        {"diz_connect", "diz"},              {"diz_connect_all", "diz"},        {"cloud_diz_start", "cloudDiz"},
        {"cloud_diz_restart", "cloudDiz"},   {"social_sign_in", "friends"},     {"social_send_request", "friends"},
        {"social_accept", "friends"},        {"social_chat_send", "chat"},      {"social_chat_sticker", "chat"},
        {"social_chat_reply", "chat"},       {"social_team_create", "crew"},    {"social_team_join", "crew"},
        {"social_team_join_link", "crew"},   {"social_team_accept", "crew"},    {"host_open", "worlds"},
        {"host_join", "worlds"},             {"voice_call", "voice"},           {"voice_accept", "voice"},
        {"voice_join_crew", "voice"},        {"mods_repair", "repair"},         {"mods_reinstall", "repair"},
        {"troubleshoot_run", "repair"},      {"data_support_bundle", "support"}, {"game_log_share", "support"},
        {"instance_set_graphics", "graphics"}, {"instance_switch_graphics", "graphics"},
        {"instance_set_shader", "graphics"}, {"instance_switch_version", "versions"}, {"world_backup", "backup"},
        {"world_restore", "backup"},         {"cleanup_remove_sets", "cleanup"}, {"cleanup_delete_shared", "cleanup"},
        {"cleanup_clean_leftovers", "cleanup"}, {"cleanup_empty_trash", "cleanup"},
    };
    static_assert(std::size(cases) == 46);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command));
        auto category = feature_category(c.command);
        ASSERT_TRUE(category);
        EXPECT_EQ(feature_key(*category), c.key);
    }
    EXPECT_FALSE(feature_category("Content_install"));
    EXPECT_FALSE(feature_category("content_installs"));
    EXPECT_EQ(feature_key(17), "cleanup");
    EXPECT_EQ(feature_key(18), "");
}

}  // namespace
