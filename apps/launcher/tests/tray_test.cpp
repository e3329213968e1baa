#include "startup/tray.hpp"

#include "support.hpp"
#include "zr_api/types/zr_voice.view.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using tray::MenuItem;

std::vector<std::string> labels(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.separator() ? "—" : item.label);
    return out;
}

TEST(TrayMenu, OrdersAndLanguages) {
    tray::TrayState turkish{zr_lang::Lang::Tr, false, state::VoiceRoomView{"r", true}, true};
    EXPECT_EQ(labels(tray::menu_items(turkish)), (std::vector<std::string>{"Zorvanta Launcher'ı Aç", "Oyna", "DIZ Hesapları", "—", "Mikrofonu Aç",
                                                                          "Paylaşımı Durdur", "Ayrıl", "—", "Çıkış"}));
    tray::TrayState english{zr_lang::Lang::En, true, std::nullopt, true};
    auto items = tray::menu_items(english);
    EXPECT_EQ(labels(items), (std::vector<std::string>{"Open Zorvanta Launcher", "Playing", "DIZ Accounts", "—", "Quit"}));
    EXPECT_FALSE(items[1].enabled);
    EXPECT_EQ(items[4].id, "quit");

    tray::TrayState voice{zr_lang::Lang::En, false, state::VoiceRoomView{"r", false}, false};
    EXPECT_EQ(labels(tray::menu_items(voice)),
              (std::vector<std::string>{"Open Zorvanta Launcher", "Play", "DIZ Accounts", "—", "Mute", "Leave", "—", "Quit"}));
}

TEST(TrayMenu, Tooltip) {
    EXPECT_EQ(tray::tooltip(zr_data::LauncherIdentity::installed()), "Zorvanta Launcher");
    EXPECT_EQ(tray::tooltip(*zr_data::LauncherIdentity::resolve(true, "qa")), "Zorvanta Launcher (debug qa)");
}

TEST(TrayMenu, ItemsAct) {
    int focused = 0, quits = 0, asked = 0;
    std::vector<std::string> events;
    bool world = false;
    std::function<void(bool)> answer;
    tray::Actions actions;
    actions.focus_main_window = [&] { ++focused; };
    actions.emit = [&](std::string_view name, std::string json) { events.push_back(std::string(name) + " " + json); };
    actions.world_open = [&] { return world; };
    actions.ask = [&](const tray::QuitQuestion& question, std::function<void(bool)> reply) {
        ++asked;
        EXPECT_EQ(question.title, "Zorvanta Launcher");
        answer = std::move(reply);
    };
    actions.quit = [&] { ++quits; };

    tray::on_menu_item("play", nullptr, actions);
    tray::on_menu_item("diz", nullptr, actions);
    tray::on_menu_item("open", nullptr, actions);
    tray::on_menu_item("unknown", nullptr, actions);
    EXPECT_EQ(focused, 3);
    EXPECT_EQ(events, (std::vector<std::string>{R"(deep-link {"kind":"play"})", R"(deep-link {"kind":"diz"})"}));

    tray::on_menu_item("quit", nullptr, actions);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(asked, 0);
    world = true;
    tray::on_menu_item("quit", nullptr, actions);
    EXPECT_EQ(asked, 1);
    answer(false);
    EXPECT_EQ(quits, 1);
    tray::on_menu_item("quit", nullptr, actions);
    answer(true);
    EXPECT_EQ(quits, 2);
    EXPECT_EQ(tray::quit_question(zr_lang::Lang::Tr).text, "Dünyan açık. Çıkarsan arkadaşların düşer.");
}

}  // namespace
