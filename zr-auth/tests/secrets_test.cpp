#include "zr_auth/secrets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "zr_keyring/keyring.hpp"
#include "zr_testkit/log_capture.hpp"

namespace {

using namespace zr_auth;
using namespace zr_auth::secrets;
using zr_keyring::Bytes;

// A keyring whose entries the test can see and whose calls it can make fail.
class FakeKeyring final : public zr_keyring::Backend {
public:
    std::map<std::string, Bytes, std::less<>> entries;
    std::set<std::string> failing_sets;
    bool unavailable = false;
    std::function<void(std::string_view)> before_get;  // may change entries

    std::expected<std::optional<Bytes>, zr_keyring::KeyringError> get(std::string_view name) override {
        if (unavailable)
            return std::unexpected(zr_keyring::KeyringError{"Cannot autolaunch D-Bus", true});
        if (before_get)
            before_get(name);
        auto found = entries.find(name);
        if (found == entries.end())
            return std::optional<Bytes>{};
        return std::optional<Bytes>{found->second};
    }
    std::expected<void, zr_keyring::KeyringError> set(std::string_view name, const Bytes& secret) override {
        if (unavailable || failing_sets.contains(std::string(name)))
            return std::unexpected(zr_keyring::KeyringError{"write refused", unavailable});
        entries.insert_or_assign(std::string(name), secret);
        return {};
    }
    std::expected<void, zr_keyring::KeyringError> remove(std::string_view name) override {
        if (unavailable)
            return std::unexpected(zr_keyring::KeyringError{"Cannot autolaunch D-Bus", true});
        if (auto found = entries.find(name); found != entries.end())
            entries.erase(found);
        return {};
    }

    std::string text(const std::string& name) const {
        auto found = entries.find(name);
        return found == entries.end() ? "<none>" : std::string(found->second.begin(), found->second.end());
    }
    void put(const std::string& name, std::string_view text) { entries[name] = Bytes(text.begin(), text.end()); }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& [name, value] : entries) all.push_back(name);
        return all;
    }
};

const auto account = model::Uuid::parse("6f0e2a9c-3b1d-4c5e-8f7a-9b0c1d2e3f40").value();
const std::string head = "account:6f0e2a9c-3b1d-4c5e-8f7a-9b0c1d2e3f40";

// Secrets whose JSON text is exactly `size` bytes long.
AccountSecrets secrets_of_size(std::size_t size, char fill = 't') {
    AccountSecrets secrets;
    secrets.access_token = "";
    secrets.expires_at = model::parse_time("2025-03-07T18:04:09Z").value();
    const std::size_t base = write_account_secrets(secrets).size();
    secrets.access_token = std::string(size - base, fill);
    return secrets;
}

TEST(AccountSecretsJson, WritesInOrderAndReadsBothForms) {
    AccountSecrets secrets{"M.R3_refresh", "eyJ.access", model::parse_time("2025-03-07T18:04:09Z").value(), "2535"};
    EXPECT_EQ(write_account_secrets(secrets),
              R"({"refreshToken":"M.R3_refresh","accessToken":"eyJ.access","expiresAt":"2025-03-07T18:04:09Z","xuid":"2535"})");
    EXPECT_EQ(parse_account_secrets(write_account_secrets(secrets)), secrets);
    EXPECT_EQ(parse_account_secrets(R"(["M.R3_refresh","eyJ.access","2025-03-07T18:04:09Z","2535"])"), secrets);
    auto sparse = parse_account_secrets(R"({"accessToken":"a","expiresAt":"2025-03-07T18:04:09Z","extra":1})");
    ASSERT_TRUE(sparse) << sparse.error();
    EXPECT_FALSE(sparse->refresh_token);
    EXPECT_FALSE(sparse->xuid);

    for (std::string_view bad : {R"({"accessToken":"a","accessToken":"b","expiresAt":"2025-03-07T18:04:09Z"})",
                                 R"({"accessToken":"a","expiresAt":"2025-03-07T18:04:09Z"} x)",
                                 R"({"expiresAt":"2025-03-07T18:04:09Z"})", R"({"accessToken":"a","expiresAt":"soon"})",
                                 R"({"accessToken":1,"expiresAt":"2025-03-07T18:04:09Z"})", R"(["a","b"])", "7"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_account_secrets(bad));
    }
}

