// The generator's thunks, readers and writers, compiled against a small schema of test commands
// (tests/cmd/schema) whose bodies are in fixture_bodies.cpp.
#include <gtest/gtest.h>

#include <boost/asio/thread_pool.hpp>

#include "catalogue/catalogue.hpp"
#include "dispatch/dispatcher.hpp"
#include "generated/command_bodies.hpp"
#include "recording_invoke.hpp"
#include "zr_json/json.hpp"
#include "zr_lang/lang.hpp"

namespace fixture {

std::vector<zorvanta_launcher_lib::catalogue::CommandEntry> fixture_catalogue(
    zorvanta_launcher_lib::catalogue::TypeRegistry& registry);
std::span<const zorvanta_launcher_lib::dispatch::CommandHandler> fixture_handlers();

}  // namespace fixture

namespace {

using namespace zorvanta_launcher_lib::dispatch;
using zorvanta_launcher_lib::testing::RecordingChannel;
using zorvanta_launcher_lib::testing::RecordingInvoke;

struct GeneratedThunks : ::testing::Test {
    boost::asio::thread_pool pool{2};
    Dispatcher dispatcher{fixture::fixture_handlers(), pool.get_executor()};
    ~GeneratedThunks() override { pool.join(); }

    RecordingInvoke::Answer run(std::string command, std::string args, std::string window = "main",
                                std::shared_ptr<RecordingChannel> channel = nullptr) {
        auto invoke = std::make_shared<RecordingInvoke>(std::move(command), std::move(args), std::move(window));
        if (channel) invoke->channels[channel->id()] = channel;
        EXPECT_TRUE(dispatcher.invoke_handler(invoke));
        auto answer = invoke->wait();
        EXPECT_TRUE(answer);
        EXPECT_EQ(invoke->answers(), 1);
        return answer.value_or(RecordingInvoke::Answer{false, "<none>"});
    }
};

std::string args_error(std::string_view key, std::string_view command, std::string_view detail) {
    return zr_json::dump_compact(zr_json::Json("invalid args `" + std::string(key) + "` for command `" +
                                               std::string(command) + "`: " + std::string(detail)));
}

TEST_F(GeneratedThunks, OnlyCommandsWithBodiesAreDispatched) {
    EXPECT_EQ(dispatcher.size(), 8u);
    EXPECT_EQ(dispatcher.find("fixture_no_body"), nullptr);
    EXPECT_NE(dispatcher.find("fixture_cancel"), nullptr);
}

TEST_F(GeneratedThunks, RecordsTravelWithTheirKeysInDeclarationOrder) {
    auto plain = run("fixture_add_account", R"({"name":"Ece"})");
    EXPECT_TRUE(plain.ok);
    EXPECT_EQ(plain.json, R"({"id":"id-Ece","displayName":"Ece","pinned":false,"heads":null,"tags":["a","b"],)"
                          R"("memory":{"minMb":512,"maxMb":1024},"extra":null})");
    // A record may come as an array of its members in order.
    auto positional = run("fixture_add_account", R"({"name":"Ece","memory":[1024,4096]})");
    EXPECT_NE(positional.json.find(R"("heads":4096)"), std::string::npos);

    auto failed = run("fixture_add_account", R"({"name":""})");
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.json, R"({"code":"AD-BOS","message":"Ad boş.","details":"empty name"})");

    auto listed = run("fixture_list", "{}");
    EXPECT_EQ(listed.json, "[{\"id\":\"x\xef\xbf\xbd\",\"displayName\":\"\",\"pinned\":false,\"heads\":null,"
                           "\"tags\":[],\"memory\":{\"minMb\":0,\"maxMb\":0},\"extra\":{\"z\":1,\"a\":[true]}}]");
}

TEST_F(GeneratedThunks, FreeValuesPassThroughAsTheyCame) {
    const std::string extra = R"({"z":{"y":1,"b":[{"q":0,"a":0}]},"a":null})";
    auto echoed = run("fixture_echo", R"({"account":{"id":"i","displayName":"d","pinned":true,"heads":null,"tags":[],)"
                                      R"("memory":{"minMb":1,"maxMb":2},"extra":)" + extra + "}}");
    EXPECT_TRUE(echoed.ok);
    EXPECT_EQ(echoed.json, R"({"id":"i","displayName":"d","pinned":true,"heads":null,"tags":[],)"
                           R"("memory":{"minMb":1,"maxMb":2},"extra":)" + extra + "}");
}

