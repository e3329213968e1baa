#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <regex>

#include "map_keyring.hpp"
#include "zr_diz/secrets.hpp"
#include "zr_diz/store.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace store = zr_diz::store;
using zr_diz_test::MapKeyring;

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DizStoreLoad, DamagedListsAreSetAsideAndMissingOrNullOnesStartEmpty) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // none: no DIZ folder at all
        bool set_aside;
    };
    const std::vector<Case> cases = {
        {"no folder", std::nullopt, false},
        {"null", "null", false},
        {"empty object", "{}", true},
        {"nothing at all", "", true},
        {"cut-off array", R"([{"Id":"a"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_testkit::TempDir dir;
        const auto folder = dir.path() / "diz";
        if (c.file) zr_testkit::write_file(folder / "accounts.json", *c.file);
        auto keyring = std::make_shared<MapKeyring>();
        auto loaded = store::load(folder, keyring, true);
        ASSERT_TRUE(loaded) << zr_diz::to_string(loaded.error());
        auto& [diz, report] = *loaded;
        EXPECT_TRUE(diz->accounts().empty());
        EXPECT_EQ(report.corrupt_backup.has_value(), c.set_aside);
        auto names = files_in(folder);
        if (c.set_aside) {
            ASSERT_EQ(names.size(), 1u);
            EXPECT_TRUE(std::regex_match(names[0].string(), std::regex(R"(accounts\.json\.bozuk-\d{8}-\d{6})"))) << names[0];
            EXPECT_EQ(*report.corrupt_backup, folder / names[0]);
            EXPECT_EQ(zr_testkit::read_file(folder / names[0]), *c.file);
        } else {
            // Nothing is written until there is something to write.
            EXPECT_EQ(names, c.file ? std::vector<fs::path>{"accounts.json"} : std::vector<fs::path>{});
        }
    }
}

TEST(DizStoreLoad, AListThatCannotBeReadStopsTheLoad) {
    zr_testkit::TempDir dir;
    fs::create_directories(dir.path() / "diz" / "accounts.json");
    auto loaded = store::load(dir.path() / "diz", std::make_shared<MapKeyring>(), true);
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(zr_diz::to_string(loaded.error()).starts_with("I/O error at " + (dir.path() / "diz" / "accounts.json").string() + ": "));
}

TEST(DizStoreLoad, IdsAndKickMessagesAreRepairedAndTheFileRewritten) {
    zr_testkit::TempDir dir;
    const std::string id64(64, 'k');
    zr_testkit::write_file(dir.path() / "accounts.json",
                           R"([{"Id":"a","AutoRelog":{"KickMessages":["a","a","b","a"]}},{"Id":"a"},{"Id":"x.y"},{"Id":")" +
                               std::string(65, 'k') + R"("},{"Id":")" + id64 + R"("},{"Id":"A"},{"Id":"ok-_9"},{}])");
    auto loaded = store::load(dir.path(), std::make_shared<MapKeyring>(), true);
    ASSERT_TRUE(loaded) << zr_diz::to_string(loaded.error());
    auto& [diz, report] = *loaded;
    auto accounts = diz->accounts();
    ASSERT_EQ(accounts.size(), 8u);
    EXPECT_EQ(accounts[0].id, "a");
    EXPECT_EQ(accounts[0].auto_relog.kick_messages, (std::vector<std::string>{"a", "b"}));
    for (std::size_t i : {1, 2, 3, 7}) EXPECT_TRUE(std::regex_match(accounts[i].id, std::regex("[0-9a-f]{32}"))) << accounts[i].id;
    EXPECT_NE(accounts[1].id, accounts[2].id);
    EXPECT_EQ(accounts[4].id, id64);
    EXPECT_EQ(accounts[5].id, "A");
    EXPECT_EQ(accounts[6].id, "ok-_9");
    EXPECT_EQ(report.regenerated_ids, 4u);
    EXPECT_EQ(report.removed_duplicate_kick_messages, 2u);

    auto again = store::parse_accounts(zr_testkit::read_file(dir.path() / "accounts.json"));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 8u);
    EXPECT_EQ((*again)[1].account.id, accounts[1].id);
    EXPECT_EQ((*again)[0].account.auto_relog.kick_messages, (std::vector<std::string>{"a", "b"}));
}

