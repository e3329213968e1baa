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