TEST_F(GeneratedThunks, ReaderRefusalsReachThePageAsArgumentErrors) {
    struct Case {
        std::string args, key, detail;
    };
    const Case cases[] = {
        {R"({"name":"a","memory":{"maxMb":4096}})", "memory", "missing field `minMb`"},
        {R"({"name":"a","memory":{"minMb":1,"maxMb":4096.0}})", "memory",
         "invalid type: floating point `4096.0`, expected u32"},
        {R"({"name":"a","memory":[1]})", "memory", "invalid length 1, expected struct Memory with 2 elements"},
        {R"({"name":"a","memory":[1,2,3]})", "memory", "invalid length 3, expected fewer elements in array"},
        {R"({"name":"a","memory":{"minMb":1,"minMb":2,"maxMb":3}})", "memory", "duplicate field `minMb`"},
        {R"({"name":7})", "name", "invalid type: integer `7`, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        auto answer = run("fixture_add_account", c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.json, args_error(c.key, "fixture_add_account", c.detail));
    }
    auto word = run("fixture_set_graphics", R"({"id":"a","preset":"Balanced"})");
    EXPECT_EQ(word.json, args_error("preset", "fixture_set_graphics",
                                    "unknown variant `Balanced`, expected one of `smooth`, `balanced`, `quality`"));
    auto list = run("fixture_reorder", R"({"ids":["a",1]})");
    EXPECT_EQ(list.json, args_error("ids", "fixture_reorder", "invalid type: integer `1`, expected a string"));
    auto map = run("fixture_count", R"({"filter":{"a":-1},"blob":null})");
    EXPECT_EQ(map.json, args_error("filter", "fixture_count", "invalid value: integer `-1`, expected u32"));
}

TEST_F(GeneratedThunks, WordsTaggedRecordsChannelsAndPlainResults) {
    EXPECT_EQ(run("fixture_set_graphics", R"({"id":"a","preset":{"balanced":null}})", "share").json,
              R"({"kind":"preset","preset":"balanced"})");
    EXPECT_EQ(run("fixture_set_graphics", R"({"id":"a","preset":"quality"})").json,
              R"({"kind":"firstLaunch","preset":"quality"})");
    EXPECT_EQ(run("fixture_set_graphics", R"({"id":"custom","preset":"smooth"})").json, R"({"kind":"custom"})");

    auto channel = std::make_shared<RecordingChannel>(9);
    EXPECT_EQ(run("fixture_login", R"({"onStep":"__CHANNEL__:9"})", "main", channel).json, "null");
    EXPECT_EQ(channel->messages, (std::vector<std::string>{R"("openBrowser")", R"("done")"}));
    EXPECT_EQ(run("fixture_login", R"({"onStep":"__CHANNEL__:9","relogin":"acc"})", "main", channel).json,
              R"("acc")");

    EXPECT_EQ(run("fixture_reorder", R"({"ids":["a"]})").json, "null");
    EXPECT_EQ(run("fixture_cancel", "").json, "null");
    EXPECT_EQ(run("fixture_count", R"({"filter":{"a":2,"b":3},"blob":[1]})").json, "8");
}

TEST(GeneratedTypes, TaggedRecordsReadBackWhatTheyWrite) {
    auto parsed = zr_json::parse_strict(R"({"preset":"smooth","kind":"firstLaunch"})").value();
    auto state = fixture::read_state(parsed).value();
    ASSERT_EQ(state.value.index(), 2u);
    EXPECT_EQ(fixture::to_json_text(state), R"({"kind":"firstLaunch","preset":"smooth"})");
    EXPECT_EQ(fixture::read_state(zr_json::parse_strict(R"({"kind":"Custom"})").value()).error(),
              "unknown variant `Custom`, expected one of `preset`, `custom`, `firstLaunch`");
    EXPECT_EQ(fixture::read_state(zr_json::parse_strict(R"({"kind":1})").value()).error(),
              "invalid type: integer `1`, expected variant identifier");
    EXPECT_EQ(fixture::read_state(zr_json::parse_strict(R"({"preset":"smooth"})").value()).error(),
              "missing field `kind`");
}

// Declared per-type reading: a known key given twice is refused, an unknown one skipped, and
// inside maps and free values the last value counts; nesting is capped.
TEST(GeneratedTypes, DeclaredReaderRefusesRepeatedKnownKeysAndCapsDepth) {
    struct Case {
        std::string_view text;
        std::string_view expected;  // the record written back, or the refusal
    };
    const Case cases[] = {
        {R"({"id":"a"})", R"({"id":"a","count":7,"preset":"balanced","label":"none","limits":{},"body":null})"},
        {R"({"id":"a","id":"b"})", "duplicate field `id`"},
        {R"({"id":"a","count":1,"count":2})", "duplicate field `count`"},
        {R"({"id":"a","x":1,"x":2})", R"({"id":"a","count":7,"preset":"balanced","label":"none","limits":{},"body":null})"},
        {R"({"id":"a","limits":{"k":1,"k":2}})",
         R"({"id":"a","count":7,"preset":"balanced","label":"none","limits":{"k":2},"body":null})"},
        {R"({"id":"a","body":{"z":1,"z":[2]}})",
         R"({"id":"a","count":7,"preset":"balanced","label":"none","limits":{},"body":{"z":[2]}})"},
        {R"({"id":"a","body":[[[1]]]})",
         R"({"id":"a","count":7,"preset":"balanced","label":"none","limits":{},"body":[[[1]]]})"},
        {R"({"id":"a","body":[[[[1]]]]})", "nesting deeper than 4 levels"},
        {R"({"id":"a","count":null})", "invalid type: null, expected u32"},
        {R"({"count":3})", "missing field `id`"},
        {R"(["a",3,"quality","x","n",["t"]])",
         R"({"id":"a","count":3,"preset":"quality","label":"x","note":"n","tags":["t"],"limits":{},"body":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto frame = fixture::parse_frame(c.text);
        EXPECT_EQ(frame ? fixture::to_json_text(*frame) : frame.error(), c.expected);
    }

    EXPECT_EQ(fixture::parse_pick(R"({"kind":"custom","path":"/j","path":"/k"})").error(), "duplicate field `path`");
    EXPECT_EQ(fixture::parse_pick(R"({"kind":"custom","kind":"auto"})").error(), "duplicate field `kind`");
    EXPECT_EQ(fixture::to_json_text(fixture::parse_pick(R"({"kind":"custom","path":"/j","x":1,"x":2})").value()),
              R"({"kind":"custom","path":"/j"})");

    // A last-wins record takes the last of a repeated key, and its defaults for missing ones.
    EXPECT_EQ(fixture::to_json_text(fixture::parse_prefs(R"({"enabled":true,"enabled":false})").value()),
              R"({"enabled":false,"memory":{"minMb":0,"maxMb":0}})");
    EXPECT_EQ(fixture::to_json_text(fixture::parse_prefs("{}").value()), R"({"enabled":true,"memory":{"minMb":0,"maxMb":0}})");

    // Without the declared parse every repeat is refused.
    EXPECT_FALSE(zr_json::parse_strict(R"({"id":"a","x":1,"x":2})"));
}

// Records written flat into another, variant members with defaults, and a member whose missing
// key and null mean different things.
TEST(GeneratedTypes, FlattenedMembersVariantDefaultsAndThreeStateMembers) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case events[] = {
        {R"({"type":"progress","minMb":1,"maxMb":2})", R"({"type":"progress","minMb":1,"maxMb":2})"},
        {R"({"maxMb":2,"type":"progress"})", "missing field `minMb`"},
        {R"({"type":"key","code":"KeyV"})", R"({"type":"key","code":"KeyV","label":"","mods":[]})"},
        {R"({"type":"key","code":"KeyV","mods":["ctrl"],"label":"V"})", R"({"type":"key","code":"KeyV","label":"V","mods":["ctrl"]})"},
        {R"({"type":"key","code":"KeyV","label":null})", "invalid type: null, expected a string"},
    };
    for (const auto& c : events) {
        SCOPED_TRACE(std::string(c.text));
        auto event = fixture::read_event(zr_json::parse_strict(c.text).value());
        EXPECT_EQ(event ? fixture::to_json_text(*event) : event.error(), c.expected);
    }
    const Case refusals[] = {
        {R"({"code":"blocked"})", R"({"code":"blocked"})"},
        {R"({"code":"blocked","until":null})", R"({"code":"blocked","until":null})"},
        {R"({"code":"blocked","until":1700000000})", R"({"code":"blocked","until":1700000000})"},
        {R"({"code":"blocked","until":"soon"})", "invalid type: string \"soon\", expected i64"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.text));
        auto refusal = fixture::read_refusal(zr_json::parse_strict(c.text).value());
        EXPECT_EQ(refusal ? fixture::to_json_text(*refusal) : refusal.error(), c.expected);
    }
}

