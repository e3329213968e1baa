// Pages build menus, show them in a tray icon or above their window, and hear the items
// chosen, through the shell's menu and tray groups.
#include <glib.h>

#include "gui_support.hpp"
#include "zr_shell/plugins/tray.hpp"

namespace gui {
namespace {

class MenuGui : public WindowsTest {
protected:
    std::shared_ptr<zr_shell::Window> main;
    void SetUp() override {
        WindowsTest::SetUp();
        main = open_window("main");
        ASSERT_TRUE(main);
    }
    // Runs statements in the page with `i` as the shell's invoke; a refusal answers its text.
    std::string run(const std::string& script) {
        return evaluate(*main, "(async () => { const i = window.__ZR_INTERNALS__.invoke; try { " + script +
                                   " } catch (e) { return 'refused: ' + e; } })()");
    }
};

TEST_F(MenuGui, MenusHoldTheirItemsInOrderAndAnswerForThem) {
    EXPECT_EQ(run("const [m] = await i('plugin:menu|new', {kind: 'Menu'});"
                  "const [a] = await i('plugin:menu|new', {kind: 'MenuItem', options: {id: 'a', text: 'Alpha'}});"
                  "const [b] = await i('plugin:menu|new', {kind: 'Check', options: {id: 'b', text: 'Beta', checked: true}});"
                  "const [s] = await i('plugin:menu|new', {kind: 'Submenu', options: {id: 's', text: 'More'}});"
                  "const [c] = await i('plugin:menu|new', {kind: 'MenuItem', options: {id: 'c', text: 'Gamma', enabled: false}});"
                  "await i('plugin:menu|append', {rid: s, kind: 'Submenu', items: [[c, 'MenuItem']]});"
                  "await i('plugin:menu|append', {rid: m, kind: 'Menu', items: [[b, 'Check'], [s, 'Submenu']]});"
                  "await i('plugin:menu|prepend', {rid: m, kind: 'Menu', items: [[a, 'MenuItem']]});"
                  "const ids = (await i('plugin:menu|items', {rid: m, kind: 'Menu'})).map(([r]) => r === a ? 'a' : r === b ? 'b' : 's');"
                  "const deep = await i('plugin:menu|get', {rid: m, kind: 'Menu', id: 'c'});"
                  "const removed = await i('plugin:menu|remove_at', {rid: m, kind: 'Menu', position: 0});"
                  "await i('plugin:menu|set_text', {rid: c, kind: 'MenuItem', text: 'Gamma 2'});"
                  "return [ids.join(''), deep[0] === c, removed[0] === a,"
                  "  (await i('plugin:menu|items', {rid: m, kind: 'Menu'})).length,"
                  "  await i('plugin:menu|text', {rid: c, kind: 'MenuItem'}),"
                  "  await i('plugin:menu|is_enabled', {rid: c, kind: 'MenuItem'}),"
                  "  await i('plugin:menu|is_checked', {rid: b, kind: 'Check'})].join(' ');"),
              "\"abs true true 2 Gamma 2 false true\"");
    // Refusals: the wrong kind, a submenu inside itself, a bad accelerator, an unknown item.
    EXPECT_EQ(run("const [s] = await i('plugin:menu|new', {kind: 'Submenu', options: {text: 'S'}});"
                  "const out = [];"
                  "for (const call of ["
                  "  () => i('plugin:menu|text', {rid: s, kind: 'MenuItem'}),"
                  "  () => i('plugin:menu|append', {rid: s, kind: 'Submenu', items: [[s, 'Submenu']]}),"
                  "  () => i('plugin:menu|new', {kind: 'MenuItem', options: {text: 'x', accelerator: 'Ctrl+Shift'}}),"
                  "  () => i('plugin:menu|new', {kind: 'Predefined', options: {item: 'Quit'}}),"
                  "  () => i('plugin:menu|is_checked', {rid: 999999, kind: 'Check'})])"
                  "  out.push(await call().then(() => 'done', (e) => e));"
                  "return out.join(' | ');"),
              "\"the item is not of the kind named | a submenu cannot hold itself | invalid accelerator | "
              "unsupported standard item | resource id invalid\"");
}

TEST_F(MenuGui, ATrayIconShowsThePageMenuAndTheChosenItemReachesThePage) {
    EXPECT_EQ(run("window.__chosen = [];"
                  "const handler = new window.__ZR_INTERNALS__.Channel((id) => window.__chosen.push(id));"
                  "const [m] = await i('plugin:menu|new', {kind: 'Menu'});"
                  "const [open] = await i('plugin:menu|new', {kind: 'MenuItem', options: {id: 'open', text: 'Open', accelerator: 'CmdOrCtrl+O'}, handler});"
                  "const [mute] = await i('plugin:menu|new', {kind: 'Check', options: {id: 'mute', text: 'Mute'}, handler});"
                  "const [line] = await i('plugin:menu|new', {kind: 'Predefined', options: {item: 'Separator'}});"
                  "window.__mute = mute;"
                  "await i('plugin:menu|append', {rid: m, kind: 'Menu', items: [[open, 'MenuItem'], [line, 'Predefined'], [mute, 'Check']]});"
                  "const icon = await i('plugin:image|new', {rgba: [255,0,0,255, 0,255,0,255, 0,0,255,255, 9,9,9,255], width: 2, height: 2});"
                  "const [rid, id] = await i('plugin:tray|new', {options: {id: 'page-tray', icon, menu: [m, 'Menu'], tooltip: 'Zorvanta'}});"
                  "window.__tray = rid;"
                  "return id + ' ' + ((await i('plugin:tray|get_by_id', {id: 'page-tray'})) === rid);"),
              "\"page-tray true\"");
    auto tray = zr_shell::plugins::Tray::find("page-tray");
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->menu_labels(), (std::vector<std::string>{"Open", "\u2014", "Mute"}));
    EXPECT_EQ(tray->tooltip(), "Zorvanta");
    EXPECT_TRUE(std::filesystem::exists(tray->icon_file()));

