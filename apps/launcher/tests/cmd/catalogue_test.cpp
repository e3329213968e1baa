#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "catalogue/catalogue.hpp"
#include "zr_shell/app.hpp"

namespace {

using namespace zorvanta_launcher_lib::catalogue;
using Kind = TypeDescription::Kind;

struct CatalogueFixture : ::testing::Test {
    TypeRegistry registry;
    std::vector<CommandEntry> entries = command_catalogue(registry);

    const CommandEntry& entry(std::string_view name) const {
        auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
        EXPECT_NE(found, entries.end()) << name;
        return *found;
    }
    static bool is_fallible(const CommandEntry& e) {
        return e.result && e.result->kind == Kind::Reference && e.result->key == result_key;
    }
    static bool is_channel(const TypeDescription& t) { return t.kind == Kind::Reference && t.key == channel_key; }
};

using Catalogue = CatalogueFixture;

TEST_F(Catalogue, Counts) {
    ASSERT_EQ(entries.size(), 483u);
    std::set<std::string_view> names;
    std::size_t asynchronous = 0, documented = 0, fallible = 0, fallible_void = 0, no_result = 0, direct = 0,
                arguments = 0, no_arguments = 0, channels = 0, channel_not_last = 0;
    std::set<std::string_view> own_types;
    std::function<void(const TypeDescription&)> collect = [&](const TypeDescription& t) {
        if (t.kind == Kind::Reference && t.key != text_key && t.key != list_key && t.key != result_key &&
            t.key != channel_key)
            own_types.insert(t.key);
        for (const auto& generic : t.generics) collect(generic.type.front());
        if (t.kind != Kind::Reference)
            for (const auto& item : t.items) collect(item);
    };
    for (const auto& e : entries) {
        names.insert(e.name);
        EXPECT_GE(e.name.size(), 7u);
        EXPECT_LE(e.name.size(), 30u);
        EXPECT_FALSE(e.deprecation);
        asynchronous += e.asynchronous;
        documented += !e.documentation.empty();
        arguments += e.arguments.size();
        no_arguments += e.arguments.empty();
        if (is_fallible(e)) {
            ++fallible;
            fallible_void += e.result->generics[0].type.front().kind == Kind::Tuple;
        } else if (e.result) {
            ++direct;
        } else {
            ++no_result;
        }
        auto channel = std::find_if(e.arguments.begin(), e.arguments.end(), [](const auto& a) { return is_channel(a.type); });
        if (channel != e.arguments.end()) {
            ++channels;
            channel_not_last += channel + 1 != e.arguments.end();
        }
        for (const auto& a : e.arguments) collect(a.type);
        if (e.result) collect(*e.result);
    }
    EXPECT_EQ(names.size(), 483u);
    EXPECT_EQ(asynchronous, 354u);
    EXPECT_EQ(entries.size() - asynchronous, 129u);
    EXPECT_EQ(documented, 420u);
    EXPECT_EQ(fallible, 410u);
    EXPECT_EQ(fallible_void, 140u);
    EXPECT_EQ(no_result, 41u);
    EXPECT_EQ(direct, 32u);
    EXPECT_EQ(arguments, 723u);
    EXPECT_EQ(no_arguments, 83u);
    EXPECT_EQ(channels, 29u);
    EXPECT_EQ(channel_not_last, 1u);
    EXPECT_EQ(own_types.size(), 265u);
    EXPECT_TRUE(own_types.count(cmd_error_key));
}

TEST_F(Catalogue, TheSynchronousCommandsAreExactlyTheDispatchersList) {
    const std::set<std::string_view> synchronous = {
        "account_cancel_login", "account_forget_removed", "account_set_active", "account_set_avatar",
        "account_set_pinned", "accounts_list", "accounts_reorder_pinned", "diz_add", "diz_any_active",
        "diz_check_pattern", "diz_connect_all", "diz_console", "diz_dialog", "diz_dialog_menus", "diz_disconnect",
        "diz_global_settings", "diz_open_folder", "diz_overview", "diz_send", "diz_set_show_script_commands",
        "app_info", "app_quit", "app_restart", "cloud_diz_auto_op", "cloud_diz_auto_unwatch",
        "cloud_diz_connect_here", "cloud_diz_inv_op", "cloud_diz_inventory_unwatch", "cloud_diz_movement_op",
        "cloud_diz_movement_unwatch", "cloud_diz_notice_seen", "cloud_diz_open", "cloud_diz_plus_show_export",
        "cloud_diz_plus_unwatch", "cloud_diz_show_download", "cloud_diz_try_reply", "cloud_diz_unwatch",
        "content_cancel", "content_recheck", "content_status", "data_move_cancel", "deep_link_pending",
        "discord_set_enabled", "discord_update", "fast_packs_configure", "game_adopted", "game_close", "game_kill",
        "game_running", "host_answer", "host_cancel_open", "host_dismiss_failure", "host_join", "host_state",
        "ias_sync_configure", "instance_disk_usage_cancel", "launch_cancel", "launcher_leave_for_game",
        "library_cancel", "overlay_configure", "overlay_state", "prepare_configure", "prepare_status",
        "share_fullscreen", "share_hold", "share_popout", "share_popout_audio", "share_popout_on_top",
        "share_preview", "share_start", "share_stop", "share_stream_volume", "share_switch", "share_unwatch",
        "share_update", "share_view_prefs", "share_watch", "share_watch_attach", "share_watch_layer",
        "share_watch_report", "share_watch_still", "share_watch_visible", "social_chat_clear",
        "social_chat_discard", "social_chat_page", "social_chat_read", "social_chat_reply", "social_chat_retry",
        "social_chat_send", "social_chat_sticker", "social_chat_typing", "social_crew_greet",
        "social_dismiss_invite", "social_identity_cancel", "social_sign_in_cancel", "social_state",
        "social_together", "social_together_clear", "telemetry_configure", "telemetry_page_error",
        "telemetry_page_ready", "telemetry_state", "troubleshoot_open_clock", "update_restart_info",
        "voice_backup", "voice_chat_log", "voice_check_key", "voice_decline", "voice_discord_answer",
        "voice_dismiss_missed", "voice_ignored", "voice_leave", "voice_levels", "voice_open_mic_settings",
        "voice_page_attach", "voice_page_report", "voice_restore", "voice_save_settings", "voice_self_test",
        "voice_set_deaf", "voice_set_mute", "voice_set_muted_for_me", "voice_set_volume", "voice_settings",
        "voice_setup", "voice_state", "voice_typing", "window_bring_forward", "zorvanta_skin_overview"};
    ASSERT_EQ(synchronous.size(), 129u);
    for (const auto& e : entries) EXPECT_EQ(!e.asynchronous, synchronous.count(e.name) == 1) << e.name;
}

TEST_F(Catalogue, EntriesOfNote) {
    EXPECT_EQ(entries.front().name, "app_info");
    EXPECT_EQ(entries[310].name, "java_overview");  // the Java and skin entries start at 311
    EXPECT_TRUE(entry("app_info").arguments.empty());
    EXPECT_TRUE(entry("accounts_list").arguments.empty());

    const auto& language = entry("app_set_language");
    ASSERT_EQ(language.arguments.size(), 2u);
    EXPECT_EQ(language.arguments[0].name, "lang");
    EXPECT_EQ(language.arguments[0].type.key, "zr_lang::Lang");
    EXPECT_EQ(language.arguments[1].type.kind, Kind::Nullable);
    EXPECT_EQ(language.arguments[1].type.items[0].key, "zr_lang::Lang");
    EXPECT_FALSE(language.result);

    const auto& active = entry("account_set_active");
    ASSERT_TRUE(active.result);
    EXPECT_EQ(active.result->generics[0].name, "T");
    EXPECT_EQ(active.result->generics[0].type.front().kind, Kind::Tuple);
    EXPECT_EQ(active.result->generics[1].type.front().key, cmd_error_key);
    EXPECT_FALSE(entry("account_cancel_login").result);

    // Text is an inline reference, never a bare primitive; a list is an inline reference too.
    const auto& text = active.arguments[0].type;
    EXPECT_EQ(text.kind, Kind::Reference);
    EXPECT_TRUE(text.inline_reference);
    EXPECT_EQ(text.items[0].primitive, Primitive::Str);
    const auto& listed = *entry("accounts_list").result;
    EXPECT_EQ(listed.key, list_key);
    EXPECT_TRUE(listed.inline_reference);
    EXPECT_EQ(listed.generics[0].type.front().key, "zorvanta_launcher_lib::commands::accounts::AccountView");

    const auto& login = entry("account_login_microsoft");
    ASSERT_EQ(login.arguments.size(), 2u);
    EXPECT_EQ(login.arguments[0].type.key, channel_key);
    EXPECT_EQ(login.arguments[0].type.generics[0].type.front().key, "zr_auth::model::LoginStep");
    EXPECT_EQ(login.documentation.substr(0, 17), " Browser sign-in ");
    EXPECT_EQ(page_key("on_step"), "onStep");
    EXPECT_EQ(page_key("older_than_days"), "olderThanDays");
    EXPECT_EQ(page_key("nickname"), "nickname");

    EXPECT_EQ(entry("game_close").result->primitive, Primitive::Bool);
    EXPECT_EQ(entry("game_kill").arguments[0].type.primitive, Primitive::U64);
}

TEST_F(Catalogue, OneRecordPerNamedType) {
    const auto* error = registry.find(cmd_error_key);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->name, "CmdError");
    EXPECT_EQ(error->module_path, "zorvanta_launcher_lib::error");
    const auto& fields = error->definition.fields;
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].name, "code");
    EXPECT_EQ(fields[3].name, "usage");
    EXPECT_TRUE(fields[3].skipped);

    const auto* lang = registry.find("zr_lang::Lang");
    ASSERT_NE(lang, nullptr);
    ASSERT_EQ(lang->definition.variants.size(), 2u);
    EXPECT_EQ(lang->definition.variants[0].name, "tr");

    // The troubleshooter's instance kind stands beside the error though no entry refers to it.
    const auto* kind = registry.find("zorvanta_launcher_lib::commands::troubleshoot::InstanceKind");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->documentation, " The kind of instance, for the summary (never its name).");
    ASSERT_EQ(kind->definition.variants.size(), 2u);
    EXPECT_EQ(kind->definition.variants[0].name, "official");

    // Building again into the same registry adds no record.
    auto before = registry.size();
    command_catalogue(registry);
    EXPECT_EQ(registry.size(), before);
}

