#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>

#include "context/capabilities.hpp"
#include "context/context.hpp"
#include "context/icon.hpp"
#include "context/settings.hpp"
#include "zr_content/client/client.hpp"
#include "zr_json/json.hpp"

using namespace zorvanta_launcher_lib::context;
using nlohmann::json;

TEST(Identity, PackageFactsCarryTheVersionAndAnEmptyAuthorsText) {
    const auto facts = package_facts();
    EXPECT_EQ(facts.name, "Zorvanta Launcher");
    EXPECT_EQ(facts.version.to_string(), "2.2.9");
    EXPECT_EQ(facts.version.major, 2u);
    EXPECT_EQ(facts.version.minor, 2u);
    EXPECT_EQ(facts.version.patch, 9u);
    EXPECT_TRUE(facts.version.pre_release.empty());
    EXPECT_TRUE(facts.version.build.empty());
    EXPECT_EQ(facts.authors, "");
    EXPECT_EQ(facts.description, "Zorvanta Launcher");
    EXPECT_EQ(facts.package_name, "zorvanta-launcher");

    EXPECT_EQ(kIdentifier.size(), 20u);
    EXPECT_EQ(std::count(kIdentifier.begin(), kIdentifier.end(), '.'), 2);
    EXPECT_TRUE(kIdentifier.ends_with(".launcher"));
    EXPECT_EQ(build_settings().frontend_dist, "../dist");
    EXPECT_EQ(build_settings().dev_url, "http://localhost:1420/");
    EXPECT_EQ(package_settings().icons.front(), "icons/32x32.png");
    EXPECT_EQ(package_settings().icons.size(), 5u);
    EXPECT_EQ(package_settings().minimum_ios_version, "15.0");
}

TEST(Identity, SemanticVersionsParseStrictly) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {{"2.2.9", true},       {"1.0.0-rc.1+build.5", true}, {"0.0.0", true},
                          {"1.2", false},        {"1.2.3.4", false},           {"01.2.3", false},
                          {"1.2.3-", false},     {"1.2.3-01", false},          {"1.2.3+", false},
                          {"1.2.3-a_b", false},  {"a.b.c", false},             {"99999999999999999999.0.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = SemVer::parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.valid);
        if (parsed) {
            EXPECT_EQ(parsed->to_string(), c.text);
        }
    }
}

TEST(Settings, MainWindowDiffersFromTheShellDefaultsWhereConfigured) {
    const auto spec = main_window_spec();
    EXPECT_EQ(spec.label, "main");
    EXPECT_EQ(spec.url, "index.html");
    EXPECT_EQ(spec.title, "Zorvanta Launcher");
    EXPECT_EQ(spec.width, 1200);
    EXPECT_EQ(spec.height, 712);
    EXPECT_EQ(spec.min_width, 1024);
    EXPECT_EQ(spec.min_height, 640);
    EXPECT_FALSE(spec.max_width || spec.max_height || spec.x || spec.y);
    EXPECT_TRUE(spec.center);
    EXPECT_TRUE(spec.create);
    EXPECT_FALSE(spec.visible);
    EXPECT_FALSE(spec.focus);
    EXPECT_TRUE(spec.focusable);
    EXPECT_FALSE(spec.decorations);
    EXPECT_TRUE(spec.resizable && spec.maximizable && spec.minimizable && spec.closable);
    EXPECT_TRUE(spec.drag_drop);
    EXPECT_FALSE(spec.zoom_hotkeys);
    EXPECT_FALSE(spec.devtools.has_value());
    EXPECT_EQ(spec.background_color, (zr_shell::Color{11, 9, 7, 255}));

    // Everything else keeps the shell's default.
    zr_shell::WindowSpec defaults;
    auto normalised = spec;
    normalised.title = defaults.title;
    normalised.width = defaults.width;
    normalised.height = defaults.height;
    normalised.min_width = defaults.min_width;
    normalised.min_height = defaults.min_height;
    normalised.center = defaults.center;
    normalised.visible = defaults.visible;
    normalised.focus = defaults.focus;
    normalised.decorations = defaults.decorations;
    normalised.background_color = defaults.background_color;
    EXPECT_EQ(normalised, defaults);

    const auto shell = shell_settings();
    ASSERT_EQ(shell.windows.size(), 1u);
    EXPECT_TRUE(shell.asset_scope.empty());
    EXPECT_FALSE(shell.global_script_object);
    EXPECT_FALSE(shell.freeze_prototype);
    EXPECT_FALSE(shell.tray_icon);
    EXPECT_EQ(shell.pattern, zr_shell::MessagingPattern::Direct);
    EXPECT_EQ(shell.fixed_csp_directives, std::vector<std::string>{"style-src"});
}