// A record member given in the text is read as a fresh record (its own defaults, not the
// member's), and a lenient member whose value does not read keeps its default.
TEST(GeneratedTypes, GivenRecordMembersStartFreshAndLenientMembersKeepTheirDefault) {
    struct Case {
        std::string_view text;
        std::int32_t retries;
        std::optional<std::uint32_t> zoom;
    };
    const Case cases[] = {
        {"{}", 5, 3},
        {R"({"relog":{}})", -1, 3},
        {R"({"relog":{"retries":2},"zoom":9})", 2, 9},
        {R"({"zoom":"big"})", 5, 3},
        {R"({"zoom":-1})", 5, 3},
        {R"({"zoom":null})", 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto read = fixture::read_reconnect(zr_json::parse_strict(c.text).value());
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->relog.retries, c.retries);
        EXPECT_EQ(read->zoom, c.zoom);
    }
    EXPECT_EQ(fixture::read_reconnect(zr_json::parse_strict(R"({"relog":{"retries":"x"}})").value()).error(),
              "invalid type: string \"x\", expected i32");
}

// A unit variant as its bare word and a data variant as {"word": {members}}; variants told apart
// by their shape alone, arrays among them.
TEST(GeneratedTypes, ExternallyTaggedAndUntaggedVariants) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case issues[] = {
        {R"("badHost")", R"("badHost")"},
        {R"({"noTasks":null})", R"("noTasks")"},
        {R"({"badPattern":{"problem":"quality","rule":2}})", R"({"badPattern":{"rule":2,"problem":"quality"}})"},
        {R"({"badPattern":[3,"smooth"]})", R"({"badPattern":{"rule":3,"problem":"smooth"}})"},
        {R"("badPattern")", "invalid type: unit variant, expected struct variant"},
        {R"({"badHost":1})", "invalid type: integer `1`, expected unit variant"},
        {R"({"badPattern":{"rule":-1,"problem":"smooth"}})", "invalid value: integer `-1`, expected u32"},
        {R"({"badPattern":{"rule":1}})", "missing field `problem`"},
        {R"({"badPattern":"x"})", "invalid type: string \"x\", expected struct variant Issue::BadPattern"},
        {R"("nonsense")", "unknown variant `nonsense`, expected one of `badHost`, `badPattern`, `noTasks`"},
        {R"({"badHost":null,"noTasks":null})", "invalid value: map, expected map with a single key"},
        {"7", "invalid type: integer `7`, expected string or map"},
    };
    for (const auto& c : issues) {
        SCOPED_TRACE(std::string(c.text));
        auto issue = fixture::read_issue(zr_json::parse_strict(c.text).value());
        EXPECT_EQ(issue ? fixture::to_json_text(*issue) : issue.error(), c.expected);
    }
    const Case hovers[] = {
        {R"({"text":"a","st":[[1,"c"],[2,"#ff0000l",0]]})", R"({"text":"a","st":[[1,"c"],[2,"#ff0000l",0]]})"},
        {R"({"text":"a"})", R"({"text":"a"})"},
        {R"({"entity":{"minMb":1,"maxMb":2},"x":0})", R"({"entity":{"minMb":1,"maxMb":2}})"},
        // One span that fits neither shape fails the text shape; nothing else fits.
        {R"({"text":"a","st":[[1,"c",256]]})", "data did not match any variant of untagged enum Hover"},
        {R"({"text":"a","st":[[1]]})", "data did not match any variant of untagged enum Hover"},
        {R"({"item":{}})", "data did not match any variant of untagged enum Hover"},
        {"null", "data did not match any variant of untagged enum Hover"},
    };
    for (const auto& c : hovers) {
        SCOPED_TRACE(std::string(c.text));
        auto hover = fixture::read_hover(zr_json::parse_strict(c.text).value());
        EXPECT_EQ(hover ? fixture::to_json_text(*hover) : hover.error(), c.expected);
    }
    EXPECT_EQ(fixture::read_span(zr_json::parse_strict(R"({"n":1,"code":"c"})").value()).error(),
              "data did not match any variant of untagged enum Span");
}

