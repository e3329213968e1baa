#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "zr_shell/plugins/autostart.hpp"
#include "zr_shell/plugins/deep_link.hpp"
#include "zr_shell/plugins/desktop.hpp"
#include "zr_shell/plugins/notify.hpp"

namespace fs = std::filesystem;

namespace {

std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path temp_folder(const char* name) {
    auto folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

}  // namespace

TEST(Autostart, WritesTheEntryWithTheMinimizedArgument) {
    const auto config = temp_folder("zr-autostart");
    zr_shell::plugins::Autostart autostart("Zorvanta Launcher", {"--minimized"}, "/opt/zorvanta launcher/zorvanta-launcher",
                                           config);
    EXPECT_EQ(autostart.file(), config / "autostart" / "Zorvanta Launcher.desktop");
    EXPECT_FALSE(autostart.is_enabled());
    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(autostart.is_enabled());
    const auto text = read(autostart.file());
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=\"/opt/zorvanta launcher/zorvanta-launcher\" --minimized\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nName=Zorvanta Launcher\n"), std::string::npos);
    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(autostart.is_enabled());
    EXPECT_TRUE(autostart.disable());  // already off
    fs::remove_all(config);
}

TEST(DeepLinks, RecognisesRegisteredSchemesOnly) {
    zr_shell::plugins::DeepLinks links({"zorvanta"});
    const std::pair<const char*, bool> cases[] = {
        {"zorvanta://play", true},  {"ZORVANTA://play", true}, {"zorvanta:", true},
        {"https://example.org", false}, {"zorvanta", false},   {"zorvantax://play", false},
        {"zorvanta://a b", false},  {"-zorvanta://x", false},
    };
    for (const auto& [url, registered] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(links.registered(url), registered);
    }
    links.set_start_arguments({"/usr/bin/zorvanta-launcher", "--minimized", "zorvanta://diz", "zorvanta://news/a1"});
    EXPECT_EQ(links.current(), (std::vector<std::string>{"zorvanta://diz", "zorvanta://news/a1"}));
}

TEST(DeepLinks, RegistersTheSchemeHandlerKeepingOtherDefaults) {
    const auto root = temp_folder("zr-links");
    std::ofstream(root / "config" / "mimeapps.list.tmp");
    fs::create_directories(root / "config");
    std::ofstream(root / "config" / "mimeapps.list")
        << "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/zorvanta=old.desktop\n[Added Associations]\n";
    zr_shell::plugins::DeepLinks links({"zorvanta"});
    ASSERT_TRUE(links.register_desktop("gg.zorvanta.launcher", "Zorvanta Launcher", "/opt/z l/launcher", root / "data",
                                       root / "config"));
    const auto entry = read(root / "data" / "applications" / "gg.zorvanta.launcher-handler.desktop");
    EXPECT_NE(entry.find("Exec=\"/opt/z l/launcher\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=x-scheme-handler/zorvanta;\n"), std::string::npos);
    const auto list = read(root / "config" / "mimeapps.list");
    EXPECT_NE(list.find("text/html=firefox.desktop\n"), std::string::npos);
    EXPECT_NE(list.find("x-scheme-handler/zorvanta=gg.zorvanta.launcher-handler.desktop\n"), std::string::npos);
    EXPECT_EQ(list.find("old.desktop"), std::string::npos);
    EXPECT_NE(list.find("[Added Associations]"), std::string::npos);
    fs::remove_all(root);
}

TEST(Desktop, ExecArgumentsAreQuoted) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/launcher", "/usr/bin/launcher"},
        {"/opt/a b", "\"/opt/a b\""},
        {"--minimized", "--minimized"},
        {"a\"b$c", "\"a\\\"b\\$c\""},
        {"100%", "\"100%%\""},
        {"", "\"\""},
    };
    for (const auto& [argument, quoted] : cases) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(zr_shell::plugins::desktop_exec_quote(argument), quoted);
    }
}

TEST(Desktop, LocaleTagsAndMarkupEscaping) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"tr_TR.UTF-8", "tr-TR"}, {"en_GB", "en-GB"}, {"de_DE@euro", "de-DE"}, {"C", std::nullopt},
        {"POSIX", std::nullopt},  {"C.UTF-8", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [posix, tag] : cases) {
        SCOPED_TRACE(posix);
        EXPECT_EQ(zr_shell::plugins::locale_tag(posix), tag);
    }
    EXPECT_EQ(zr_shell::plugins::escape_markup("<b>Ali</b> & <a href='x'>"),
              "&lt;b&gt;Ali&lt;/b&gt; &amp; &lt;a href=&apos;x&apos;&gt;");
}

TEST(Desktop, OsFactsComeFromTheEnvironment) {
    ::setenv("LC_ALL", "tr_TR.UTF-8", 1);
    ::setenv("TZ", ":Europe/Istanbul", 1);
    const auto facts = zr_shell::plugins::os_facts();
    EXPECT_EQ(facts.locale, "tr-TR");
    EXPECT_EQ(facts.region, "TR");
    EXPECT_EQ(facts.time_zone, "Europe/Istanbul");
    EXPECT_FALSE(facts.host_name.empty());
    ::unsetenv("LC_ALL");
    ::unsetenv("TZ");
}

#include "zr_shell/plugins/updater.hpp"

TEST(Updater, ACheckWithoutAddressFailsBeforeAnyRequest) {
    auto settings = zr_shell::plugins::read_updater_settings(
        R"({"endpoints":[],"pubkey":"a2V5","requireSignedVersion":true,"windows":{"installMode":"passive"}})");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->require_signed_version);
    EXPECT_EQ(settings->windows_install_mode, "passive");
    EXPECT_FALSE(zr_shell::plugins::update_endpoints(*settings, {}));
    EXPECT_EQ(zr_shell::plugins::update_endpoints(*settings, {"https://example.org/r.json"})->size(), 1u);
    EXPECT_FALSE(zr_shell::plugins::read_updater_settings(R"({"endpoints":[]})"));
}
