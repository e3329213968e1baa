// The voice and share windows, opened from the blocking pool as the voice features do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "context/context.hpp"
#include "startup/voice_windows.hpp"
#include "zr_lang/lang.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/window.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zorvanta_launcher_lib;

TEST(VoiceWindowsGui, OpenKeepsReopenReplacesAndTheShareTitleFollowsTheLanguage) {
    auto home = fs::temp_directory_path() / ("zr-voice-" + std::to_string(std::random_device{}()));
    fs::create_directories(home);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
    std::string error;
    auto app = zr_shell::App::create(context::build_context(zr_shell::StoredAssets()).shell_setup(), &error);
    ASSERT_TRUE(app) << error;

    std::shared_ptr<zr_shell::Window> first, again, replaced;
    bool replacing_seen = false;
    std::string english_title, turkish_title;
    std::thread opener;
    int code = app->run([&](zr_shell::App& running) -> std::optional<std::string> {
        opener = std::thread([&running, &first, &again, &replaced, &replacing_seen, &english_title, &turkish_title] {
            voice::open_voice_window(running, voice::VoiceWindowMode::Open);
            running.run_on_main_and_wait([&] { first = running.window("voice"); });
            voice::open_voice_window(running, voice::VoiceWindowMode::Open);
            running.run_on_main_and_wait([&] { again = running.window("voice"); });
            voice::open_voice_window(running, voice::VoiceWindowMode::Reopen);
            replacing_seen = voice::voice_window_replacing().exchange(false);
            running.run_on_main_and_wait([&] { replaced = running.window("voice"); });

            zr_lang::set_current(zr_lang::Lang::En);
            voice::share::open_share_window(running);
            if (auto share = voice::window::share_window(running)) {
                running.run_on_main_and_wait([&] {
                    english_title = share->title();
                    share->destroy();
                });
            }
            for (int i = 0; i < 40 && voice::window::share_window(running); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            zr_lang::set_current(zr_lang::Lang::Tr);
            voice::share::open_share_window(running);
            if (auto share = voice::window::share_window(running))
                running.run_on_main_and_wait([&] { turkish_title = share->title(); });
            running.exit(0);
        });
        return std::nullopt;
    });
    opener.join();
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(again, first);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, first);
    EXPECT_FALSE(first->alive());
    EXPECT_TRUE(replacing_seen);
    EXPECT_EQ(english_title, "Stream");
    EXPECT_EQ(turkish_title, "Yayın");
    std::error_code ignored;
    fs::remove_all(home, ignored);
}

}  // namespace