TEST(Settings, PolicyHasItsEightDirectivesAndHashesNeverReachStyles) {
    const auto policy = content_security_policy();
    EXPECT_EQ(policy.directives().size(), 8u);
    const std::pair<const char*, const char*> expected[] = {
        {"connect-src", "'self' ipc: http://ipc.localhost"},
        {"default-src", "'self'"},
        {"font-src", "'self' data:"},
        {"img-src",
         "'self' asset: http://asset.localhost data: blob: https://content.zorvanta.gg "
         "https://raw.githubusercontent.com https://cdn.modrinth.com https://media.discordapp.net "
         "https://textures.minecraft.net"},
        {"media-src", "'self' asset: http://asset.localhost blob: https://content.zorvanta.gg"},
        {"script-src", "'self'"},
        {"style-src", "'self' 'unsafe-inline'"},
        {"worker-src", "'self' blob:"},
    };
    for (const auto& [directive, sources] : expected) {
        SCOPED_TRACE(directive);
        ASSERT_NE(policy.find(directive), nullptr);
        EXPECT_EQ(*policy.find(directive), sources);
    }
    const zr_shell::SourceHash hashes[] = {
        {zr_shell::SourceHashKind::Script, "'sha256-AAAA'"},
        {zr_shell::SourceHashKind::Style, "'sha256-BBBB'"},
    };
    auto served = policy;
    served.add_hashes(hashes, fixed_policy_directives());
    EXPECT_EQ(*served.find("script-src"), "'self' 'sha256-AAAA'");
    EXPECT_EQ(*served.find("style-src"), "'self' 'unsafe-inline'");
    EXPECT_EQ(zr_shell::ContentSecurityPolicy::parse(served.header()), served);
}

TEST(Settings, PluginSettingsConfigureTheLinkSchemeAndSignedUpdates) {
    const auto settings = plugin_settings();
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(settings.at("deep-link"), R"({"desktop":{"schemes":["zorvanta"]}})");
    const auto updater = json::parse(settings.at("updater"));
    EXPECT_EQ(updater["endpoints"], json::array());
    EXPECT_EQ(updater["requireSignedVersion"], true);
    EXPECT_EQ(updater["windows"], (json{{"installMode", "passive"}}));
    EXPECT_FALSE(updater.contains("dangerousAcceptInvalidCerts"));
    EXPECT_FALSE(updater.contains("allowDowngrades"));
    const std::string key = updater["pubkey"];
    ASSERT_EQ(key.size(), 152u);
    unsigned char decoded[128] = {};
    const int length = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(key.data()), 152);
    ASSERT_GT(length, 0);
    const std::string file(reinterpret_cast<char*>(decoded), 113);
    EXPECT_TRUE(file.starts_with("untrusted comment: minisign public key "));
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 2);
    EXPECT_TRUE(file.substr(file.find('\n') + 1).starts_with("RW"));
}

TEST(Settings, ContentServiceHasTwoMirrorsAndTwoUsableSigningKeys) {
    const auto service = content_service();
    ASSERT_EQ(service.mirrors.size(), 2u);
    EXPECT_TRUE(service.mirrors[0].starts_with("https://content.zorvanta.gg/"));
    for (const auto& mirror : service.mirrors) {
        SCOPED_TRACE(mirror);
        auto read = zr_content::client::read_mirror(mirror);
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, mirror);
    }
    const auto keys = zr_content::signing::trusted_keys(service.signing_keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(zr_content::signing::key_id(keys[0]), zr_content::signing::key_id(keys[1]));
}