TEST(TypedRegistry, EventTypesFirstThenTheCatalogueInOneRegistry) {
    auto typed = build_typed_registry();
    ASSERT_EQ(typed.events.size(), 27u);
    EXPECT_EQ(typed.events.front().type.key, "zr_diz::session::DizEvent");
    EXPECT_EQ(typed.events.front().name, "diz-event");
    EXPECT_EQ(typed.events.back().type.key, "zr_voice::rchat::VoiceChatEvent");
    EXPECT_EQ(typed.events.back().name, "voice-chat");
    EXPECT_EQ(typed.commands.size(), 483u);
    std::set<std::string_view> names;
    for (const auto& event : typed.events) {
        EXPECT_NE(typed.types.find(event.type.key), nullptr) << event.type.key;
        EXPECT_TRUE(zr_shell::valid_event_name(event.name)) << event.name;
        names.insert(event.name);
    }
    EXPECT_EQ(names.size(), 27u);

    // An event type that commands exchange too is described once, by the catalogue, even though
    // the event registered its key first.
    const auto* host = typed.types.find("zr_worlds::view::HostView");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->name, "HostView");
    TypeRegistry catalogue_only;
    command_catalogue(catalogue_only);
    const auto* described = catalogue_only.find("zr_worlds::view::HostView");
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(host->definition.kind, described->definition.kind);
    EXPECT_EQ(host->documentation, described->documentation);
    EXPECT_EQ(host->location.file, described->location.file);
    EXPECT_EQ(host->location.line, described->location.line);
    EXPECT_EQ(host->definition.fields.size(), described->definition.fields.size());
    std::size_t events_only = 0;
    for (const auto& event : typed.events) events_only += catalogue_only.find(event.type.key) == nullptr;
    EXPECT_LT(events_only, 27u);
    EXPECT_EQ(typed.types.size(), catalogue_only.size() + events_only);
}

}  // namespace
