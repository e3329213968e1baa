#include "zr_auth/loopback.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zr_auth;
using namespace zr_auth::loopback;
using zr_lang::Lang;

TEST(LoopbackCallback, FindsTheTargetAndTheQuery) {
    EXPECT_EQ(request_target("GET /?code=a&state=b HTTP/1.1\r\nHost: localhost\r\n\r\n"), "/?code=a&state=b");
    EXPECT_EQ(request_target("get\t/x"), "/x");
    EXPECT_FALSE(request_target("POST / HTTP/1.1\r\n\r\n"));
    EXPECT_FALSE(request_target("GET\r\n/ HTTP/1.1"));
    EXPECT_FALSE(request_target(""));

    auto query = callback_query("/?code=M.C5%2Bx&state=s+t&state=last&error_description=a%20b");
    ASSERT_TRUE(query);
    EXPECT_EQ(query->at("code"), "M.C5+x");
    EXPECT_EQ(query->at("state"), "last");  // the last value counts
    EXPECT_EQ(query->at("error_description"), "a b");
    EXPECT_TRUE(callback_query("?error=access_denied"));
    EXPECT_FALSE(callback_query("/favicon.ico"));
    EXPECT_FALSE(callback_query("/callback?code=a"));
    EXPECT_FALSE(callback_query("/?state=s"));
}

TEST(LoopbackCallback, ChecksTheStateBeforeAnythingElse) {
    struct Case {
        std::map<std::string, std::string> query;
        std::string expected;  // the code, or the error's display text
    };
    const Case cases[] = {
        {{{"code", "c"}, {"state", "S"}}, "c"},
        {{{"code", "c"}, {"state", "s"}}, "sign-in response state did not match the request"},
        {{{"code", "c"}}, "sign-in response state did not match the request"},
        {{{"error", "access_denied"}, {"state", "x"}}, "sign-in response state did not match the request"},
        {{{"error", "access_denied"}, {"code", "c"}, {"state", "S"}}, "Microsoft authorization failed: access_denied"},
        {{{"code", ""}, {"state", "S"}}, "sign-in response carried no authorization code"},
    };
    for (const auto& c : cases) {
        auto outcome = evaluate_callback(c.query, "S");
        EXPECT_EQ(outcome ? *outcome : to_string(outcome.error()), c.expected);
    }
}

TEST(LoopbackCallback, PagesSpeakThePlayersLanguageAndEscapeTheDetail) {
    auto denied = AuthError::authorize("ACCESS_DENIED", std::nullopt);
    EXPECT_EQ(failure_text(denied, Lang::En), "You didn't allow access.");
    EXPECT_EQ(failure_text(denied, Lang::Tr), "Giriş izni verilmedi.");
    EXPECT_EQ(failure_text(AuthError::at_now(AuthErrorKind::MissingCode), Lang::Tr), "Microsoft'tan giriş onayı alınamadı.");

    const auto ok = result_page(true, std::nullopt, Lang::Tr);
    EXPECT_TRUE(ok.starts_with("<!doctype html>\n<html lang=\"tr\">"));
    EXPECT_NE(ok.find("<title>Hesabın Onaylandı \u00b7 Zorvanta Launcher</title>"), std::string::npos);
    EXPECT_NE(ok.find("class=\"status ok\""), std::string::npos);
    EXPECT_FALSE(ok.ends_with("\n"));
    const auto bad = result_page(false, "<b>x & 'y'</b>", Lang::En);
    EXPECT_NE(bad.find("<p>&lt;b&gt;x &amp; &#39;y&#39;&lt;/b&gt; Try again in Zorvanta Launcher.</p>"), std::string::npos);
    EXPECT_NE(bad.find("<h1>Sign-In Didn&#39;t Finish</h1>"), std::string::npos);

    const auto head = response_head("404 Not Found", "text/plain; charset=utf-8", 0);
    EXPECT_TRUE(head.starts_with("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 0\r\n"));
    EXPECT_NE(head.find("Cache-Control: no-store\r\n"), std::string::npos);
    EXPECT_TRUE(head.ends_with("Connection: close\r\n\r\n"));
}

// The page's content policy allows data: only, so everything it shows travels inside it.
TEST(LoopbackCallback, PagesCarryTheirFontsInlineAndLoadNothingFromOutside) {
    EXPECT_EQ(zr_auth::loopback::font_face_rule("Tektur", "400 900", std::vector<std::uint8_t>{'a', 'b'}, "U+0130"),
              "@font-face{font-family:Tektur;font-weight:400 900;font-display:swap;src:url(data:font/woff2;base64,YWI=) "
              "format(\"woff2\");unicode-range:U+0130}");
    const auto page = result_page(true, std::nullopt, Lang::Tr);
    std::size_t rules = 0;
    for (auto at = page.find("@font-face{"); at != std::string::npos; at = page.find("@font-face{", at + 1)) ++rules;
    EXPECT_TRUE(rules == 4 || rules == 0) << rules;  // none only before the page's npm packages are installed
    EXPECT_EQ(page.find("url(http"), std::string::npos);
    EXPECT_EQ(page.find("src=\"http"), std::string::npos);
    EXPECT_NE(page.find("--display:Tektur,"), std::string::npos);
    EXPECT_NE(page.find("<div class=\"art\" aria-hidden=\"true\">"), std::string::npos);
}

}  // namespace
