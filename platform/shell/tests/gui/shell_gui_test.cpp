#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gio/gio.h>
#include <gtk/gtk.h>

#include "gui_support.hpp"
#include "zr_shell/plugins/desktop.hpp"
#include "zr_shell/rendering.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace gui {

// Every folder the shell and WebKit write to lies in a temporary home of this test run.
const bool kIsolated = [] {
    const auto home = fs::temp_directory_path() / ("zr-shell-home-" + std::to_string(::getpid()));
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() / ("zr-shell-home-" + std::to_string(::getpid())), ignored);
    });
    return true;
}();

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

namespace {

std::shared_ptr<zr_shell::ChannelSender>& held_channel() {
    static std::shared_ptr<zr_shell::ChannelSender> channel;
    return channel;
}

zr_shell::OperationGrant grant(const char* label) {
    zr_shell::OperationGrant g;
    g.window_patterns.emplace_back(label);
    return g;
}

std::shared_ptr<zr_shell::App> make_app() {
    zr_shell::AppSetup setup;
    setup.identity = {"gg.zorvanta.shelltest", "Shell Test", "1.2.3"};
    setup.assets = zr_shell::StoredAssets(zr_shell_fixture::fixture_page_table());
    auto& csp = setup.settings.csp;
    csp.insert("default-src", "'self'");
    csp.insert("script-src", "'self'");
    csp.insert("img-src", "'self' asset: data:");
    csp.insert("style-src", "'self' 'unsafe-inline'");
    setup.settings.fixed_csp_directives = {"style-src"};
    zr_shell::PageCapabilityTable table;
    table.allowed_operations["plugin:event|listen"] = {grant("main"), grant("share")};
    table.allowed_operations["plugin:event|unlisten"] = {grant("main"), grant("share")};
    table.allowed_operations["plugin:event|emit"] = {grant("main")};
    table.allowed_operations["plugin:app|name"] = {grant("main")};
    table.allowed_operations["plugin:nothing|here"] = {grant("main")};
    table.allowed_operations["plugin:window|is_minimized"] = {grant("main"), grant("share")};
    table.allowed_operations["plugin:opener|open_url"] = {grant("main")};
    table.allowed_operations["plugin:opener|open_url"].front().scope_ref = 1;
    table.command_scopes[1].allow_values = {R"({"url":"https://*"})"};
    table.allowed_operations["plugin:window|nothing"] = {grant("main")};
    for (const char* operation : {"plugin:window|set_progress_bar", "plugin:window|inner_position", "plugin:window|outer_position",
                                  "plugin:webview|webview_position", "plugin:app|toolkit_version",
                                  "plugin:image|new", "plugin:image|from_bytes", "plugin:image|from_path", "plugin:image|size",
                                  "plugin:image|rgba", "plugin:resources|close"})
        table.allowed_operations[operation] = {grant("main")};
    for (const char* operation :
         {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend", "remove",
          "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
          "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"})
        table.allowed_operations[std::string("plugin:menu|") + operation] = {grant("main")};
    for (const char* operation : {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                                  "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                                  "set_visible"})
        table.allowed_operations[std::string("plugin:tray|") + operation] = {grant("main")};
    setup.authority = std::make_shared<zr_shell::CallAuthority>(std::vector<std::string>{}, std::move(table));
    auto created = zr_shell::App::create(std::move(setup));
    if (!created)
        return nullptr;
    created->add_init_script("test", "window.__ZR_TEST_INIT__ = 'early';");
    zr_shell::plugins::Opener([](const std::string& uri) -> std::expected<void, std::string> {
        std::lock_guard lock(recorder().mutex);
        recorder().opened.push_back(uri);
        return {};
    }).attach(*created);
    created->set_invoke_handler([](std::shared_ptr<zr_shell::Invoke> call) {
        const std::string command(call->command());
        {
            std::lock_guard lock(recorder().mutex);
            recorder().calls.emplace_back(command, std::string(call->window_label()));
        }
        if (command == "__report") {
            auto args = json::parse(call->args_json());
            std::lock_guard lock(recorder().mutex);
            recorder().reports[args["id"].get<int>()] = args["value"].get<std::string>();
            return call->resolve("null");
        }
        if (command == "echo") {
            json answer = {{"label", call->window_label()}, {"args", json::parse(call->args_json())}};
            return call->resolve(answer.dump());
        }
        if (command == "probe")
            return call->resolve(call->channel(424242) ? "false" : "true");
        if (command == "drop")
            return;  // never answered
        if (command == "hold") {
            auto args = json::parse(call->args_json());
            const std::string reference = args["onEvent"].get<std::string>();
            held_channel() = call->channel(std::stoull(reference.substr(std::string("__CHANNEL__:").size())));
            return call->resolve("null");
        }
        if (command == "fail")
            return call->reject(R"({"code":"GENEL","message":"failed","details":"x"})");
        if (command == "stream") {
            auto args = json::parse(call->args_json());
            const std::string reference = args["onEvent"].get<std::string>();
            auto channel = call->channel(std::stoull(reference.substr(std::string("__CHANNEL__:").size())));
            if (!channel)
                return call->reject("\"no channel\"");
            // Sent from another thread, as a runtime task would.
            std::thread([call, channel] {
                for (int i = 0; i < 100; ++i)
                    channel->send(std::to_string(i));
                channel->end();
                call->resolve("true");
            }).detach();
            return;
        }
        call->reject("\"unknown command\"");
    });
    return created;
}

}  // namespace

std::shared_ptr<zr_shell::App> app() {
    static std::shared_ptr<zr_shell::App> instance = make_app();
    return instance;
}

namespace {

class ShellGui : public WindowsTest {};

TEST_F(ShellGui, InlineScriptIsBlockedByThePolicyAndModulesRunAfterInitScripts) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    EXPECT_EQ(evaluate(*window, "window.__inlineRan === undefined"), "true");
    EXPECT_EQ(evaluate(*window, "window.__fixture.moduleRan"), "true");
    EXPECT_EQ(evaluate(*window, "window.__fixture.systemBeforeModule"), "\"early\"");
    EXPECT_EQ(evaluate(*window, "window.__fixture.bridge"), "true");
    const auto header = evaluate(*window, "fetch('/index.html').then(r => r.headers.get('content-security-policy'))");
    EXPECT_NE(header.find("script-src 'self' 'sha256-"), std::string::npos) << header;
    EXPECT_NE(header.find("style-src 'self' 'unsafe-inline'\""), std::string::npos) << header;
}

// Without a graphics device the views draw without the DMA-BUF renderer, and there a view
// transition would end the whole process; the page then finds none and changes at once.
TEST_F(ShellGui, AViewTransitionAskedForByThePageLeavesTheAppRunning) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    window->show();  // only a view on the screen draws the transition
    pump_for(std::chrono::milliseconds(300));
    const auto outcome = evaluate(*window,
                                  "document.startViewTransition ? document.startViewTransition(() => "
                                  "{ document.body.dataset.changed = 'yes'; }).finished.then(() => 'transition') : "
                                  "(document.body.dataset.changed = 'yes', 'at once')");
    EXPECT_EQ(outcome, zr_shell::gpu_present() ? "\"transition\"" : "\"at once\"");
    EXPECT_EQ(evaluate(*window, "document.body.dataset.changed"), "\"yes\"");
}

TEST_F(ShellGui, InvokeCarriesTheLabelOfTheCallingViewNeverTheMessage) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    auto answer = json::parse(evaluate(*window, "window.__ZR_INTERNALS__.invoke('echo', {x: 1})"));
    EXPECT_EQ(answer["label"], "main");
    EXPECT_EQ(answer["args"]["x"], 1);
    // A message forged past the bridge, naming another window.
    answer = json::parse(evaluate(
        *window,
        "window.webkit.messageHandlers.zr_ipc.postMessage(JSON.stringify({cmd: 'echo', args: {}, "
        "label: 'share', windowLabel: 'share', window: 'share'})).then(JSON.parse).then(a => a.value)"));
    EXPECT_EQ(answer["label"], "main");
    const auto rejected = json::parse(evaluate(*window, "window.__ZR_INTERNALS__.invoke('fail').catch(e => e)"));
    EXPECT_EQ(rejected["code"], "GENEL");
}

TEST_F(ShellGui, ChannelDeliversHundredMessagesInOrder) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    const auto got = evaluate(*window,
                              "new Promise(resolve => { const got = []; "
                              "const channel = new window.__ZR_INTERNALS__.Channel(m => { got.push(m); "
                              "if (got.length === 100) resolve(got.join(',')); }); "
                              "window.__ZR_INTERNALS__.invoke('stream', {onEvent: channel}); })");
    std::string expected;
    for (int i = 0; i < 100; ++i)
        expected += (i ? "," : "") + std::to_string(i);
    EXPECT_EQ(got, "\"" + expected + "\"");
}

