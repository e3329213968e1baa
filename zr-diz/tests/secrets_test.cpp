#include "zr_diz/secrets.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "zr_keyring/keyring.hpp"

namespace {

namespace secrets = zr_diz::secrets;

// Entries in memory; a name in `refuse` fails every call.
class MapKeyring final : public zr_keyring::Backend {
public:
    std::map<std::string, std::string, std::less<>> entries;
    std::set<std::string, std::less<>> refuse;

    std::expected<std::optional<zr_keyring::Bytes>, zr_keyring::KeyringError> get(std::string_view name) override {
        if (refuse.contains(name)) return std::unexpected(zr_keyring::KeyringError{"the keyring is locked", false});
        auto found = entries.find(name);
        if (found == entries.end()) return std::nullopt;
        return zr_keyring::Bytes(found->second.begin(), found->second.end());
    }
    std::expected<void, zr_keyring::KeyringError> set(std::string_view name, const zr_keyring::Bytes& secret) override {
        entries[std::string(name)] = std::string(secret.begin(), secret.end());
        return {};
    }
    std::expected<void, zr_keyring::KeyringError> remove(std::string_view name) override {
        if (refuse.contains(name)) return std::unexpected(zr_keyring::KeyringError{"the keyring is locked", false});
        entries.erase(std::string(name));
        return {};
    }
};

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

}  // namespace
