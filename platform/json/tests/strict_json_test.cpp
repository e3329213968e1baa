#include <gtest/gtest.h>

#include <array>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"

namespace {

using zr_json::Json;

Json parse(std::string_view text) { return zr_json::parse_strict(text).value(); }

template <class Reader>
std::string error_of(Reader reader, std::string_view text) {
    auto result = reader(parse(text));
    return result ? std::string("<read>") : result.error();
}

constexpr std::array<std::string_view, 3> presets{"smooth", "balanced", "quality"};
constexpr std::array<std::string_view, 2> actions{"allow", "disallow"};
constexpr std::array<std::string_view, 5> loaders{"vanilla", "fabric", "quilt", "forge", "neoForge"};

TEST(StrictJsonParse, RefusesRepeatedKeysAndNamesTheOuterMember) {
    auto top = zr_json::parse_strict(R"({"a":1,"a":2})");
    ASSERT_FALSE(top);
    EXPECT_EQ(top.error().message, "duplicate field `a`");
    EXPECT_TRUE(top.error().duplicate_key);

    auto nested = zr_json::parse_strict(R"({"first":1,"permissions":{"kick":"leader","kick":null}})");
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().message, "duplicate field `kick`");
    EXPECT_EQ(nested.error().top_level_key, "permissions");

    // The same key in sibling objects is not a repeat.
    EXPECT_TRUE(zr_json::parse_strict(R"([{"a":1},{"a":2}])"));
    EXPECT_TRUE(zr_json::parse_strict(R"({"a":{"a":{"a":1}}})"));
    EXPECT_FALSE(zr_json::parse_strict(R"({"a":1)"));
}