TEST_F(ShellGui, UnansweredCallsFailAndChannelsCloseWithTheirPage) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    EXPECT_EQ(evaluate(*window, "window.__ZR_INTERNALS__.invoke('drop').catch(e => e)"),
              "\"the command was dropped without an answer\"");
    EXPECT_EQ(evaluate(*window, "window.__ZR_INTERNALS__.invoke('hold', {onEvent: new window.__ZR_INTERNALS__.Channel()})"),
              "null");
    ASSERT_TRUE(held_channel());
    EXPECT_TRUE(held_channel()->send("1"));
    EXPECT_FALSE(held_channel()->id() == 0);
    auto loaded = std::make_shared<bool>(false);
    window->on_load_finished([loaded] { *loaded = true; });
    window->eval("location.reload()");
    ASSERT_TRUE(pump_until([&] { return *loaded; }));
    EXPECT_FALSE(held_channel()->send("2"));
    held_channel().reset();
    // A channel id the call was not given is no channel of the call.
    EXPECT_EQ(evaluate(*window, "window.__ZR_INTERNALS__.invoke('probe', {onEvent: new window.__ZR_INTERNALS__.Channel()})"),
              "true");
}

TEST_F(ShellGui, OneEventReachesTwoWindowsAndTheTableDecidesShellOperations) {
    auto main = open_window("main");
    auto share = open_window("share");
    ASSERT_TRUE(main && share);
    const std::string listen =
        "window.__ZR_INTERNALS__.listen('ping', e => { window.__got = e.payload; }).then(() => true)";
    EXPECT_EQ(evaluate(*main, listen), "true");
    EXPECT_EQ(evaluate(*share, listen), "true");
    ASSERT_TRUE(app()->emit("ping", R"({"n":7})"));
    EXPECT_TRUE(pump_until([&] { return evaluate(*main, "window.__got && window.__got.n") == "7"; }));
    EXPECT_EQ(evaluate(*share, "window.__got && window.__got.n"), "7");

    EXPECT_EQ(evaluate(*share, "window.__ZR_INTERNALS__.emit('x', 1).then(() => 'sent', e => e)"),
              "\"Command plugin:event|emit not allowed by ACL\"");
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:app|name')"), "\"Shell Test\"");
    // Window operations act on the calling page's own window only.
    EXPECT_EQ(evaluate(*share, "window.__ZR_INTERNALS__.invoke('plugin:window|is_minimized', {label: 'share'})"),
              "false");
    EXPECT_EQ(evaluate(*share, "window.__ZR_INTERNALS__.invoke('plugin:window|is_minimized', {label: 'main'}).catch(e => e)"),
              "\"a page may act only on its own window\"");
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:app|Name').catch(e => e)"),
              "\"Command plugin:app|Name not allowed by ACL\"");
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:nothing|here').catch(e => e)"),
              "\"plugin nothing not found\"");
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:window|nothing').catch(e => e)"),
              "\"Command nothing not found\"");

    // Events from the page reach the backend's listeners.
    std::string heard;
    const auto id = app()->listen("close-choice", [&](const std::string& payload) { heard = payload; });
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.emit('close-choice', {choice: true}).then(() => 1)"), "1");
    EXPECT_TRUE(pump_until([&] { return !heard.empty(); }));
    EXPECT_EQ(json::parse(heard)["choice"], true);
    app()->unlisten(id);
    EXPECT_FALSE(app()->emit("bad name!", "1"));
}