TEST(DizStoreLoad, LoginCommandsMoveIntoTheKeychainOrStayPrivateInTheFile) {
    const std::string file = R"([{"Id":"blank","LoginCommands":{"Commands":[" ",""]}},
                                 {"Id":"real","LoginCommands":{"Enabled":true,"Commands":["/login gizli"]}}])";
    {
        SCOPED_TRACE("a keychain that keeps them");
        zr_testkit::TempDir dir;
        zr_testkit::write_file(dir.path() / "accounts.json", file);
        auto keyring = std::make_shared<MapKeyring>();
        auto loaded = store::load(dir.path(), keyring, true);
        ASSERT_TRUE(loaded) << zr_diz::to_string(loaded.error());
        EXPECT_EQ(loaded->second.migrated_login_commands, 1u);
        EXPECT_EQ(loaded->second.pending_migrations, 0u);
        EXPECT_EQ(keyring->entries, (std::map<std::string, std::string, std::less<>>{
                                        {"diz-login-commands/real", R"(["/login gizli"])"}}));
        auto text = zr_testkit::read_file(dir.path() / "accounts.json");
        EXPECT_EQ(text.find("gizli"), std::string::npos);
        EXPECT_EQ(loaded->first->pending_login_commands("real"), std::nullopt);
        // Without pending commands the file has the ordinary mode.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(fs::status(dir.path() / "accounts.json").permissions(), fs::perms(0666 & ~mask));
    }
    for (bool lasts : {true, false}) {
        SCOPED_TRACE(lasts ? "a keychain that refuses them" : "a keychain of this session only");
        zr_testkit::TempDir dir;
        zr_testkit::write_file(dir.path() / "accounts.json", file);
        auto keyring = std::make_shared<MapKeyring>();
        if (lasts) keyring->refuse.insert("diz-login-commands/real");
        auto loaded = store::load(dir.path(), keyring, lasts);
        ASSERT_TRUE(loaded) << zr_diz::to_string(loaded.error());
        EXPECT_EQ(loaded->second.migrated_login_commands, 0u);
        EXPECT_EQ(loaded->second.pending_migrations, 1u);
        EXPECT_TRUE(keyring->entries.empty());
        EXPECT_EQ(loaded->first->pending_login_commands("real"), std::vector<std::string>{"/login gizli"});
        // The blank list went, so the file was rewritten: with the pending command, private.
        auto again = store::parse_accounts(zr_testkit::read_file(dir.path() / "accounts.json"));
        ASSERT_TRUE(again && again->size() == 2);
        EXPECT_TRUE((*again)[0].login_commands.empty());
        EXPECT_EQ((*again)[1].login_commands, std::vector<std::string>{"/login gizli"});
        EXPECT_EQ(fs::status(dir.path() / "accounts.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(DizStoreLoad, AccountsAreWrittenInTheirStoredForm) {
    zr_lang::set_current(zr_lang::Lang::En);
    zr_diz::model::DizAccount plain;
    plain.id = "a";
    plain.server_host = "  oyna.example.tr ";
    plain.anti_diz.delay_min = std::nan("");
    plain.scheduler.tasks.push_back({});
    plain.auto_respond.matches.push_back({"sa", false, "send as", "", "", false, 5});
    auto text = store::write_accounts_text({plain, zr_diz::model::DizAccount{}}, {{"a", {"/login x"}}});
    EXPECT_TRUE(text.starts_with("[\n  {\n    \"Id\": \"a\",\n    \"Nickname\": \"\",\n    \"ServerHost\": \"  oyna.example.tr \",\n"
                                 "    \"ServerPort\": 0,\n"))
        << text;
    EXPECT_NE(text.find("\"DelayMin\": null,"), std::string::npos);
    EXPECT_NE(text.find("\"DelayMax\": 90.0,"), std::string::npos);
    EXPECT_NE(text.find("\"Retries\": -1,"), std::string::npos);
    EXPECT_NE(text.find("\"Commands\": [\n        \"/login x\"\n      ]\n    },\n    \"EffectiveHost\": \"oyna.example.tr\"\n  },"),
              std::string::npos);
    EXPECT_NE(text.find("\"Commands\": []\n    },\n    \"EffectiveHost\": \"oyna.zorvanta.gg\"\n  }\n]"), std::string::npos);
    EXPECT_FALSE(text.ends_with("\n"));

    // What is written reads back as it was, a not-a-number as the key's default.
    auto back = store::parse_accounts(text);
    ASSERT_TRUE(back && back->size() == 2);
    EXPECT_EQ((*back)[0].account.anti_diz.delay_min, 60.0);
    EXPECT_EQ((*back)[0].account.server_host, plain.server_host);
    EXPECT_EQ((*back)[0].account.scheduler.tasks, plain.scheduler.tasks);
    EXPECT_EQ((*back)[0].account.auto_respond.matches[0].cooldown_seconds, 5);
    EXPECT_EQ((*back)[0].login_commands, std::vector<std::string>{"/login x"});
    EXPECT_EQ((*back)[1].account.auto_relog, zr_diz::model::DizAccount{}.auto_relog);
}

TEST(DizStoreLoad, SettingsFile) {
    struct Case {
        std::optional<std::string> text;
        bool show, looks, cards;
    };
    const std::vector<Case> cases = {
        {std::nullopt, false, false, false},
        {R"({"ShowScriptCommands":true,"ConsoleLooks":false,"DialogCards":true})", true, false, true},
        {R"({"showscriptcommands":"TRUE","ConsoleLooks":1,"DialogCards":null})", true, true, false},
        {R"([true,true,true])", false, false, false},
        {"not json", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(missing)"));
        zr_testkit::TempDir dir;
        if (c.text) zr_testkit::write_file(dir.path() / "settings.json", *c.text);
        auto settings = store::read_settings(dir.path() / "settings.json");
        EXPECT_EQ(settings.show_script_commands, c.show);
        EXPECT_EQ(settings.console_looks, c.looks);
        EXPECT_EQ(settings.dialog_cards, c.cards);
    }
}

}  // namespace
