#include "zr_diz/secrets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "map_keyring.hpp"

namespace {

namespace secrets = zr_diz::secrets;

using zr_diz_test::MapKeyring;

TEST(LoginCommandSecrets, HeaderFormats) {
    struct Case {
        std::string head;
        bool valid;
        std::uint32_t generation, count;
        std::string first;
    };
    const std::vector<Case> cases = {
        {"#zr-parts/1 1 2\nabc", true, 1, 2, "abc"},
        {"#zr-parts/1 +5 32\n", true, 5, 32, ""},
        {"#zr-parts/1 4294967295 1\na\nb", true, 4294967295u, 1, "a\nb"},
        {"#zr-parts/1 x 2\ntext", false, 0, 0, ""},
        {"#zr-parts/1 1 0\ntext", false, 0, 0, ""},
        {"#zr-parts/1 1 33\ntext", false, 0, 0, ""},
        {"#zr-parts/1 4294967296 2\ntext", false, 0, 0, ""},
        {"#zr-parts/1\n1 2\ntext", false, 0, 0, ""},
        {"#zr-parts/1 1 2", false, 0, 0, ""},
        {"#zr-parts/1 1 -2\nx", false, 0, 0, ""},
        {"#zr-parts/1 ", false, 0, 0, ""},
        {"plain value", false, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head);
        auto header = secrets::parse_parts_header(c.head);
        ASSERT_EQ(header.has_value(), c.valid);
        if (!header) continue;
        EXPECT_EQ(header->generation, c.generation);
        EXPECT_EQ(header->count, c.count);
        EXPECT_EQ(header->first, c.first);
    }
}

TEST(LoginCommandSecrets, ForgettingRemovesTheHeadAndItsPartsOnly) {
    MapKeyring keyring;
    const auto head = secrets::login_commands_entry("abc");
    EXPECT_EQ(head, "diz-login-commands/abc");
    keyring.entries[head] = "#zr-parts/1 2 3\n[\"/login";
    keyring.entries[head + "#2.1"] = " gizli";
    keyring.entries[head + "#2.2"] = "\"]";
    keyring.entries[head + "#1.1"] = "a part no head names";
    keyring.entries[secrets::login_commands_entry("other")] = "[]";
    ASSERT_TRUE(secrets::forget_login_commands(keyring, "abc"));
    EXPECT_EQ(keyring.entries, (std::map<std::string, std::string, std::less<>>{
                                   {head + "#1.1", "a part no head names"}, {"diz-login-commands/other", "[]"}}));

    // A plain value, a missing one, and a head in an unknown format go without touching parts.
    keyring.entries[head] = "[\"/login x\"]";
    ASSERT_TRUE(secrets::forget_login_commands(keyring, "abc"));
    ASSERT_TRUE(secrets::forget_login_commands(keyring, "abc"));
    keyring.entries[head] = "#zr-parts/1 1 0\nx";
    ASSERT_TRUE(secrets::forget_login_commands(keyring, "abc"));
    EXPECT_EQ(keyring.entries.size(), 2u);
}

TEST(LoginCommandSecrets, AKeyringFailureIsReportedAndAFailedPartOnlyStays) {
    MapKeyring keyring;
    const auto head = secrets::login_commands_entry("abc");
    keyring.entries[head] = "#zr-parts/1 1 3\nx";
    keyring.entries[head + "#1.1"] = "y";
    keyring.entries[head + "#1.2"] = "z";
    keyring.refuse.insert(head + "#1.1");
    ASSERT_TRUE(secrets::forget_login_commands(keyring, "abc"));
    EXPECT_EQ(keyring.entries.size(), 1u);
    EXPECT_TRUE(keyring.entries.contains(head + "#1.1"));

    keyring.entries[head] = "#zr-parts/1 1 2\nx";
    keyring.refuse = {head};
    auto refused = secrets::forget_login_commands(keyring, "abc");
    ASSERT_FALSE(refused);
    EXPECT_EQ(zr_diz::to_string(refused.error()), "secret store error: the keyring is locked");
    EXPECT_TRUE(keyring.entries.contains(head));
    EXPECT_TRUE(keyring.entries.contains(head + "#1.1"));
}

TEST(LoginCommandSecrets, LongValuesAreKeptInPartsAndReadBackWhole) {
    MapKeyring keyring;
    const std::string name = "diz-login-commands/abc";
    auto stored = [&](const std::string& value) {
        EXPECT_TRUE(secrets::write_entry(keyring, name, value));
        auto back = secrets::read_entry(keyring, name);
        EXPECT_TRUE(back && *back && **back == value);
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

    stored(std::string(1000, 'a'));
    EXPECT_EQ(keyring.entries.size(), 1u);
    EXPECT_EQ(keyring.entries[name], std::string(1000, 'a'));

    stored(std::string(1000, 'a') + "b");
    EXPECT_EQ(keyring.entries[name], "#zr-parts/1 1 2\n" + std::string(1000, 'a'));
    EXPECT_EQ(keyring.entries[name + "#1.1"], "b");

    // A character is never split: 999 units, then the two-unit character in the next part.
    stored(std::string(999, 'a') + emoji);
    EXPECT_EQ(keyring.entries[name], "#zr-parts/1 2 2\n" + std::string(999, 'a'));
    EXPECT_EQ(keyring.entries[name + "#2.1"], emoji);
    EXPECT_FALSE(keyring.entries.contains(name + "#1.1"));  // the old generation's part went

    stored("");
    EXPECT_EQ(keyring.entries, (std::map<std::string, std::string, std::less<>>{{name, ""}}));

    // A short value that looks like a header is kept as a value of one part.
    stored("#zr-parts/1 9 9\nx");
    EXPECT_EQ(keyring.entries[name], "#zr-parts/1 1 1\n#zr-parts/1 9 9\nx");

    stored(std::string(32000, 'c'));
    EXPECT_EQ(keyring.entries.size(), 32u);
    auto too_long = secrets::write_entry(keyring, name, std::string(32001, 'd'));
    ASSERT_FALSE(too_long);
    EXPECT_EQ(zr_diz::to_string(too_long.error()), "secret store error: value too long for the keychain (32001 UTF-16 units)");
    EXPECT_EQ(secrets::read_entry(keyring, name).value(), std::string(32000, 'c'));
}

TEST(LoginCommandSecrets, AHeadWithAMissingPartOrAnUnknownHeaderReadsAsNothing) {
    MapKeyring keyring;
    const std::string name = "diz-login-commands/abc";
    keyring.entries[name] = "#zr-parts/1 5 3\nx";
    keyring.entries[name + "#5.1"] = "y";
    EXPECT_EQ(secrets::read_entry(keyring, name).value(), std::nullopt);
    keyring.entries[name + "#5.2"] = "z";
    EXPECT_EQ(secrets::read_entry(keyring, name).value(), "xyz");
    keyring.entries[name] = "#zr-parts/1 x 2\ntext";
    EXPECT_EQ(secrets::read_entry(keyring, name).value(), std::nullopt);
    EXPECT_EQ(secrets::read_entry(keyring, "diz-login-commands/none").value(), std::nullopt);

    // A failed write of a part leaves the old value and none of the new parts.
    keyring.entries = {{name, "old"}};
    keyring.refuse.insert(name + "#1.2");
    EXPECT_FALSE(secrets::write_entry(keyring, name, std::string(2500, 'n')));
    EXPECT_EQ(keyring.entries, (std::map<std::string, std::string, std::less<>>{{name, "old"}}));
}

}  // namespace