TEST(KeyringSecrets, ChunksAtTheBoundaryAndAlternatesSlots) {
    auto keyring = std::make_shared<FakeKeyring>();
    KeyringSecrets store(keyring);

    auto one = secrets_of_size(1800);
    ASSERT_TRUE(store.save(account, one));
    EXPECT_EQ(keyring->names(), std::vector<std::string>{head});
    EXPECT_EQ(keyring->text(head), "zr-secrets/2 a 1\n" + write_account_secrets(one));
    EXPECT_EQ(store.load(account).value(), one);

    auto two = secrets_of_size(1801, 'u');
    ASSERT_TRUE(store.save(account, two));  // over slot a: writes slot b, then the head
    EXPECT_EQ(keyring->names(), (std::vector<std::string>{head, head + ":b:1"}));
    EXPECT_EQ(keyring->text(head).substr(0, 17), "zr-secrets/2 b 2\n");
    EXPECT_EQ(keyring->text(head).size(), 17u + 1800u);
    EXPECT_EQ(keyring->text(head + ":b:1").size(), 1u);
    EXPECT_EQ(store.load(account).value(), two);

    auto three = secrets_of_size(3 * 1800, 'v');
    ASSERT_TRUE(store.save(account, three));  // back to slot a; slot b's chunk goes
    EXPECT_EQ(keyring->names(), (std::vector<std::string>{head, head + ":a:1", head + ":a:2"}));
    EXPECT_EQ(store.load(account).value(), three);

    // A fresh store over the same keyring, as after a restart.
    EXPECT_EQ(KeyringSecrets(keyring).load(account).value(), three);
}

TEST(KeyringSecrets, RefusesOversizeSessionsAndUndoesAFailedSave) {
    auto keyring = std::make_shared<FakeKeyring>();
    KeyringSecrets store(keyring);
    auto kept = secrets_of_size(100);
    ASSERT_TRUE(store.save(account, kept));

    auto oversize = store.save(account, secrets_of_size(16 * 1800 + 1));
    ASSERT_FALSE(oversize);
    EXPECT_EQ(oversize.error().kind, AuthErrorKind::Keychain);
    EXPECT_EQ(to_string(oversize.error()), "keychain save failed: session data has an unsupported size (28801 bytes)");
    ASSERT_TRUE(store.save(account, secrets_of_size(16 * 1800)));  // the largest that fits
    ASSERT_TRUE(store.save(account, kept));

    keyring->failing_sets.insert(head + ":b:2");
    auto cut = store.save(account, secrets_of_size(5000));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().op, "save");
    EXPECT_EQ(keyring->names(), std::vector<std::string>{head});  // chunk b:1 removed again
    EXPECT_EQ(store.load(account).value(), kept);

    keyring->failing_sets = {head};
    ASSERT_FALSE(store.save(account, secrets_of_size(5000)));
    EXPECT_EQ(keyring->names(), std::vector<std::string>{head});
    EXPECT_EQ(store.load(account).value(), kept);
}