TEST_F(ShellGui, AssetSchemeServesOnlyTheGrantedScope) {
    const fs::path root = fs::temp_directory_path() / ("zr-shell-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "shots");
    fs::create_directories(root / "private");
    auto png = zr_shell::StoredAssets(zr_shell_fixture::fixture_page_table()).find_file("/assets/dot-Q1w2E3r4.png");
    ASSERT_TRUE(png);
    for (const auto& file : {root / "shots" / "a.png", root / "private" / "secret.png"}) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    fs::create_symlink(root / "private" / "secret.png", root / "shots" / "link.png");

    auto window = open_window("main");
    ASSERT_TRUE(window);
    auto load = [&](const fs::path& path) {
        return evaluate(*window,
                        "new Promise(resolve => { const img = new Image(); img.onload = () => resolve('ok'); "
                        "img.onerror = () => resolve('refused'); img.src = window.__ZR_INTERNALS__.convertFileSrc(" +
                            json(path.string()).dump() + "); })");
    };
    EXPECT_EQ(load(root / "shots" / "a.png"), "\"refused\"");
    EXPECT_EQ(load(root / "shots" / ".." / "private" / "secret.png"), "\"refused\"");
    app()->allow_asset_directory(root / "shots", true);
    EXPECT_EQ(load(root / "shots" / "a.png"), "\"ok\"");
    EXPECT_EQ(load(root / "shots" / ".." / "private" / "secret.png"), "\"refused\"");
    EXPECT_EQ(load(root / "shots" / "link.png"), "\"refused\"");
    EXPECT_EQ(load(root / "private" / "secret.png"), "\"refused\"");
    fs::remove_all(root);
}

TEST_F(ShellGui, ResponseHookRewritesThePolicyOfItsWindowOnly) {
    zr_shell::WindowSpec spec;
    spec.label = "voice";
    spec.visible = false;
    spec.focusable = false;
    auto window = app()->create_window(spec);
    ASSERT_TRUE(window);
    window->set_response_hook([](zr_shell::PageResponse& response) {
        if (response.path != "/index.html" || !response.content_security_policy)
            return;
        auto policy = zr_shell::ContentSecurityPolicy::parse(*response.content_security_policy);
        policy.insert("script-src", "'self' 'unsafe-inline'");
        response.content_security_policy = policy.header();
    });
    auto loaded = std::make_shared<int>(0);
    window->on_load_finished([loaded] { ++*loaded; });
    window->eval("location.reload()");
    ASSERT_TRUE(pump_until([&] { return *loaded > 0; }));
    EXPECT_EQ(evaluate(*window, "window.__inlineRan === true"), "true");
    auto main = open_window("main");
    ASSERT_TRUE(main);
    EXPECT_EQ(evaluate(*main, "window.__inlineRan === undefined"), "true");
}

TEST_F(ShellGui, OpenerTakesOnlyHttpsAddressesFromThePage) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    const std::string open = "window.__ZR_INTERNALS__.invoke('plugin:opener|open_url', ";
    EXPECT_EQ(evaluate(*window, open + "{url: 'https://example.org/a'}).then(() => 'opened', e => e)"), "\"opened\"");
    EXPECT_NE(evaluate(*window, open + "{url: 'http://example.org/a'}).then(() => 'opened', e => e)"), "\"opened\"");
    EXPECT_NE(evaluate(*window, open + "{url: 'HTTPS://example.org/a'}).then(() => 'opened', e => e)"), "\"opened\"");
    EXPECT_NE(evaluate(*window, open + "{url: 'https://example.org/b', with: 'firefox'}).then(() => 'opened', e => e)"),
              "\"opened\"");
    // A link opened in a new window goes to the default browser through the same operation.
    window->eval("const a = document.createElement('a'); a.href = 'https://example.org/link'; a.target = '_blank'; "
                 "document.body.appendChild(a); a.click();");
    EXPECT_TRUE(pump_until([&] {
        std::lock_guard lock(recorder().mutex);
        return recorder().opened.size() == 2;
    }));
    std::lock_guard lock(recorder().mutex);
    EXPECT_EQ(recorder().opened, (std::vector<std::string>{"https://example.org/a", "https://example.org/link"}));
    EXPECT_TRUE(window->url().starts_with("zr://localhost/"));
}

