// The library and Play in the real launcher's window: a fixture installation is listed in the
// library, and its Play button starts the stand-in game served by a loopback stand-in of the
// version servers, with the play bar following the launch's stages.
#include <gtest/gtest.h>

#include <algorithm>

#include "../play_e2e/stand_in_versions.hpp"
#include "commands/java/service.hpp"
#include "zr_auth/store.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"
// Xlib's macros (None, Status, ...) last, after every header that uses those words.
#include "x_screen.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zr_launcher_gui::Clock;
using zr_launcher_gui::keep_screenshot;
using zr_launcher_gui::Launcher;
using zr_launcher_gui::only_log_file;
using zr_launcher_gui::Rect;
using zr_launcher_gui::Screen;
using zr_launcher_gui::wait_for_log;
using zr_launcher_gui::wait_until;
using zr_launcher_gui::WindowManager;
using zr_testkit::read_file;

// A place on the page at its first-start size, read from its screenshots: the Play button of
// the first card of the library's own section (below the official section).
struct Point {
    int x, y;
};
constexpr Point first_own_card_play{232, 558};

void write_fixture_instance(const fs::path& data, const std::string& id, const std::string& version) {
    zr_mc::instance::Instance instance;
    instance.id = id;
    instance.name = "Kütüphane Denemesi";
    instance.mc_version = version;
    instance.java = {zr_mc::instance::JavaSetting::Custom{zr_testkit::stand_in_game().java.string()}};
    instance.memory = {256, 512};
    zr_testkit::write_file(data / "instances" / id / "instance.json", zr_mc::instance::write_instance(instance).value());
    fs::create_directories(data / "instances" / id / "minecraft");
}

void write_offline_account(const fs::path& data, const std::string& name) {
    zr_auth::store::AccountsFile file;
    auto account = zr_auth::store::new_offline_account(name);
    file.active_account_id = account.id;
    file.accounts.push_back(std::move(account));
    ASSERT_TRUE(zr_auth::store::write_accounts_file(data / "accounts.json", file));
}

// The pixels of a part of the screen, to tell its pictures apart.
std::string bar_picture(const Rect& part) {
    static bool ready = gdk_init_check(nullptr, nullptr);
    if (!ready) return {};
    GdkPixbuf* picture = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), part.x, part.y, part.width, part.height);
    if (!picture) return {};
    std::string bytes(reinterpret_cast<const char*>(gdk_pixbuf_read_pixels(picture)), gdk_pixbuf_get_byte_length(picture));
    g_object_unref(picture);
    return bytes;
}

// The variable that points the launcher at stand-in game servers can only name this machine.
TEST(StandInGameServers, OnlyALoopbackOriginIsTaken) {
    using zorvanta_launcher_lib::commands::java::loopback_game_origin;
    for (std::string_view taken : {"http://127.0.0.1:8080", "http://localhost:1", "http://[::1]:65535"})
        EXPECT_EQ(loopback_game_origin(taken), std::string(taken));
    for (std::string_view refused : {"https://piston-meta.mojang.com", "http://127.0.0.1.evil.example:80", "http://127.0.0.1:80/path",
                                     "http://127.0.0.1:", "http://10.0.0.1:80", "http://localhost:123456", "file:///etc", ""})
        EXPECT_EQ(loopback_game_origin(refused), std::nullopt) << refused;
}

class LibraryPlayGui : public zr_launcher_gui::DesktopTest {};

TEST_F(LibraryPlayGui, TheLibraryListsAFixtureInstallationAndItsPlayStartsTheStandInGame) {
    zr_testkit::StandInServer server;
    // The client download waits, so that the play bar shows the preparation for a while; the
    // game says its window is up, plays a little and ends.
    auto version = zr_play_stand_in::serve_version(
        server, "stand-gui", {"print:hello", "sleep:800", "event:INFO:Sound engine started", "sleep:2500", "exit:0"}, 2500ms);
    zr_play_stand_in::serve_manifest(server, {version});
    write_fixture_instance(data_, "gui-play", "stand-gui");
    write_offline_account(data_, "Oyuncu");

    Launcher launcher(home_.path(), {"ZORVANTA_LAUNCHER_DATA_DIR=" + data_.string(), "LANG=tr_TR.UTF-8", "LANGUAGE=", "LC_ALL=",
                                     "LC_MESSAGES=", "TZ=UTC", "ZORVANTA_LAUNCHER_STAND_IN_GAME_SERVERS=" + server.origin()});
    const auto [window, area] = open_library(launcher);
    ASSERT_NE(window, 0u);
    keep_screenshot(area, "library-tr.png");
    std::this_thread::sleep_for(500ms);

    // Play on the fixture's card: the launch is of that installation, so the card was there.
    // The play bar is watched meanwhile: each new picture of it is a stage the page showed.
    Rect bar{area.x + 168, area.y + area.height - 64, area.width - 168, 64};
    std::vector<std::string> pictures{bar_picture(bar)};
    screen_.click(area.x + first_own_card_play.x, area.y + first_own_card_play.y);
    auto deadline = Clock::now() + 60s;
    std::string log;
    while (Clock::now() < deadline && launcher.running()) {
        auto now = bar_picture(bar);
        if (!now.empty() && std::find(pictures.begin(), pictures.end(), now) == pictures.end()) {
            pictures.push_back(now);
            if (pictures.size() <= 10) keep_screenshot(area, "play-stage-" + std::to_string(pictures.size() - 1) + "-tr.png");
        }
        log = read_file(only_log_file(data_ / "logs"));
        if (log.find("a game ended") != std::string::npos) break;
        std::this_thread::sleep_for(150ms);
    }
    ASSERT_NE(log.find("the game runs"), std::string::npos) << log << launcher.error_output();
    EXPECT_NE(log.find("instance=gui-play"), std::string::npos) << log;
    // at least the preparation and the game on screen, then idle again
    EXPECT_GE(pictures.size(), 3u) << "the play bar showed too few stages";

    EXPECT_NE(log.find("a game ended"), std::string::npos) << log;
    EXPECT_NE(log.find("outcome=done"), std::string::npos) << log;
    launcher.stop();
}

}  // namespace
