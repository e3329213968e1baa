#include <zr_regex/regex.hpp>

#include <gtest/gtest.h>

#include <string>

TEST(Regex, SearchesAnywhereAndReportsBadPatterns) {
    struct Case {
        std::string pattern, subject;
        bool matches;
    };
    const Case cases[] = {
        {"^10\\.", "10.0.19045", true}, {"^10\\.", "6.10.0", false}, {"6\\.8", "6.8.0-45-generic", true},
        {"\\w+", "çğ", true},  // Unicode-aware classes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " in " + c.subject);
        auto regex = zr_regex::Regex::compile(c.pattern);
        ASSERT_TRUE(regex) << regex.error();
        EXPECT_EQ(regex->search(c.subject), c.matches);
    }
    auto broken = zr_regex::Regex::compile("(");
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("offset"), std::string::npos);
    EXPECT_FALSE(zr_regex::cached("[").has_value());
    EXPECT_TRUE(zr_regex::cached("a")->search("cat"));
}

TEST(Regex, CatastrophicBacktrackingStopsAtTheLimit) {
    auto regex = zr_regex::Regex::compile("^(a+)+$");
    ASSERT_TRUE(regex);
    std::string subject(40, 'a');
    subject += '!';
    EXPECT_FALSE(regex->search(subject));  // returns (limit hit) instead of running for ages
}

TEST(Regex, NamesGroupsByNumber) {
    auto regex = zr_regex::Regex::compile("(?P<key>\\w+)=(\\d+)?;");
    ASSERT_TRUE(regex);
    const std::string subject = "x; ağ=12; b=;";
    auto first = regex->find(subject);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->group(static_cast<std::size_t>(regex->group_number("key"))), "ağ");
    EXPECT_EQ(regex->group_number("missing"), -1);
}

TEST(Regex, ReplacesEveryMatchWithGroupReferences) {
    struct Case {
        std::string pattern, subject, replacement, expected;
    };
    const Case cases[] = {
        {"(a)(b)?", "xaabx", "[${1}${2}]", "x[a][ab]x"},  // an unset group gives nothing
        {"a", "bbb", "X", "bbb"},
        {"x*", "ab", "-", "-a-b-"},  // empty matches advance by one character
        {"(k)=(\\S+)", "k=v k=w", "${1}=${9}$1${", "k=$1${ k=$1${"},  // unknown group, literal rest
        {"é", "aéé", "${0}!", "aé!é!"},
    };
    for (auto engine : {zr_regex::Engine::Interpreter, zr_regex::Engine::Jit}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.pattern + " in " + c.subject + (engine == zr_regex::Engine::Jit ? " (jit)" : ""));
            auto regex = zr_regex::Regex::compile(c.pattern, {}, zr_regex::Utf::Strict, engine);
            ASSERT_TRUE(regex) << regex.error();
            EXPECT_EQ(regex->replace_all(c.subject, c.replacement), c.expected);
        }
    }
}

TEST(Regex, LenientUtfStillMatchesAroundBrokenBytes) {
    const std::string subject = "token=abc \xff\xfe rest";
    auto strict = zr_regex::Regex::compile("token=\\S+");
    auto lenient = zr_regex::Regex::compile("token=\\S+", {}, zr_regex::Utf::Lenient, zr_regex::Engine::Jit);
    ASSERT_TRUE(strict && lenient);
    EXPECT_FALSE(strict->search(subject));
    EXPECT_EQ(lenient->replace_all(subject, "token=*"), "token=* \xff\xfe rest");
}

TEST(Regex, FindsGroupsAndEveryMatch) {
    auto regex = zr_regex::Regex::compile(R"((a)|(b)(c)?)");
    ASSERT_TRUE(regex);
    auto matches = regex->find_all("xbaybc");
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0].whole, "b");
    EXPECT_EQ(matches[0].group(1), std::nullopt);  // did not take part: absent, not empty
    EXPECT_EQ(matches[0].group(2), "b");
    EXPECT_EQ(matches[0].group(3), std::nullopt);
    EXPECT_EQ(matches[1].group(1), "a");
    EXPECT_EQ(matches[2].group(3), "c");
    EXPECT_EQ(matches[2].begin, 4u);
    EXPECT_EQ(matches[2].group(9), std::nullopt);

    // Empty matches move on by one whole character.
    auto empty = zr_regex::Regex::compile("x*");
    EXPECT_EQ(empty->find_all("çxx").size(), 3u);  // before ç, "xx", at the end
    auto later = regex->find("ab", 1);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->whole, "b");
    EXPECT_FALSE(regex->find("ab", 3));
}
namespace {

TEST(Regex, FindsEveryMatchWithItsGroups) {
    auto pattern = zr_regex::Regex::compile(R"((\w+)=(\d+)?)");
    ASSERT_TRUE(pattern.has_value());
    auto found = pattern->find_all("a=1 bé= c=22");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].group(1), "a");
    EXPECT_EQ(found[0].group(2), "1");
    EXPECT_EQ(found[1].group(1), "bé");
    EXPECT_EQ(found[1].group(2), std::nullopt);
    EXPECT_EQ(found[2].whole, "c=22");

    auto empty = zr_regex::Regex::compile("x*");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->find_all("axxé").size(), 4u) << "empty matches move on by whole characters";
    EXPECT_TRUE(pattern->find_all("\xff=1").empty()) << "not UTF-8";
}

}  // namespace
