#include "zr_auth/error.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TidyErrorText, CollapsesWhiteSpaceHidesLongWordsKeepsLinksAndCuts) {
    const std::string token(60, 'x');
    const std::string link = "https://login.example.test/" + std::string(63, 'p');
    std::string words;
    for (int i = 0; i < 67; ++i) words += "abcde ";  // 402 characters of short words
    words.pop_back();

    struct Case {
        std::string input, expected;
    };
    const Case cases[] = {
        {"  error:\t\tbad   request \n", "error: bad request"},
        {"token \"" + token + "\" refused", "token \"[gizlendi]\" refused"},
        {"see (" + link + ")", "see (" + link + ")"},
        {"a\u00a0\u2003b\u3000\u3000c", "a b c"},                       // Unicode blanks are blanks
        {std::string(39, 'k') + " " + std::string(40, 'k'), std::string(39, 'k') + " [gizlendi]"},
        {std::string(40, 'k') + ",x", "[gizlendi],x"},
        {"\u00e7" + std::string(39, 'k'), "[gizlendi]"},                  // characters, not bytes
        {words, words.substr(0, 400) + "…"},
        {"", ""},
        {" \n\t ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(zr_auth::tidy_error_text(c.input), c.expected);
    }
}

TEST(AuthError, KeychainDisplaysItsOperationAndTidiedMessage) {
    auto error = zr_auth::AuthError::keychain("save", "refused  " + std::string(50, 'z'), true);
    EXPECT_TRUE(error.unavailable);
    EXPECT_EQ(zr_auth::to_string(error), "keychain save failed: refused [gizlendi]");
}

}  // namespace
