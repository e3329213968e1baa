#include "zr_diz/store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "zr_lang/lang.hpp"

namespace {

using zr_diz::store::parse_accounts;
using zr_diz::store::StoredAccount;

struct DocumentCase {
    const char* name;
    std::string text;
    std::vector<std::string> ids;  // the accounts read, by id; an empty error means it parses
    std::string error;
};

TEST(DizAccountFile, DocumentShapes) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::vector<DocumentCase> cases = {
        {"three byte-order marks", bom + bom + bom + R"([{"Id":"a"}])", {"a"}, ""},
        {"null", "null", {}, ""},
        {"null after a byte-order mark", bom + " null ", {}, ""},
        {"empty array", "[]", {}, ""},
        {"elements that are not objects are skipped", R"([7, {"Id":"a"}, "b", null, [], {"Id":"c"}])", {"a", "c"}, ""},
        {"empty object", "{}", {}, "invalid data: accounts.json does not contain a list"},
        {"a number", "12", {}, "invalid data: accounts.json does not contain a list"},
        {"nothing at all", "", {}, "invalid JSON in accounts.json: "},
        {"only a byte-order mark", bom, {}, "invalid JSON in accounts.json: "},
        {"cut-off array", R"([{"Id":"a"},)", {}, "invalid JSON in accounts.json: "},
        {"text after the array", R"([] x)", {}, "invalid JSON in accounts.json: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = parse_accounts(c.text);
        if (!c.error.empty()) {
            ASSERT_FALSE(parsed);
            EXPECT_TRUE(zr_diz::to_string(parsed.error()).starts_with(c.error)) << zr_diz::to_string(parsed.error());
            continue;
        }
        ASSERT_TRUE(parsed) << zr_diz::to_string(parsed.error());
        std::vector<std::string> ids;
        for (const auto& stored : *parsed) ids.push_back(stored.account.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(DizAccountFile, AnEmptyObjectGetsEveryDefault) {
    zr_lang::set_current(zr_lang::Lang::En);
    auto parsed = parse_accounts("[{}]");
    ASSERT_TRUE(parsed && parsed->size() == 1);
    const auto& a = parsed->front().account;
    EXPECT_EQ(a.id, "");
    EXPECT_EQ(a.server_port, 0);
    EXPECT_FALSE(a.auto_start);
    EXPECT_TRUE(a.anti_diz.enabled);
    EXPECT_TRUE(a.anti_diz.use_sneak);
    EXPECT_EQ(a.anti_diz.delay_min, 60.0);
    EXPECT_EQ(a.anti_diz.delay_max, 90.0);
    EXPECT_EQ(a.anti_diz.walk_range, 5);
    EXPECT_EQ(a.anti_diz.walk_retries, 20);
    EXPECT_EQ(a.auto_relog.retries, -1);
    EXPECT_EQ(a.auto_relog.delay_min, 5.0);
    EXPECT_EQ(a.auto_relog.kick_messages, (std::vector<std::string>{"Connection has been lost", "Server is restarting", "Server is full", "Too Many people"}));
    EXPECT_EQ(a.auto_eat.threshold, 6);
    EXPECT_EQ(a.chat_log.filter, "messages");
    EXPECT_TRUE(a.chat_log.add_date_time);
    EXPECT_TRUE(a.alerts.trigger_by_words);
    EXPECT_TRUE(a.alerts.log_to_file);
    EXPECT_EQ(a.login_commands.delay_seconds, 5.0);
    EXPECT_TRUE(parsed->front().login_commands.empty());

    // The default kick messages follow the UI language of the moment of reading.
    zr_lang::set_current(zr_lang::Lang::Tr);
    EXPECT_EQ(parse_accounts("[{}]")->front().account.auto_relog.kick_messages.front(), "Bağlantı koptu");
}

// One value read through one key of an account object, checked by `check`.
struct ValueCase {
    const char* object;  // the account object's text
    std::function<bool(const StoredAccount&)> check;
};

TEST(DizAccountFile, ValuesAreReadLeniently) {
    using A = const StoredAccount&;
    const std::vector<ValueCase> cases = {
        // Booleans.
        {R"({"AutoStart":"TRUE "})", [](A s) { return s.account.auto_start; }},
        {R"({"AutoStart":"yes"})", [](A s) { return !s.account.auto_start; }},
        {R"({"AutoStart":2})", [](A s) { return s.account.auto_start; }},
        {R"({"AutoStart":0.0})", [](A s) { return !s.account.auto_start; }},
        {R"({"AllowResourcePacks":" False"})", [](A s) { return !s.account.allow_resource_packs; }},
        {R"({"AntiDiz":{"UseSneak":"false"}})", [](A s) { return !s.account.anti_diz.use_sneak; }},
        {R"({"AntiDiz":{"UseSneak":[]}})", [](A s) { return s.account.anti_diz.use_sneak; }},
        // Whole numbers.
        {R"({"ServerPort":"25565"})", [](A s) { return s.account.server_port == 25565; }},
        {R"({"ServerPort":" -12 "})", [](A s) { return s.account.server_port == -12; }},
        {R"({"ServerPort":2.5})", [](A s) { return s.account.server_port == 2; }},
        {R"({"ServerPort":3.5})", [](A s) { return s.account.server_port == 4; }},
        {R"({"ServerPort":"1e3"})", [](A s) { return s.account.server_port == 1000; }},
        {R"({"ServerPort":1e3})", [](A s) { return s.account.server_port == 1000; }},
        {R"({"ServerPort":3000000000})", [](A s) { return s.account.server_port == 0; }},
        {R"({"ServerPort":"3000000000"})", [](A s) { return s.account.server_port == 0; }},
        {R"({"ServerPort":-2147483648})", [](A s) { return s.account.server_port == -2147483648; }},
        {R"({"ServerPort":"NaN"})", [](A s) { return s.account.server_port == 0; }},
        {R"({"ServerPort":true})", [](A s) { return s.account.server_port == 0; }},
        {R"({"AutoRelog":{"Retries":"+7"}})", [](A s) { return s.account.auto_relog.retries == 7; }},
        // Floating-point numbers: read, never clamped here.
        {R"({"AntiDiz":{"DelayMin":"12.5"}})", [](A s) { return s.account.anti_diz.delay_min == 12.5; }},
        {R"({"AntiDiz":{"DelayMin":"abc"}})", [](A s) { return s.account.anti_diz.delay_min == 60.0; }},
        {R"({"AntiDiz":{"DelayMin":"NaN"}})", [](A s) { return std::isnan(s.account.anti_diz.delay_min); }},
        {R"({"AntiDiz":{"DelayMin":"-inf"}})", [](A s) { return std::isinf(s.account.anti_diz.delay_min); }},
        {R"({"AntiDiz":{"DelayMin":-4000}})", [](A s) { return s.account.anti_diz.delay_min == -4000.0; }},
        {R"({"LoginCommands":{"DelaySeconds":"1e400"}})", [](A s) { return std::isinf(s.account.login_commands.delay_seconds); }},
        // Texts.
        {R"({"ServerHost":"  play.example.tr "})", [](A s) { return s.account.server_host == "  play.example.tr "; }},
        {R"({"MinecraftVersion":1.2})", [](A s) { return s.account.minecraft_version == "1.2"; }},
        {R"({"MinecraftVersion":true})", [](A s) { return s.account.minecraft_version == "True"; }},
        {R"({"MinecraftVersion":{}})", [](A s) { return s.account.minecraft_version.empty(); }},
        {R"({"ChatLog":{"Filter":"ALL"}})", [](A s) { return s.account.chat_log.filter == "ALL"; }},
        // Key lookup: the exact key wins, a null exact key is missing, else any letter case.
        {R"({"nickname":"Ece_1"})", [](A s) { return s.account.nickname == "Ece_1"; }},
        {R"({"Nickname":null,"nickname":"Ece_1"})", [](A s) { return s.account.nickname.empty(); }},
        {R"({"NICKNAME":"b","nickname":"a"})", [](A s) { return s.account.nickname == "b"; }},
        {R"({"Nickname":"a","Nickname":"b"})", [](A s) { return s.account.nickname == "b"; }},
        {R"({"Id":"x\u00e7\ud83d\ude00"})", [](A s) { return s.account.id == "xç😀"; }},
        // Lists of texts.
        {R"({"AutoRelog":{"KickMessages":["a","a","b","a"]}})",
         [](A s) { return s.account.auto_relog.kick_messages == std::vector<std::string>{"a", "a", "b", "a"}; }},
        {R"({"AutoRelog":{"KickMessages":[]}})", [](A s) { return s.account.auto_relog.kick_messages.empty(); }},
        {R"({"AutoRelog":{"KickMessages":[null,true,7,[],{}]}})",
         [](A s) { return s.account.auto_relog.kick_messages == std::vector<std::string>{"", "True", "7"}; }},
        {R"({"AutoRelog":{"KickMessages":"a"}})", [](A s) { return s.account.auto_relog.kick_messages.size() == 4; }},
        {R"({"Alerts":{"Excludes":["x"],"Matches":5}})",
         [](A s) { return s.account.alerts.excludes == std::vector<std::string>{"x"} && s.account.alerts.matches.empty(); }},
        // Groups and lists of objects.
        {R"({"AntiDiz":5})", [](A s) { return s.account.anti_diz.walk_retries == 20 && s.account.anti_diz.enabled; }},
        {R"({"antidiz":{"enabled":false}})", [](A s) { return !s.account.anti_diz.enabled; }},
        {R"({"Scheduler":{"Tasks":[{},3,{"Name":"","MinSeconds":"10"}]}})",
         [](A s) {
             const auto& t = s.account.scheduler.tasks;
             return t.size() == 2 && t[0].name == "Görev" && t[0].interval_enabled && t[0].max_seconds == 600.0 && t[1].name.empty() &&
                    t[1].min_seconds == 10.0;
         }},
        {R"({"AutoRespond":{"Matches":[{"Pattern":"selam","IsRegex":1,"CooldownSeconds":"30"},"x"]}})",
         [](A s) {
             const auto& m = s.account.auto_respond.matches;
             return m.size() == 1 && m[0].pattern == "selam" && m[0].is_regex && m[0].cooldown_seconds == 30;
         }},
        // Login commands: the file's list, kept beside the record.
        {R"({"LoginCommands":{"Enabled":true,"Commands":["/login gizli",null,5]}})",
         [](A s) {
             return s.account.login_commands.enabled && s.login_commands == std::vector<std::string>{"/login gizli", "", "5"};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        auto parsed = parse_accounts(std::string("[") + c.object + "]");
        ASSERT_TRUE(parsed) << zr_diz::to_string(parsed.error());
        ASSERT_EQ(parsed->size(), 1u);
        EXPECT_TRUE(c.check(parsed->front()));
    }
}

TEST(DizAccountFile, InvalidUtf8BecomesAReplacementCharacter) {
    auto parsed = parse_accounts("[{\"Nickname\":\"a\xFF" "b\"}]");
    ASSERT_TRUE(parsed) << zr_diz::to_string(parsed.error());
    EXPECT_EQ(parsed->front().account.nickname, "a\xEF\xBF\xBD" "b");
}

TEST(DizAccountFile, AWrittenAccountReadsBackWhole) {
    // An account as the launcher writes it, with every key in its written order.
    const char* text = R"([
  {
    "Id": "3f2a9c0d5b7e4f1a8c6d2e0b9a7f5c3d",
    "Nickname": "Kaan_07",
    "ServerHost": "oyna.example.tr",
    "ServerPort": 25565,
    "AutoStart": true,
    "MinecraftVersion": "1.21.4",
    "AllowResourcePacks": false,
    "AntiDiz": {"Enabled": true, "DelayMin": 45.5, "DelayMax": 120.0, "Command": "/afk", "UseSneak": false,
                "UseTerrainHandling": true, "WalkRange": 8, "WalkRetries": 30},
    "AutoRelog": {"Enabled": true, "DelayMin": 5.0, "DelayMax": 30.0, "Retries": 10, "IgnoreKickMessage": false,
                  "KickMessages": ["Sunucu dolu"]},
    "AutoEat": {"Enabled": true, "Threshold": 10},
    "AutoRespond": {"Enabled": true, "MatchColors": true, "SoundEnabled": true, "Matches": [
      {"Pattern": "sa", "IsRegex": false, "Action": "send as", "PrivateAction": "", "OtherAction": "", "OwnersOnly": false,
       "CooldownSeconds": 60}]},
    "ChatLog": {"Enabled": true, "AddDateTime": false, "ShowDate": true, "Filter": "chat"},
    "Alerts": {"Enabled": true, "BeepEnabled": true, "TriggerByWords": false, "LogToFile": false, "Matches": ["kaan"],
               "Excludes": ["bot"]},
    "Scheduler": {"Enabled": true, "Tasks": [{"Name": "Kit", "Action": "send /kit", "OnLogin": true, "OnFirstLogin": false,
                  "IntervalEnabled": false, "MinSeconds": 60.0, "MaxSeconds": 120.0}]},
    "LoginCommands": {"Enabled": true, "OnlyFirstLogin": true, "DelaySeconds": 2.0, "Commands": []},
    "EffectiveHost": "oyna.example.tr"
  }
])";
    auto parsed = parse_accounts(text);
    ASSERT_TRUE(parsed) << zr_diz::to_string(parsed.error());
    ASSERT_EQ(parsed->size(), 1u);
    const auto& a = parsed->front().account;
    EXPECT_EQ(a.id, "3f2a9c0d5b7e4f1a8c6d2e0b9a7f5c3d");
    EXPECT_EQ(a.nickname, "Kaan_07");
    EXPECT_EQ(a.server_port, 25565);
    EXPECT_TRUE(a.auto_start);
    EXPECT_EQ(a.minecraft_version, "1.21.4");
    EXPECT_EQ(a.anti_diz.delay_min, 45.5);
    EXPECT_EQ(a.anti_diz.command, "/afk");
    EXPECT_FALSE(a.anti_diz.use_sneak);
    EXPECT_TRUE(a.anti_diz.use_terrain_handling);
    EXPECT_EQ(a.anti_diz.walk_range, 8);
    EXPECT_EQ(a.auto_relog.retries, 10);
    EXPECT_FALSE(a.auto_relog.ignore_kick_message);
    EXPECT_EQ(a.auto_relog.kick_messages, std::vector<std::string>{"Sunucu dolu"});
    EXPECT_EQ(a.auto_eat.threshold, 10);
    ASSERT_EQ(a.auto_respond.matches.size(), 1u);
    EXPECT_EQ(a.auto_respond.matches[0].action, "send as");
    EXPECT_EQ(a.auto_respond.matches[0].cooldown_seconds, 60);
    EXPECT_TRUE(a.auto_respond.sound_enabled);
    EXPECT_EQ(a.chat_log.filter, "chat");
    EXPECT_FALSE(a.chat_log.add_date_time);
    EXPECT_EQ(a.alerts.matches, std::vector<std::string>{"kaan"});
    EXPECT_FALSE(a.alerts.log_to_file);
    ASSERT_EQ(a.scheduler.tasks.size(), 1u);
    EXPECT_EQ(a.scheduler.tasks[0].action, "send /kit");
    EXPECT_FALSE(a.scheduler.tasks[0].interval_enabled);
    EXPECT_TRUE(a.login_commands.only_first_login);
    EXPECT_EQ(a.login_commands.delay_seconds, 2.0);
}

}  // namespace