namespace {

struct Call {
    const char* name;
    const char* window;
    bool local;
    bool allowed;
};

}  // namespace

TEST(Capabilities, TableHoldsItsRowsAndScope) {
    const auto table = page_capability_table();
    EXPECT_EQ(table.allowed_operations.size(), 128u);
    EXPECT_TRUE(table.denied_operations.empty());
    EXPECT_TRUE(table.global_scopes.empty());
    EXPECT_FALSE(table.app_commands_governed);
    ASSERT_EQ(table.command_scopes.size(), 1u);
    EXPECT_EQ(table.command_scopes.at(1).allow_values, std::vector<std::string>{R"({"url":"https://*"})"});
    std::size_t scoped = 0, share = 0;
    for (const auto& [name, grants] : table.allowed_operations)
        for (const auto& grant : grants) {
            EXPECT_TRUE(grant.local);
            EXPECT_EQ(grant.window_patterns.size(), 1u);
            EXPECT_TRUE(grant.webview_patterns.empty());
            scoped += grant.scope_ref.has_value();
            share += grant.window_patterns.front().text() == "share";
        }
    EXPECT_EQ(scoped, 1u);
    EXPECT_EQ(share, 8u);
    EXPECT_EQ(table.allowed_operations.at("plugin:window|is_visible").size(), 3u);
    EXPECT_EQ(table.allowed_operations.at("plugin:window|close").size(), 2u);
    EXPECT_EQ(permission_catalogue().size(), 20u);
    // The app group's report of the shell's version sorts between its two neighbours.
    EXPECT_TRUE(std::string("supports_multiple_windows") < "toolkit_version" && std::string("toolkit_version") < "version");
}

TEST(Capabilities, CallsAreDecidedByWindowOriginAndExactName) {
    const auto authority = call_authority();
    const Call cases[] = {
        {"plugin:event|listen", "share", true, true},
        {"plugin:event|emit", "share", true, false},
        {"plugin:event|listen", "voice", true, false},
        {"plugin:notification|is_permission_granted", "share", true, false},
        {"plugin:dialog|message", "share", true, false},
        {"plugin:dialog|message", "main", true, true},
        {"plugin:event|listen", "Main", true, false},
        {"plugin:event|listen", "main2", true, false},
        {"plugin:clipboard-manager|write_text", "main", true, true},
        {"plugin:clipboard-manager|read_text", "main", true, false},
        {"plugin:deep-link|get_current", "main", true, false},
        {"plugin:os|platform", "main", true, false},
        {"plugin:process|restart", "main", true, false},
        {"plugin:updater|check", "main", true, false},
        {"plugin:window-state|save_window_state", "main", true, false},
        {"plugin:app|exit", "main", true, false},
        {"plugin:Event|listen", "main", true, false},
        {"plugin:event|listen ", "main", true, false},
        {"plugin:event|listen", "main", false, false},
        {"plugin:__channel__|fetch", "voice", true, true},
        {"plugin:__channel__|fetch", "main", false, true},
        {"app_info", "main", false, false},
        {"voice_page_attach", "voice", true, true},
        {"plugin:window|set_title", "main", true, false},
        {"plugin:window|maximize", "main", true, false},
        {"plugin:window|toggle_maximize", "main", true, true},
        {"plugin:window|minimize", "share", true, true},
        {"plugin:window|is_visible", "share", true, true},
        {"plugin:window|hide", "share", true, false},
        {"plugin:window|show", "share", true, false},
        {"plugin:path|join", "share", true, false},
        {"plugin:tray|new", "share", true, false},
        {"plugin:opener|open_url", "share", true, false},
        {"plugin:resources|close", "share", true, false},
        {"plugin:webview|get_all_webviews", "share", true, false},
        {"plugin:window|close", "voice", true, false},
        {"plugin:opener|open_path", "main", true, false},
        {"plugin:webview|create_webview_window", "main", true, false},
        {"plugin:autostart|enable", "main", true, true},
        {"plugin:app|toolkit_version", "main", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " from " + c.window + (c.local ? "" : " (remote)"));
        const auto origin = c.local ? zr_shell::PageOrigin::local_page()
                                    : zr_shell::PageOrigin::remote("https://example.org/page");
        EXPECT_EQ(authority->decide(c.name, c.window, c.window, origin).allowed, c.allowed);
    }
    EXPECT_EQ(zr_shell::not_allowed_message("plugin:event|emit"), "Command plugin:event|emit not allowed by ACL");
}

TEST(Capabilities, OpenerTakesOnlyHttpsAddressesAndNoOtherApplication) {
    const auto authority = call_authority();
    const auto decision =
        authority->decide("plugin:opener|open_url", "main", "main", zr_shell::PageOrigin::local_page());
    ASSERT_TRUE(decision.allowed);
    ASSERT_EQ(decision.scopes.entries.size(), 1u);
    const std::pair<const char*, bool> cases[] = {
        {R"({"url":"https://example.org/a/b?c"})", true}, {R"({"url":"https://"})", true},
        {R"({"url":"http://example.org"})", false},       {R"({"url":"mailto:a@example.org"})", false},
        {R"({"url":"tel:123"})", false},                  {R"({"url":"HTTPS://example.org"})", false},
        {R"({"url":" https://example.org"})", false},     {R"({})", false},
    };
    for (const auto& [args, admitted] : cases) {
        SCOPED_TRACE(args);
        EXPECT_EQ(zr_shell::scope_admits(decision.scopes, args), admitted);
    }
}

TEST(Context, BuiltOnItsOwnThreadWithTheWindowIcon) {
    auto context = build_context_on_thread(zr_shell::StoredAssets{});
    ASSERT_TRUE(context) << to_string(context.error());
    EXPECT_EQ(context->configuration.shell.windows.size(), 1u);
    EXPECT_EQ(context->configuration.identifier, "gg.zorvanta.launcher");
    EXPECT_EQ(context->configuration.product_name, "Zorvanta Launcher");
    EXPECT_FALSE(context->configuration.version.has_value());
    EXPECT_FALSE(context->app_icon.has_value());
    EXPECT_FALSE(context->tray_icon.has_value());
    EXPECT_FALSE(context->global_plugin_scripts.has_value());
    ASSERT_TRUE(context->default_window_icon.has_value());
    const auto& icon = *context->default_window_icon;
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    ASSERT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(icon.rgba.data(), kWindowIconPixels.data());  // not copied
    for (std::size_t corner : {0u, 31u, 31u * 32u, 32u * 32u - 1u})
        EXPECT_EQ(icon.rgba[corner * 4 + 3], 0) << corner;
    const std::size_t centre = (16 * 32 + 4) * 4;
    EXPECT_EQ(icon.rgba[centre + 3], 255);

    const auto setup = context->shell_setup();
    EXPECT_EQ(setup.identity.version, "2.2.9");
    EXPECT_EQ(setup.identity.name, "Zorvanta Launcher");
    EXPECT_EQ(setup.identity.identifier, "gg.zorvanta.launcher");
    EXPECT_EQ(setup.settings.windows.size(), 1u);
#ifndef ZR_DEBUG_BUILD
    EXPECT_FALSE(setup.devtools);  // no web inspector in a release build
#endif

    auto again = build_context_on_thread(zr_shell::StoredAssets{});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->configuration.plugins, context->configuration.plugins);
    EXPECT_EQ(again->configuration.shell.csp, context->configuration.shell.csp);
    EXPECT_EQ(again->configuration.shell.windows, context->configuration.shell.windows);
    EXPECT_EQ(again->package, context->package);
}