TEST(StrictJsonRead, ReaderMessages) {
    struct Case {
        std::string_view name;
        std::string actual;
        std::string expected;
    };
    auto u8 = [](const Json& v) { return zr_json::read_u8(v); };
    auto u32 = [](const Json& v) { return zr_json::read_u32(v); };
    auto u64 = [](const Json& v) { return zr_json::read_u64(v); };
    auto i64 = [](const Json& v) { return zr_json::read_i64(v); };
    auto text = [](const Json& v) { return zr_json::read_string(v); };
    auto flag = [](const Json& v) { return zr_json::read_bool(v); };
    auto preset = [](const Json& v) { return zr_json::read_word(v, presets); };
    auto action = [](const Json& v) { return zr_json::read_word(v, actions); };
    auto loader = [](const Json& v) { return zr_json::read_word(v, loaders); };
    auto tag = [](const Json& v) { return zr_json::read_tag_word(v, actions); };
    const Case cases[] = {
        {"negative for u64", error_of(u64, "-1"), "invalid value: integer `-1`, expected u64"},
        {"fraction for u64", error_of(u64, "1.5"), "invalid type: floating point `1.5`, expected u64"},
        {"whole float for u32", error_of(u32, "4096.0"), "invalid type: floating point `4096.0`, expected u32"},
        {"too large for u32", error_of(u32, "4294967296"), "invalid value: integer `4294967296`, expected u32"},
        {"256 for u8", error_of(u8, "256"), "invalid value: integer `256`, expected u8"},
        {"text for i64", error_of(i64, "\"5\""), "invalid type: string \"5\", expected i64"},
        {"too large for i64", error_of(i64, "9223372036854775808"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"null for text", error_of(text, "null"), "invalid type: null, expected a string"},
        {"number for bool", error_of(flag, "1"), "invalid type: integer `1`, expected a boolean"},
        {"list for text", error_of(text, "[]"), "invalid type: sequence, expected a string"},
        {"capital word", error_of(preset, "\"Balanced\""),
         "unknown variant `Balanced`, expected one of `smooth`, `balanced`, `quality`"},
        {"two words", error_of(action, "\"Allow\""), "unknown variant `Allow`, expected `allow` or `disallow`"},
        {"loader case", error_of(loader, "\"neoforge\""),
         "unknown variant `neoforge`, expected one of `vanilla`, `fabric`, `quilt`, `forge`, `neoForge`"},
        {"word with a value", error_of(preset, R"({"balanced":1})"),
         "invalid type: integer `1`, expected unit variant"},
        {"two keys", error_of(preset, R"({"smooth":null,"quality":null})"),
         "invalid value: map, expected map with a single key"},
        {"number for word", error_of(preset, "2"), "invalid type: integer `2`, expected string or map"},
        {"number for tag", error_of(tag, "1"), "invalid type: integer `1`, expected variant identifier"},
        {"missing", zr_json::missing_field("minMb"), "missing field `minMb`"},
        {"length", zr_json::invalid_length(1, "struct MemorySettings with 2 elements"),
         "invalid length 1, expected struct MemorySettings with 2 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(StrictJsonRead, AcceptsTheFullRangesAndBothWordForms) {
    EXPECT_EQ(zr_json::read_u64(parse("18446744073709551615")).value(), UINT64_MAX);
    EXPECT_EQ(zr_json::read_i64(parse("-9223372036854775808")).value(), INT64_MIN);
    EXPECT_EQ(zr_json::read_u8(parse("255")).value(), 255);
    EXPECT_EQ(zr_json::read_word(parse("\"balanced\""), presets).value(), 1u);
    EXPECT_EQ(zr_json::read_word(parse(R"({"balanced":null})"), presets).value(), 1u);
    EXPECT_EQ(zr_json::read_word(parse("\"neoForge\""), loaders).value(), 4u);
}

TEST(StrictJsonRead, RecordSourceTakesObjectsAndShortArrays) {
    auto object = parse(R"({"minMb":1024,"maxMb":4096,"auto":true})");
    auto source = zr_json::RecordSource::open(object, "MemorySettings", 2).value();
    ASSERT_NE(source.find("maxMb", 1), nullptr);
    EXPECT_EQ(source.find("auto_", 2), nullptr);

    auto array = parse("[1024]");
    auto positional = zr_json::RecordSource::open(array, "MemorySettings", 2).value();
    EXPECT_EQ(*positional.find("minMb", 0), 1024);
    EXPECT_EQ(positional.find("maxMb", 1), nullptr);

    EXPECT_EQ(zr_json::RecordSource::open(parse("[1,2,3]"), "MemorySettings", 2).error(),
              "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(zr_json::RecordSource::open(parse("\"x\""), "MemorySettings", 2).error(),
              "invalid type: string \"x\", expected struct MemorySettings");
}

TEST(StrictJsonParse, CapsNestingAtTheDeclaredLevel) {
    auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    struct Case {
        std::string text;
        std::size_t max_depth;
        bool read;
    };
    const Case cases[] = {
        {nested(127), 127, true},
        {nested(128), 127, false},
        {nested(128), 128, true},
        {"{\"a\":" + nested(126) + "}", 127, true},
        {"{\"a\":" + nested(127) + "}", 127, false},
        {"[{\"a\":{}}]", 2, false},
        {nested(5000), 0, true},  // no cap declared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 8) + " cap " + std::to_string(c.max_depth));
        auto parsed = zr_json::parse_strict(c.text, {zr_json::RepeatedKeys::Refuse, c.max_depth});
        EXPECT_EQ(parsed.has_value(), c.read);
        if (!parsed) {
            EXPECT_EQ(parsed.error().message, "nesting deeper than " + std::to_string(c.max_depth) + " levels");
            EXPECT_FALSE(parsed.error().duplicate_key);
        }
    }
}

TEST(StrictJsonParse, RefuseKnownKeepsTheLastValueAndLogsTheRepeats) {
    zr_json::RepeatedKeyLog log;
    auto parsed = zr_json::parse_strict(R"({"a":1,"m":{"k":1,"k":2,"j":0,"j":3},"list":[{"x":1,"x":2}],"a":4})",
                                        {zr_json::RepeatedKeys::RefuseKnown, 0}, &log);
    ASSERT_TRUE(parsed);
    const Json& root = *parsed;
    EXPECT_EQ(root["a"], 4);
    EXPECT_EQ(root["m"]["k"], 2);
    EXPECT_EQ(std::vector<std::string>(log.repeated_in(root).begin(), log.repeated_in(root).end()),
              std::vector<std::string>{"a"});
    EXPECT_EQ(std::vector<std::string>(log.repeated_in(root["m"]).begin(), log.repeated_in(root["m"]).end()),
              (std::vector<std::string>{"k", "j"}));
    EXPECT_EQ(log.repeated_in(root["list"][0]).size(), 1u);
    EXPECT_TRUE(log.repeated_in(root["list"]).empty());

    // A record reader refuses only its own keys, and only under the log's scope.
    constexpr std::array<std::string_view, 2> keys{"x", "y"};
    auto source = zr_json::RecordSource::open(root["list"][0], "Point", 2).value();
    EXPECT_FALSE(source.repeated(keys));
    {
        zr_json::RepeatedKeyScope scope(log);
        EXPECT_EQ(source.repeated(keys).value_or(""), "duplicate field `x`");
        constexpr std::array<std::string_view, 1> other{"y"};
        EXPECT_FALSE(source.repeated(other));
    }
    EXPECT_FALSE(source.repeated(keys));

    // Last-wins documents note nothing, so no reader refuses their repeats.
    zr_json::RepeatedKeyLog quiet;
    auto last = zr_json::parse_strict(R"({"x":1,"x":2})", {zr_json::RepeatedKeys::LastWins, 0}, &quiet);
    ASSERT_TRUE(last);
    EXPECT_EQ((*last)["x"], 2);
    EXPECT_TRUE(quiet.empty());
}

TEST(StrictJsonWrite, FreeValuesKeepTheOrderTheyCameIn) {
    const std::string text = R"({"z":1,"a":{"y":[{"q":1,"b":2}],"c":null},"m":{"a":1,"b":2},"k":"v","k":"w"})";
    zr_json::KeyOrderLog order;
    auto parsed = zr_json::parse_strict(text, {zr_json::RepeatedKeys::LastWins, 0}, nullptr, &order);
    ASSERT_TRUE(parsed);
    // Without the log's scope the tree's sorted order is all there is.
    EXPECT_EQ(zr_json::raw_json(*parsed).text, R"({"a":{"c":null,"y":[{"b":2,"q":1}]},"k":"w","m":{"a":1,"b":2},"z":1})");
    {
        zr_json::KeyOrderScope scope(order);
        // Nested objects too; a repeated key keeps its first place and its last value.
        EXPECT_EQ(zr_json::raw_json(*parsed).text, R"({"z":1,"a":{"y":[{"q":1,"b":2}],"c":null},"m":{"a":1,"b":2},"k":"w"})");
        EXPECT_EQ(zr_json::raw_json((*parsed)["a"]).text, R"({"y":[{"q":1,"b":2}],"c":null})");
        zr_json::Writer pretty(zr_json::Layout::Pretty);
        pretty.value((*parsed)["a"]["y"][0]);
        EXPECT_EQ(pretty.text(), "{\n  \"q\": 1,\n  \"b\": 2\n}");
        // An object changed after its parse falls back to the tree's order.
        (*parsed)["a"].erase("c");
        EXPECT_EQ(zr_json::raw_json((*parsed)["a"]).text, R"({"y":[{"q":1,"b":2}]})");
        (*parsed)["a"]["x"] = 1;
        EXPECT_EQ(zr_json::raw_json((*parsed)["a"]).text, R"({"x":1,"y":[{"q":1,"b":2}]})");
    }
}

TEST(StrictJsonRead, WordOrIndex) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"0", "0"},
        {"1", "1"},
        {"\"disallow\"", "1"},
        {R"({"allow":null})", "0"},
        {"2", "invalid value: integer `2`, expected variant index 0 <= i < 2"},
        {"-1", "invalid type: integer `-1`, expected string or map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        auto index = zr_json::read_word_or_index(parse(c.text), actions);
        EXPECT_EQ(index ? std::to_string(*index) : index.error(), c.expected);
    }
}

