// Readers of the arguments whose words, defaults or refusals are the application's own.
#include <gtest/gtest.h>

#include "zr_api/types/zr_auth.model.hpp"
#include "zr_api/types/zr_cloud_diz.auto.hpp"
#include "zr_api/types/zr_cloud_diz.config.hpp"
#include "zr_api/types/zr_cloud_diz.model.hpp"
#include "zr_api/types/zr_cloud_diz.plus.hpp"
#include "zr_api/types/zr_cloud_diz.service_feat.hpp"
#include "zr_api/types/zr_diz.form.hpp"
#include "zr_api/types/zr_diz.model.hpp"
#include "zr_api/types/zr_diz.page.hpp"
#include "zr_api/types/zr_social.identity.hpp"
#include "zr_api/types/zr_social.model.hpp"
#include "zr_api/types/zr_social.view.hpp"
#include "zr_json/json.hpp"
#include "zr_lang/lang.hpp"

namespace {

zr_json::Json parse(std::string_view text) { return zr_json::parse_strict(text).value(); }

TEST(ArgumentReaders, ProviderAndSkinVariantWords) {
    using zr_social::identity::Provider;
    EXPECT_EQ(zr_social::identity::read_provider(parse(R"("discord")")).value(), Provider::Discord);
    EXPECT_EQ(zr_social::identity::read_provider(parse(R"("microsoft")")).value(), Provider::Microsoft);
    EXPECT_EQ(zr_social::identity::read_provider(parse(R"("Discord")")).error(), "unknown provider");
    EXPECT_EQ(zr_social::identity::read_provider(parse("1")).error(), "invalid type: integer `1`, expected a string");

    using zr_auth::model::SkinVariant;
    EXPECT_EQ(zr_auth::model::read_skin_variant(parse(R"({"slim":null})")).value(), SkinVariant::Slim);
    EXPECT_EQ(zr_auth::model::read_skin_variant(parse(R"("wide")")).error(),
              "unknown variant `wide`, expected `classic` or `slim`");
}

TEST(ArgumentReaders, PermissionsEditTakesUnknownWordsAsLeaderAndNullAsUnchanged) {
    using zr_social::model::PermissionLevel;
    auto edit = zr_social::model::read_permissions_edit(parse(R"({"kick":"owner","invite":"members","call":null})")).value();
    EXPECT_EQ(edit.kick, PermissionLevel::Leader);
    EXPECT_EQ(edit.invite, PermissionLevel::Members);
    EXPECT_FALSE(edit.call);
    EXPECT_FALSE(edit.admit);
    auto positional = zr_social::model::read_permissions_edit(parse(R"(["moderators"])")).value();
    EXPECT_EQ(positional.invite, PermissionLevel::Moderators);
    EXPECT_FALSE(positional.kick);
    EXPECT_FALSE(zr_social::model::read_permissions_edit(parse(R"([null,null,null,null,null,null])")));
    EXPECT_EQ(zr_social::model::read_permissions_edit(parse(R"({"kick":5})")).error(),
              "invalid type: integer `5`, expected a string");
    // A member named twice is refused when the arguments are parsed.
    EXPECT_EQ(zr_json::parse_strict(R"({"kick":"leader","kick":null})").error().message, "duplicate field `kick`");
}

TEST(ArgumentReaders, SecretRowsAndOrderSettings) {
    auto row = zr_cloud_diz::service_feat::read_cloud_copy_secret(parse(R"({"row":"r","target":"t"})")).value();
    EXPECT_EQ(row.row, "r");
    EXPECT_FALSE(row.text);
    EXPECT_EQ(row.target, "t");
    EXPECT_EQ(zr_cloud_diz::service_feat::read_cloud_copy_secret(parse(R"({"row":"r","text":null})")).error(),
              "missing field `target`");

    struct Case {
        std::string_view json, error;
    };
    const Case refused[] = {
        {R"({"perDealMax":-1})", "invalid value: integer `-1`, expected u64"},
        {R"({"perDealMax":1.5})", "invalid type: floating point `1.5`, expected u64"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(c.json));
        EXPECT_EQ(zr_cloud_diz::plus::read_plus_order_settings(parse(c.json)).error(), c.error);
    }
    auto zero = zr_cloud_diz::plus::read_plus_order_settings(parse(R"({"perDealMax":0})")).value();
    EXPECT_EQ(zero.per_deal_max, 0u);
    EXPECT_FALSE(zero.pay);
}

// The settings page the DIZ sheet sends: every key may be missing, and a missing one reads as the
// page of a blank account, kick messages in the interface language of the moment.
TEST(ArgumentReaders, SettingsPageTakesTheBlankAccountsValuesForMissingKeys) {
    auto before = zr_lang::current();
    zr_lang::set_current(zr_lang::Lang::En);
    auto blank = zr_diz::page::read_settings_page(parse("{}")).value();
    EXPECT_EQ(blank.minecraft_version, "26.3");
    EXPECT_TRUE(blank.anti_diz.enabled);
    EXPECT_EQ(blank.anti_diz.walk_retries, 20);
    EXPECT_EQ(blank.auto_relog.retries, -1);
    EXPECT_EQ(blank.auto_relog.kick_messages,
              (std::vector<std::string>{"Connection has been lost", "Server is restarting", "Server is full", "Too Many people"}));
    EXPECT_EQ(blank.login_commands.delay_seconds, 5.0);
    EXPECT_EQ(blank.chat_log.filter, zr_diz::form::ChatLogFilter::Messages);
    EXPECT_TRUE(blank.chat_log.add_date_time);
    zr_lang::set_current(zr_lang::Lang::Tr);
    auto section = zr_diz::page::read_settings_page(parse(R"({"autoRelog":{"enabled":false},"scheduler":{"tasks":[{}]}})")).value();
    EXPECT_FALSE(section.auto_relog.enabled);
    EXPECT_EQ(section.auto_relog.kick_messages.front(), "Ba\xc4\x9flant\xc4\xb1 koptu");
    ASSERT_EQ(section.scheduler.tasks.size(), 1u);
    EXPECT_EQ(section.scheduler.tasks[0].name, "G\xc3\xb6rev");
    EXPECT_EQ(section.scheduler.tasks[0].max_seconds, 600.0);
    zr_lang::set_current(before);

    struct Case {
        std::string_view text, error;
    };
    const Case refusals[] = {
        {R"({"chatLog":{"filter":"Chat"}})", "unknown variant `Chat`, expected one of `all`, `messages`, `chat`"},
        {R"({"chatLog":{"filter":{"chat":null}}})", "invalid type: map, expected a string"},
        {R"({"loginCommands":{"commands":[{"kind":"stored","index":0}]}})", "missing field `command`"},
        {R"({"loginCommands":{"commands":[{"text":"/spawn"}]}})", "missing field `kind`"},
        {R"({"loginCommands":{"commands":[{"kind":"stored","index":-1,"command":"/l"}]}})",
         "invalid value: integer `-1`, expected u32"},
        {R"({"serverPort":1.5})", "invalid type: floating point `1.5`, expected i32"},
        {R"({"autoEat":{"threshold":"6"}})", "invalid type: string \"6\", expected i32"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(std::string(c.text));
        auto page = zr_diz::page::read_settings_page(parse(c.text));
        EXPECT_EQ(page ? std::string("<read>") : page.error(), c.error);
    }
}

// A console line keeps its text when its looks do not read: a list of parts with one bad part,
// or of events with one bad hover, is left out whole; the other list stays.
TEST(ArgumentReaders, ConsoleLineLooksAreReadLeniently) {
    struct Case {
        std::string_view looks, written;
    };
    const Case cases[] = {
        {R"("st":[[1,"a"],[2,"b",0]],"ev":[{}])", R"("st":[[1,"a"],[2,"b",0]],"ev":[{}])"},
        {R"("st":[[1,"a"],[2]],"ev":[{"click":{"a":"open_url","v":"x"}}])", R"("ev":[{"click":{"a":"open_url","v":"x"}}])"},
        {R"("st":[[1,"a"]],"ev":[{"hover":{"nothing":1}}])", R"("st":[[1,"a"]])"},
        {R"("st":"x","ev":null)", ""},
        {R"("st":[],"ev":[])", R"("st":[],"ev":[])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.looks));
        auto line = zr_cloud_diz::model::read_cloud_console_line(
            parse(std::string(R"({"at":1,"text":"hi","k":"n",)") + std::string(c.looks) + "}"));
        ASSERT_TRUE(line) << line.error();
        std::string expected = R"({"at":1,"text":"hi","k":"n","c":null,"who":null,"goto":null)";
        if (!c.written.empty()) expected += "," + std::string(c.written);
        EXPECT_EQ(zr_cloud_diz::model::to_json_text(*line), expected + "}");
    }
    EXPECT_EQ(zr_cloud_diz::model::read_cloud_console_line(parse(R"({"at":1,"text":"hi"})")).error(), "missing field `k`");
}

// The console switches of the DIZ preferences live in the settings file only: the page's JSON
// never carries them, either way.
TEST(ArgumentReaders, DizPreferencesKeepTheConsoleSwitchesOffThePage) {
    auto read = zr_diz::model::read_diz_settings(parse(R"({"showScriptCommands":true,"consoleLooks":true,"dialogCards":true})"));
    ASSERT_TRUE(read) << read.error();
    EXPECT_TRUE(read->show_script_commands);
    EXPECT_FALSE(read->console_looks);
    EXPECT_FALSE(read->dialog_cards);
    zr_diz::model::DizSettings settings;
    settings.console_looks = true;
    settings.dialog_cards = true;
    EXPECT_EQ(zr_diz::model::to_json_text(settings), R"({"showScriptCommands":false})");
    // A text in both languages needs both.
    EXPECT_EQ(zr_cloud_diz::model::read_cloud_localized(parse(R"({"tr":"Elmas"})")).error(), "missing field `en`");
}

// Cloud records: a hold word this launcher does not know is a plain hold, limits and mining take
// the service's defaults for what it left out, and the settings edit keeps its three-state members.
TEST(ArgumentReaders, CloudHoldsLimitsAndTheSettingsEdit) {
    struct Case {
        std::string_view text, expected;
    };
    auto hold = [](std::string_view text) {
        auto read = zr_cloud_diz::model::read_cloud_hold(parse(text));
        return read ? zr_cloud_diz::model::to_json_text(*read) : read.error();
    };
    const Case holds[] = {
        {R"({"reason":"abuse","kind":"suspended"})",
         R"({"kind":"suspended","until":null,"reason":"abuse","case":null,"category":null,"auto":false})"},
        {R"({"kind":"suspended"})", "missing field `reason`"},
        {R"({"kind":"suspended","reason":"x","auto":null})", "invalid type: null, expected a boolean"},
        {R"({"kind":"Suspended","reason":"x"})", R"({"kind":"other"})"},
        {R"({"kind":"other","at":"anything"})", R"({"kind":"other"})"},
        {R"({"kind":"no_host","since":5})", R"({"kind":"no_host","since":5})"},
        {R"({"kind":"expired"})", "missing field `at`"},
        {R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
        {R"({"at":1})", "missing field `kind`"},
    };
    for (const auto& c : holds) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(hold(c.text), c.expected);
    }

    auto limits = zr_cloud_diz::model::read_cloud_limits(parse(R"({"maxRules":5})"));
    ASSERT_TRUE(limits) << limits.error();
    EXPECT_EQ(zr_cloud_diz::model::to_json_text(*limits),
              R"({"perPlayerCap":10,"serverChangesPerHour":6,"maxCommandRows":20,"maxRules":5,"minIntervalSec":60,)"
              R"("minRuleCooldownSec":10,"consoleLinesPerMinute":20})");
    auto read_mining = zr_cloud_diz::auto_::read_cloud_mining_setting(parse(R"({"enabled":true,"full":{"do":"command","command":"/sell"}})"));
    ASSERT_TRUE(read_mining) << read_mining.error();
    const auto& mining = *read_mining;
    EXPECT_EQ(mining.idle.every.min, 60u);
    EXPECT_EQ(mining.idle.every.max, 180u);
    EXPECT_EQ(mining.tool.keep, 5u);
    EXPECT_EQ(mining.full.action, "command");

    // The assistant's limits take their own defaults, not the empty values.
    auto settings = zr_cloud_diz::plus::read_plus_settings(parse(R"({"rules":{"orderMax":3}})"));
    ASSERT_TRUE(settings) << settings.error();
    EXPECT_EQ(settings->rules.order_max, 3u);
    EXPECT_EQ(settings->rules.approval_timeout_min, (std::vector<std::uint32_t>{1, 60}));
    EXPECT_TRUE(settings->rules.features.orders);
    EXPECT_FALSE(settings->rules.features.item_pay);
    EXPECT_FALSE(settings->spent);

    auto edit = [](std::string_view text) {
        auto read = zr_cloud_diz::config::read_cloud_edit_config(parse(text));
        return read ? zr_cloud_diz::config::to_json_text(*read) : read.error();
    };
    const std::string base = R"("antiDiz":{"enabled":true,"delayMin":60,"delayMax":90},"rules":[])";
    struct EditCase {
        std::string text, expected;
    };
    const EditCase edits[] = {
        {"{}", "missing field `owner`"},
        {R"({"owner":"",)" + base + R"(,"commands":[],"inventory":null})",
         R"({"owner":"",)" + base.substr(0, base.size() - 11) + R"(,"commands":[],"rules":[],"inventory":null,"movement":null,"fishing":null,"mining":null})"},
        {R"({"owner":"",)" + base + R"(,"commands":[{"id":"c1","enabled":true,"on":"join","delay":5,"words":{"text":"/spawn","kind":"secret"}}]})",
         R"({"owner":"",)" + base.substr(0, base.size() - 11) + R"(,"commands":[{"id":"c1","enabled":true,"on":"join","delay":5,"every":null,"at":null,)"
         R"("words":{"kind":"secret","text":"/spawn","kept":false}}],"rules":[],"inventory":null,"movement":null,"fishing":null,"mining":null})"},
        {R"({"owner":"",)" + base + R"(,"commands":[{"id":"c1","enabled":true,"on":"join","words":{"kind":"secret","text":"x","kept":null}}]})",
         "invalid type: null, expected a boolean"},
        {R"({"owner":"",)" + base + R"(,"commands":[{"id":"c1","enabled":true,"on":"join","words":{"kind":"hidden"}}]})",
         "unknown variant `hidden`, expected one of `plain`, `secret`, `sealed`"},
    };
    for (const auto& c : edits) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(edit(c.text), c.expected);
    }
}

}  // namespace