// A default that follows the interface language is made when the record is.
TEST(GeneratedTypes, LanguageDefaultsFollowTheLanguageOfTheMoment) {
    auto before = zr_lang::current();
    zr_lang::set_current(zr_lang::Lang::En);
    EXPECT_EQ(fixture::to_json_text(fixture::read_relog(zr_json::parse_strict("{}").value()).value()),
              R"({"retries":-1,"kickMessages":["Server is full","Connection has been lost"]})");
    zr_lang::set_current(zr_lang::Lang::Tr);
    EXPECT_EQ(fixture::to_json_text(fixture::Relog{}), "{\"retries\":-1,\"kickMessages\":[\"Sunucu dolu\",\"Ba\xc4\x9flant\xc4\xb1 koptu\"]}");
    EXPECT_EQ(fixture::to_json_text(fixture::read_relog(zr_json::parse_strict(R"({"kickMessages":[]})").value()).value()),
              R"({"retries":-1,"kickMessages":[]})");
    zr_lang::set_current(before);
}

TEST(GeneratedTypes, WordsMayBeReadFromTheirPosition) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"0", "\"allow\""},
        {"1", "\"disallow\""},
        {"\"disallow\"", "\"disallow\""},
        {"2", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {"\"Allow\"", "unknown variant `Allow`, expected `allow` or `disallow`"},
        {"1.0", "invalid type: floating point `1.0`, expected string or map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto action = fixture::read_action_or_index(zr_json::parse_strict(c.text).value());
        EXPECT_EQ(action ? fixture::to_json_text(*action) : action.error(), c.expected);
    }
    // The plain reader keeps to words.
    EXPECT_EQ(fixture::read_action(zr_json::parse_strict("1").value()).error(),
              "invalid type: integer `1`, expected string or map");
}

}  // namespace
