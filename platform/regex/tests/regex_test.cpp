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

namespace {

TEST(Regex, FindsEveryMatchWithItsGroups) {
    auto pattern = zr_regex::Regex::compile(R"((\w+)=(\d+)?)");
    ASSERT_TRUE(pattern.has_value());
    auto found = pattern->find_all("a=1 bé= c=22");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].groups[1], "a");
    EXPECT_EQ(found[0].groups[2], "1");
    EXPECT_EQ(found[1].groups[1], "bé");
    EXPECT_EQ(found[1].groups[2], std::nullopt);
    EXPECT_EQ(found[2].groups[0], "c=22");

    auto empty = zr_regex::Regex::compile("x*");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->find_all("axxé").size(), 4u) << "empty matches move on by whole characters";
    EXPECT_TRUE(pattern->find_all("\xff=1").empty()) << "not UTF-8";
}

}  // namespace