TEST_F(ShellGui, NavigationGuardKeepsTheWindowOnItsPage) {
    auto window = open_window("main");
    ASSERT_TRUE(window);
    window->eval("location.href = 'http://127.0.0.1:9/elsewhere'");
    pump_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(window->url().starts_with("zr://localhost/")) << window->url();
    // A guard of the window's own admits only its page.
    window->set_navigation_guard([](std::string_view url) { return url == "zr://localhost/second.html"; });
    window->eval("location.href = '/second.html'");
    EXPECT_TRUE(pump_until([&] { return window->url() == "zr://localhost/second.html"; }));
    window->eval("location.href = '/index.html'");
    pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(window->url(), "zr://localhost/second.html");
}

TEST_F(ShellGui, TaskbarProgressReachesTheSessionBusAndPositionsAreMeasured) {
    auto main = open_window("main");
    ASSERT_TRUE(main);
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr) << "the GUI tests run with a private session bus";
    struct Heard {
        std::vector<std::string> updates;
    } heard;
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters, gpointer data) {
            gchar* text = g_variant_print(parameters, FALSE);
            static_cast<Heard*>(data)->updates.emplace_back(text);
            g_free(text);
        },
        &heard, nullptr);
    const auto set = [&](const char* value) {
        return evaluate(*main, std::string("window.__ZR_INTERNALS__.invoke('plugin:window|set_progress_bar', {label: 'main', value: ") +
                                   value + "}).then(() => 'ok', e => e)");
    };
    EXPECT_EQ(set("{status: 'normal', progress: 40}"), "\"ok\"");
    EXPECT_EQ(set("{status: 'error', progress: 100}"), "\"ok\"");
    EXPECT_EQ(set("{status: 'none'}"), "\"ok\"");
    EXPECT_EQ(set("{status: 'spinning'}"), "\"invalid progress bar state\"");
    EXPECT_TRUE(pump_until([&] { return heard.updates.size() >= 3; }));
    ASSERT_EQ(heard.updates.size(), 3u);
    EXPECT_NE(heard.updates[0].find("('application://gg.zorvanta.shelltest.desktop', {'progress': <0.4"), std::string::npos)
        << heard.updates[0];
    EXPECT_NE(heard.updates[0].find("'progress-visible': <true>, 'urgent': <false>"), std::string::npos) << heard.updates[0];
    EXPECT_NE(heard.updates[1].find("'progress': <1.0>, 'progress-visible': <true>, 'urgent': <true>"), std::string::npos) << heard.updates[1];
    EXPECT_NE(heard.updates[2].find("'progress-visible': <false>, 'urgent': <false>"), std::string::npos) << heard.updates[2];
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    g_object_unref(bus);

    // The view fills the window; without a frame the client area starts where the window does.
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:webview|webview_position').then(p => p.x + ',' + p.y)"), "\"0,0\"");
    const auto position = [&](const char* operation) {
        return evaluate(*main, std::string("window.__ZR_INTERNALS__.invoke('plugin:window|") + operation +
                                   "', {label: 'main'}).then(p => typeof p.x === 'number' ? p.x + ',' + p.y : 'none')");
    };
    EXPECT_EQ(position("inner_position"), position("outer_position"));
    EXPECT_EQ(evaluate(*main, "window.__ZR_INTERNALS__.invoke('plugin:app|toolkit_version')"),
              "\"" + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "." +
                  std::to_string(gtk_get_micro_version()) + "\"");
}