TEST(KeyringSecrets, UnreadableSessionsAreNoneWithAWarning) {
    auto capture = zr_testkit::LogCapture::install("zr_auth=warn");
    const std::string json = write_account_secrets(secrets_of_size(100));
    struct Case {
        std::string head_text;
        std::map<std::string, std::string> chunks;
        std::string warning;
    };
    const std::string unknown = "stored session has an unknown format, ignoring it";
    const Case cases[] = {
        {"zr-secrets/2 a 17\n" + json, {}, unknown},
        {"zr-secrets/2 a 0\n" + json, {}, unknown},
        {"zr-secrets/2 c 1\n" + json, {}, unknown},
        {"zr-secrets/3 a 1\n" + json, {}, unknown},
        {"zr-secrets/2 a -1\n" + json, {}, unknown},
        {"zr-secrets/2 a 1" + json, {}, unknown},  // no line feed
        {"zr-secrets/2 a 1\n" + json + " x", {}, "stored session is damaged, ignoring it"},
        {"zr-secrets/2 a 3\n" + json.substr(0, 10), {{":a:1", json.substr(10, 10)}},
         "stored session is incomplete, ignoring it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.head_text.substr(0, 20));
        auto keyring = std::make_shared<FakeKeyring>();
        keyring->put(head, c.head_text);
        for (const auto& [suffix, text] : c.chunks) keyring->put(head + suffix, text);
        capture->clear();
        auto loaded = KeyringSecrets(keyring).load(account);
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(*loaded);
        EXPECT_TRUE(capture->contains(c.warning));
        EXPECT_TRUE(capture->contains("account_id=6f0e2a9c-3b1d-4c5e-8f7a-9b0c1d2e3f40"));
    }

    // "+2" is a count; the older layout is read and a save moves it to slot a.
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->put(head, "zr-secrets/1 +2\n" + json.substr(0, 30));
    keyring->put(head + ":1", json.substr(30));
    KeyringSecrets store(keyring);
    EXPECT_EQ(store.load(account).value(), parse_account_secrets(json).value());
    ASSERT_TRUE(store.save(account, secrets_of_size(1900)));
    EXPECT_EQ(keyring->names(), (std::vector<std::string>{head, head + ":a:1"}));
}

TEST(KeyringSecrets, AHeadThatKeepsChangingIsReadThreeTimesThenIgnored) {
    auto capture = zr_testkit::LogCapture::install("zr_auth=warn");
    auto keyring = std::make_shared<FakeKeyring>();
    const std::string json = write_account_secrets(secrets_of_size(100));
    int head_reads = 0;
    keyring->put(head, "zr-secrets/2 a 2\n" + json.substr(0, 50));
    keyring->before_get = [&](std::string_view name) {
        if (name == head)
            keyring->put(head, "zr-secrets/2 a 2\n" + json.substr(0, 50) + std::string(++head_reads, ' '));
    };
    auto loaded = KeyringSecrets(keyring).load(account);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(*loaded);
    EXPECT_EQ(head_reads, 6);
    EXPECT_TRUE(capture->contains("stored session kept changing while read, ignoring it"));

    // A save that lands between the reads: the second pass reads the new session whole.
    head_reads = 0;
    keyring->before_get = [&](std::string_view name) {
        if (name == head && ++head_reads == 2) {
            keyring->put(head, "zr-secrets/2 b 1\n" + json);
        }
    };
    keyring->put(head, "zr-secrets/2 a 2\n" + json.substr(0, 50));
    EXPECT_EQ(KeyringSecrets(keyring).load(account).value(), parse_account_secrets(json).value());
}

TEST(KeyringSecrets, RemoveSweepsLeftoversUpToTheFirstGap) {
    auto keyring = std::make_shared<FakeKeyring>();
    KeyringSecrets store(keyring);
    ASSERT_TRUE(store.remove(account));  // nothing there

    ASSERT_TRUE(store.save(account, secrets_of_size(4000)));
    keyring->put(head + ":b:1", "x");
    keyring->put(head + ":b:2", "x");
    keyring->put(head + ":1", "x");
    ASSERT_TRUE(store.remove(account));
    EXPECT_TRUE(keyring->names().empty());

    ASSERT_TRUE(store.save(account, secrets_of_size(100)));
    keyring->put(head + ":b:1", "x");
    keyring->put(head + ":b:3", "x");
    ASSERT_TRUE(store.remove(account));
    EXPECT_EQ(keyring->names(), std::vector<std::string>{head + ":b:3"});  // behind the missing chunk 2
    EXPECT_FALSE(store.load(account).value());
}

TEST(KeyringSecrets, KeyringFailuresAreKeychainErrorsNamingTheOperation) {
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->unavailable = true;
    KeyringSecrets store(keyring);
    auto loaded = store.load(account);
    auto saved = store.save(account, secrets_of_size(100));
    auto removed = store.remove(account);
    ASSERT_FALSE(loaded);
    ASSERT_FALSE(saved);
    ASSERT_FALSE(removed);
    EXPECT_EQ(loaded.error().op, "load");
    EXPECT_EQ(saved.error().op, "save");
    EXPECT_EQ(removed.error().op, "delete");
    EXPECT_TRUE(loaded.error().unavailable);
    EXPECT_EQ(to_string(loaded.error()), "keychain load failed: Cannot autolaunch D-Bus");
}

TEST(MemorySecretStore, KeepsTheLastSaveUntilRemoved) {
    MemorySecretStore store;
    EXPECT_FALSE(store.load(account).value());
    ASSERT_TRUE(store.save(account, secrets_of_size(100, 'a')));
    ASSERT_TRUE(store.save(account, secrets_of_size(100, 'b')));
    EXPECT_EQ(store.load(account).value(), secrets_of_size(100, 'b'));
    ASSERT_TRUE(store.remove(account));
    ASSERT_TRUE(store.remove(account));
    EXPECT_FALSE(store.load(account).value());
}

}  // namespace
