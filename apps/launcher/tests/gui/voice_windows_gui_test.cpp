// The voice and share windows, opened from the blocking pool as the voice features do, over
// the launcher's real stored page.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "context/context.hpp"
#include "startup/run.hpp"
#include "startup/voice_windows.hpp"
#include "state/app_state.hpp"
#include "zr_lang/lang.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/window.hpp"
#include "zr_api/types/zr_voice.view.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zorvanta_launcher_lib;

// The voice service as far as the share window asks it.
class OnTopChoice final : public state::VoiceSlot {
public:
    std::atomic<bool> on_top{false};
    std::optional<state::VoiceRoomView> room() override { return std::nullopt; }
    bool sharing() override { return false; }
    void set_muted(bool) override {}
    void leave() override {}
    void stop_share() override {}
    bool share_on_top() override { return on_top; }
};

// A page reports a value with the `__report` call; its text is kept per window.
struct Reports {
    std::mutex mutex;
    std::map<std::string, std::string> by_window;
    std::optional<std::string> of(const std::string& label) {
        std::lock_guard lock(mutex);
        auto found = by_window.find(label);
        return found == by_window.end() ? std::nullopt : std::optional(found->second);
    }
};

// The script-src directive of the policy the window's page was served with, as the page sees
// it in the report of a refused evaluation.
void ask_script_policy(zr_shell::App& app, const std::shared_ptr<zr_shell::Window>& window) {
    app.run_on_main_and_wait([&] {
        window->eval(
            "new Promise((resolve) => {"
            "  document.addEventListener('securitypolicyviolation', (e) => resolve(e.originalPolicy), {once: true});"
            "  try { new Function('return 1')(); } catch (e) {}"
            "}).then((policy) => window.__ZR_INTERNALS__.invoke('__report', {value: /script-src[^;]*/.exec(policy)[0]}))");
    });
}