TEST(StrictJsonWrite, KeepsOrderAndLayouts) {
    zr_json::Writer compact;
    compact.begin_object();
    compact.key("zeta");
    compact.number(std::uint64_t{1});
    compact.key("alpha");
    compact.begin_array();
    compact.boolean(true);
    compact.null();
    compact.number(1.5);
    compact.end_array();
    compact.key("empty");
    compact.begin_object();
    compact.end_object();
    compact.end_object();
    EXPECT_EQ(compact.text(), R"({"zeta":1,"alpha":[true,null,1.5],"empty":{}})");

    zr_json::Writer pretty(zr_json::Layout::Pretty);
    pretty.begin_object();
    pretty.key("b");
    pretty.begin_array();
    pretty.number(std::int64_t{-2});
    pretty.end_array();
    pretty.key("a");
    pretty.string("x");
    pretty.end_object();
    EXPECT_EQ(pretty.text(), "{\n  \"b\": [\n    -2\n  ],\n  \"a\": \"x\"\n}");
}

TEST(StrictJsonWrite, ReplacesInvalidUtf8AndNonFiniteNumbers) {
    zr_json::Writer writer;
    writer.begin_array();
    writer.string("ok \xc4\xb1 \xff end \xe2\x82");
    writer.string("line\nquote\" \x01");
    writer.number(std::numeric_limits<double>::infinity());
    writer.end_array();
    EXPECT_EQ(writer.text(), "[\"ok \xc4\xb1 \xef\xbf\xbd end \xef\xbf\xbd\xef\xbf\xbd\","
                             "\"line\\nquote\\\" \\u0001\",null]");
    // An overlong encoding and a surrogate are not valid UTF-8 either.
    std::string out;
    zr_json::append_quoted(out, "\xc0\xaf\xed\xa0\x80");
    EXPECT_EQ(out, "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"");
    EXPECT_EQ(zr_json::dump_compact(Json("\xff")), "\"\xef\xbf\xbd\"");
}

}  // namespace
