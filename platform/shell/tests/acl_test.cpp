#include <gtest/gtest.h>

#include "zr_shell/acl.hpp"

TEST(GlobPattern, MatchesWholeTextsWithCase) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"main", "main", true},         {"main", "Main", false},       {"main", "main2", false},
        {"main", "mai", false},         {"https://*", "https://", true}, {"https://*", "https://a/b?c#d", true},
        {"https://*", "http://a", false}, {"*", "", true},              {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},     {"a?c", "abc", true},          {"a?c", "ac", false},
        {"*.example.org", "x.example.org", true}, {"*.example.org", "example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.text);
        EXPECT_EQ(zr_shell::GlobPattern(c.pattern).matches(c.text), c.matches);
    }
}

TEST(CallAuthority, DenialsRemotePagesWebviewsAndGroupScopes) {
    zr_shell::PageCapabilityTable table;
    zr_shell::OperationGrant local_main;
    local_main.window_patterns.emplace_back("main");
    zr_shell::OperationGrant remote_docs;
    remote_docs.local = false;
    remote_docs.remote_url = zr_shell::GlobPattern("https://docs.example.org/*");
    remote_docs.window_patterns.emplace_back("*");
    zr_shell::OperationGrant by_webview;
    by_webview.webview_patterns.emplace_back("inner-*");
    table.allowed_operations["plugin:a|x"] = {local_main, remote_docs};
    table.allowed_operations["plugin:a|y"] = {local_main, by_webview};
    table.allowed_operations["plugin:b|z"] = {local_main};
    table.allowed_operations["app_remote"] = {remote_docs};
    table.denied_operations["plugin:b|z"] = {local_main};
    table.global_scopes["a"].allow_values = {R"({"path":"/x/*"})"};
    const zr_shell::CallAuthority authority({}, std::move(table));
    const auto local = zr_shell::PageOrigin::local_page();
    const auto docs = zr_shell::PageOrigin::remote("https://docs.example.org/page");
    const auto other = zr_shell::PageOrigin::remote("https://evil.example.org/page");

    EXPECT_TRUE(authority.decide("plugin:a|x", "main", "main", local).allowed);
    EXPECT_TRUE(authority.decide("plugin:a|x", "share", "share", docs).allowed);
    EXPECT_FALSE(authority.decide("plugin:a|x", "share", "share", other).allowed);
    EXPECT_FALSE(authority.decide("plugin:a|x", "share", "share", local).allowed);
    EXPECT_TRUE(authority.decide("plugin:a|y", "side", "inner-1", local).allowed);
    EXPECT_FALSE(authority.decide("plugin:a|y", "side", "outer", local).allowed);
    // A denial wins over a grant from the same kind of page.
    EXPECT_FALSE(authority.decide("plugin:b|z", "main", "main", local).allowed);
    // Launcher commands: decided only for remote pages.
    EXPECT_TRUE(authority.decide("app_remote", "main", "main", local).allowed);
    EXPECT_TRUE(authority.decide("app_remote", "main", "main", docs).allowed);
    EXPECT_FALSE(authority.decide("app_local", "main", "main", docs).allowed);

    const auto decision = authority.decide("plugin:a|x", "main", "main", local);
    ASSERT_EQ(decision.scopes.entries.size(), 1u);
    EXPECT_TRUE(zr_shell::scope_admits(decision.scopes, R"({"path":"/x/y"})"));
    EXPECT_FALSE(zr_shell::scope_admits(decision.scopes, R"({"path":"/z"})"));
    EXPECT_FALSE(zr_shell::scope_admits(decision.scopes, "not json"));
}