// A shell over the launcher's real stored page in a home of its own; pages report through
// `__report`.
class VoiceWindowsGui : public ::testing::Test {
protected:
    void SetUp() override {
        home = fs::temp_directory_path() / ("zr-voice-" + std::to_string(std::random_device{}()));
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
        std::string error;
        const auto* table = page::stored_asset_table();
        ASSERT_TRUE(table) << "the launcher is built without its page";
        app = zr_shell::App::create(context::build_context(zr_shell::StoredAssets(table)).shell_setup(), &error);
        ASSERT_TRUE(app) << error;
        app->set_invoke_handler([reports = reports](std::shared_ptr<zr_shell::Invoke> call) {
            if (call->command() == "__report") {
                std::lock_guard lock(reports->mutex);
                reports->by_window[std::string(call->window_label())] = std::string(call->args_json());
            }
            call->resolve("null");
        });
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    fs::path home;
    std::shared_ptr<zr_shell::App> app;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(VoiceWindowsGui, OpenKeepsReopenReplacesAndTheShareWindowFollowsLanguageAndChoice) {
    auto built = state::AppState::create(home / "data", {"0.0.0-test", {}, {}});
    ASSERT_TRUE(built) << built.error();
    auto choice = std::make_shared<OnTopChoice>();
    (*built)->voice = choice;
    app->manage(*built);

    std::shared_ptr<zr_shell::Window> first, again, replaced;
    bool replacing_seen = false, voice_decorated = true, voice_visible = true;
    std::string english_title, turkish_title;
    bool english_on_top = true, turkish_on_top = false;
    std::optional<std::string> voice_policy, share_policy;
    std::thread opener;
    int code = app->run([&](zr_shell::App& running) -> std::optional<std::string> {
        opener = std::thread([&] {
            auto wait_for = [](auto done) {
                for (int i = 0; i < 400 && !done(); ++i) std::this_thread::sleep_for(25ms);
            };
            voice::open_voice_window(running, voice::VoiceWindowMode::Open);
            running.run_on_main_and_wait([&] { first = running.window("voice"); });
            voice::open_voice_window(running, voice::VoiceWindowMode::Open);
            running.run_on_main_and_wait([&] { again = running.window("voice"); });
            voice::open_voice_window(running, voice::VoiceWindowMode::Reopen);
            replacing_seen = voice::voice_window_replacing().exchange(false);
            running.run_on_main_and_wait([&] {
                replaced = running.window("voice");
                if (!replaced) return;
                voice_decorated = replaced->is_decorated();
                voice_visible = replaced->is_visible();
            });
            if (replaced) {
                // The page's module loads after the document: ask once the bridge answers.
                wait_for([&] {
                    ask_script_policy(running, replaced);
                    std::this_thread::sleep_for(100ms);
                    return reports->of("voice").has_value();
                });
                voice_policy = reports->of("voice");
            }

            zr_lang::set_current(zr_lang::Lang::En);
            voice::share::open_share_window(running);
            if (auto share = voice::window::share_window(running)) {
                running.run_on_main_and_wait([&] {
                    english_title = share->title();
                    english_on_top = share->is_always_on_top();
                });
                wait_for([&] {
                    ask_script_policy(running, share);
                    std::this_thread::sleep_for(100ms);
                    return reports->of("share").has_value();
                });
                share_policy = reports->of("share");
                running.run_on_main_and_wait([&] { share->destroy(); });
            }
            wait_for([&] { return !voice::window::share_window(running); });
            zr_lang::set_current(zr_lang::Lang::Tr);
            choice->on_top = true;
            voice::share::open_share_window(running);
            if (auto share = voice::window::share_window(running))
                running.run_on_main_and_wait([&] {
                    turkish_title = share->title();
                    turkish_on_top = share->is_always_on_top();
                });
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
    EXPECT_FALSE(voice_decorated);
    EXPECT_FALSE(voice_visible);
    // Only the voice window's page may compile WebAssembly; script texts stay refused.
    ASSERT_TRUE(voice_policy && share_policy);
    EXPECT_TRUE(voice_policy->ends_with(R"( 'wasm-unsafe-eval'"})")) << *voice_policy;
    EXPECT_TRUE(share_policy->starts_with(R"({"value":"script-src 'self')")) << *share_policy;
    EXPECT_EQ(share_policy->find("wasm"), std::string::npos) << *share_policy;
    EXPECT_EQ(english_title, "Stream");
    EXPECT_FALSE(english_on_top);
    EXPECT_EQ(turkish_title, "Yayın");
    EXPECT_TRUE(turkish_on_top);
}

// What the start builds: both windows, hidden, each kept to its own page; opening the share
// window shows that same window and hiding keeps it for the next time.
TEST_F(VoiceWindowsGui, StartBuildsBothHiddenOnTheirPagesAndShareOpensAndHides) {
    struct Look {
        std::shared_ptr<zr_shell::Window> window;
        bool visible = true;
        std::string url, title;
    };
    Look voice_built, share_built, share_opened, share_hidden, share_again, voice_opened;
    // Where each window's page went after being sent elsewhere: [window][target].
    std::map<std::string, std::map<std::string, std::string>> landed;
    std::thread opener;
    int code = app->run([&](zr_shell::App& running) -> std::optional<std::string> {
        opener = std::thread([&] {
            auto look = [&](const std::string& label) {
                Look out;
                running.run_on_main_and_wait([&] {
                    out.window = running.window(label);
                    if (!out.window) return;
                    out.visible = out.window->is_visible();
                    out.url = out.window->url();
                    out.title = out.window->title();
                });
                return out;
            };
            auto wait_for = [](auto done) {
                for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(25ms);
            };
            zr_lang::set_current(zr_lang::Lang::Tr);
            voice::build_hidden_windows(running);
            voice::build_hidden_windows(running);
            voice_built = look("voice");
            share_built = look("share");
            for (const auto& label : {std::string("voice"), std::string("share")}) {
                // Scripts run once the page's bridge answers.
                wait_for([&] {
                    auto window = look(label).window;
                    running.run_on_main_and_wait(
                        [&] { window->eval("window.__ZR_INTERNALS__.invoke('__report', {value: 1})"); });
                    std::this_thread::sleep_for(100ms);
                    return reports->of(label).has_value();
                });
                // The other window's page and the main page are refused; the own page behind
                // two slashes with a query is the same page and goes through.
                for (const auto& target : {std::string("index.html"), std::string(label == "voice" ? "share.html" : "voice.html"),
                                           "/" + label + ".html?again=1"}) {
                    auto window = look(label).window;
                    running.run_on_main_and_wait(
                        [&] { window->eval("location.href = 'zr://localhost/" + target + "'"); });
                    std::this_thread::sleep_for(600ms);
                    landed[label][target] = look(label).url;
                }
            }
            zr_lang::set_current(zr_lang::Lang::En);
            voice::share::open_share_window(running);
            share_opened = look("share");
            voice::share::hide_share_window(running);
            share_hidden = look("share");
            voice::share::open_share_window(running);
            share_again = look("share");
            voice::open_voice_window(running, voice::VoiceWindowMode::Open);
            voice_opened = look("voice");
            running.exit(0);
        });
        return std::nullopt;
    });
    opener.join();
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(voice_built.window && share_built.window);
    EXPECT_FALSE(voice_built.visible);
    EXPECT_FALSE(share_built.visible);
    EXPECT_EQ(share_built.title, "Yayın");
    for (const auto& label : {std::string("voice"), std::string("share")}) {
        const auto other = label == "voice" ? "share.html" : "voice.html";
        EXPECT_TRUE(landed[label]["index.html"].ends_with("/" + label + ".html")) << label << " " << landed[label]["index.html"];
        EXPECT_TRUE(landed[label][other].ends_with("/" + label + ".html")) << label << " " << landed[label][other];
        EXPECT_TRUE(landed[label]["/" + label + ".html?again=1"].ends_with("?again=1")) << label;
    }
    EXPECT_EQ(share_opened.window, share_built.window);
    EXPECT_TRUE(share_opened.visible);
    EXPECT_EQ(share_opened.title, "Stream");
    EXPECT_EQ(share_hidden.window, share_built.window);
    EXPECT_FALSE(share_hidden.visible);
    EXPECT_EQ(share_again.window, share_built.window);
    EXPECT_TRUE(share_again.visible);
    // The voice window carries the call's audio only: opening keeps it, never shown.
    EXPECT_EQ(voice_opened.window, voice_built.window);
    EXPECT_FALSE(voice_opened.visible);
}

}  // namespace
