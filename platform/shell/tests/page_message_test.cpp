#include <gtest/gtest.h>

#include "zr_shell/page_message.hpp"

namespace {

using zr_shell::read_page_message;

TEST(PageMessage, ArgumentsReachTheHandlerAsThePageWroteThem) {
    struct Case {
        std::string_view message, command, args;
    };
    const Case cases[] = {
        // A repeated key and the key order survive; only the strict reader may judge them.
        {R"({"cmd":"game_kill","args":{"game":1,"game":2}})", "game_kill", R"({"game":1,"game":2})"},
        {R"({"args":{"z":{"b":1,"a":[1,{"y":2,"x":3}]}},"cmd":"x_y"})", "x_y", R"({"z":{"b":1,"a":[1,{"y":2,"x":3}]}})"},
        // Brackets and quotes inside texts do not end the value.
        {R"( { "cmd" : "say" , "args" : { "t" : "}]\"{[" } } )", "say", R"({ "t" : "}]\"{[" })"},
        {R"({"cmd":"plain"})", "plain", "{}"},
        {R"({"cmd":"plain","args":null})", "plain", "{}"},
        {R"({"cmd":"bytes","args":[1,2]})", "bytes", "[1,2]"},
        {R"({"\u0063md":"esc\u0061ped","extra":{"cmd":"inner"},"args":{}})", "escaped", "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message));
        auto read = read_page_message(c.message);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(read->command, c.command);
        EXPECT_EQ(read->args_json, c.args);
    }
}

TEST(PageMessage, RefusesMessagesThatNameNoSingleCommand) {
    struct Case {
        std::string_view message, error;
    };
    const Case cases[] = {
        {"", "the page's message names no command"},
        {R"({"cmd":"x")", "the page's message names no command"},
        {R"(["cmd","x"])", "the page's message names no command"},
        {R"({"cmd":7,"args":{}})", "the page's message names no command"},
        {R"({"args":{}})", "the page's message names no command"},
        {"{\"cmd\":\"\xff\"}", "the page's message names no command"},
        {R"({"cmd":"a","cmd":"b"})", "the page's message repeats `cmd`"},
        {R"({"cmd":"a","args":{},"args":{"x":1}})", "the page's message repeats `args`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.message));
        auto read = read_page_message(c.message);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error(), c.error);
    }
}

TEST(PageMessage, DeepNestingIsMeasuredWithoutRecursion) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto read = read_page_message(R"({"cmd":"deep","args":)" + deep + "}");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->args_json.size(), deep.size());
}

}  // namespace