TEST_F(ShellGui, ImagesAreMadeReadAndReleasedByResourceId) {
    auto main = open_window("main");
    ASSERT_TRUE(main);
    const auto run = [&](const std::string& script) {
        return evaluate(*main, "(async () => { const i = window.__ZR_INTERNALS__.invoke; try { " + script + " } catch (e) { return 'refused: ' + e; } })()");
    };
    EXPECT_EQ(run("const rid = await i('plugin:image|new', {rgba: [1,2,3,4, 5,6,7,8], width: 2, height: 1});"
                  "const size = await i('plugin:image|size', {rid}); const rgba = await i('plugin:image|rgba', {rid});"
                  "return size.width + 'x' + size.height + ' ' + rgba.join(',');"),
              "\"2x1 1,2,3,4,5,6,7,8\"");
    EXPECT_EQ(run("return await i('plugin:image|new', {rgba: [1,2,3], width: 2, height: 1});"),
              "\"refused: the rgba bytes do not match the width and height\"");
    // A 1 by 1 PNG of one opaque red pixel.
    const char* png = "[137,80,78,71,13,10,26,10,0,0,0,13,73,72,68,82,0,0,0,1,0,0,0,1,8,2,0,0,0,144,119,83,222,0,0,0,12,73,68,"
                      "65,84,8,215,99,248,207,192,0,0,3,1,1,0,24,221,141,176,0,0,0,0,73,69,78,68,174,66,96,130]";
    EXPECT_EQ(run(std::string("const rid = await i('plugin:image|from_bytes', {bytes: ") + png +
                  "}); const rgba = await i('plugin:image|rgba', {rid}); await i('plugin:resources|close', {rid});"
                  "const gone = await i('plugin:image|size', {rid}).then(() => 'kept', e => e); return rgba.join(',') + ' ' + gone;"),
              "\"255,0,0,255 resource id invalid\"");
    EXPECT_EQ(run("return await i('plugin:image|from_bytes', {bytes: [1,2,3]});"), "\"refused: the bytes are not an image\"");
    EXPECT_EQ(run("return await i('plugin:image|from_path', {path: '/etc/passwd'});"), "\"refused: path not allowed\"");
}

}  // namespace
}  // namespace gui