    // Choosing items: the page hears their ids, and the check item turns over.
    ASSERT_TRUE(tray->activate("Open"));
    ASSERT_TRUE(tray->activate("Mute"));
    EXPECT_EQ(run("await new Promise((done) => setTimeout(done, 200));"
                  "return window.__chosen.join(',') + ' ' + await i('plugin:menu|is_checked', {rid: window.__mute, kind: 'Check'});"),
              "\"open,mute true\"");

    EXPECT_EQ(run("const rid = window.__tray;"
                  "await i('plugin:tray|set_tooltip', {rid, tooltip: 'Sesli sohbette'});"
                  "await i('plugin:tray|set_title', {rid, title: '3'});"
                  "await i('plugin:tray|set_visible', {rid, visible: false});"
                  "await i('plugin:tray|set_show_menu_on_left_click', {rid, onLeft: false});"
                  "await i('plugin:tray|set_icon_as_template', {rid, asTemplate: true});"
                  "const out = [];"
                  "for (const call of ["
                  "  () => i('plugin:tray|new', {options: {id: 'page-tray'}}),"
                  "  () => i('plugin:tray|set_temp_dir_path', {rid, path: '/etc'}),"
                  "  () => i('plugin:tray|set_menu', {rid, menu: [window.__mute, 'Check']})])"
                  "  out.push(await call().then(() => 'done', (e) => e));"
                  "return out.join(' | ');"),
              "\"a tray icon with this id exists | path not allowed | only a menu or submenu can be a tray icon's menu\"");
    // Releasing a menu takes it out of the tray icon that shows it.
    EXPECT_EQ(run("const [m] = await i('plugin:menu|new', {kind: 'Menu'});"
                  "const [x] = await i('plugin:menu|new', {kind: 'MenuItem', options: {text: 'Gone soon'}});"
                  "await i('plugin:menu|append', {rid: m, kind: 'Menu', items: [[x, 'MenuItem']]});"
                  "await i('plugin:tray|set_menu', {rid: window.__tray, menu: [m, 'Menu']});"
                  "window.__gone = m; return 'set';"),
              "\"set\"");
    EXPECT_EQ(tray->menu_labels(), std::vector<std::string>{"Gone soon"});
    EXPECT_EQ(run("await i('plugin:resources|close', {rid: window.__gone}); return 'closed';"), "\"closed\"");
    EXPECT_TRUE(tray->menu_labels().empty());
    EXPECT_EQ(tray->tooltip(), "Sesli sohbette");
    EXPECT_EQ(tray->title(), "3");
    EXPECT_FALSE(tray->visible());
    const auto picture = tray->icon_file();
    tray.reset();
    EXPECT_EQ(run("await i('plugin:tray|remove_by_id', {id: 'page-tray'});"
                  "return await i('plugin:tray|get_by_id', {id: 'page-tray'});"),
              "null");
    EXPECT_FALSE(zr_shell::plugins::Tray::find("page-tray"));
    EXPECT_FALSE(std::filesystem::exists(picture));
}

TEST_F(MenuGui, AWindowMenuStandsAboveThePageAndTheDefaultMenuHoldsTheUsualItems) {
    main->show();
    pump_for(std::chrono::milliseconds(200));
    const auto view_top = [&] {
        return evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:webview|webview_position').then(p => p.y)");
    };
    EXPECT_EQ(view_top(), "0");
    EXPECT_EQ(run("const [m] = await i('plugin:menu|create_default');"
                  "const top = await i('plugin:menu|items', {rid: m, kind: 'Menu'});"
                  "const edit = await i('plugin:menu|items', {rid: top[0][0], kind: 'Submenu'});"
                  "const before = await i('plugin:menu|set_as_window_menu', {rid: m, kind: 'Menu'});"
                  "const again = await i('plugin:menu|set_as_window_menu', {rid: m, kind: 'Menu'});"
                  "return [top.length, edit.length, before, again[0] === m].join(' ');"),
              "\"2 7  true\"");
    pump_for(std::chrono::milliseconds(200));
    EXPECT_NE(view_top(), "0");
}

}  // namespace
}  // namespace gui
