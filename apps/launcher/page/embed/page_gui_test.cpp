// The stored page in the real web view: the shell serves it from the packed table, the
// backend's system facts script runs before the page's modules, and the page's start-up talks
// to the backend through the bridge.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gui_support.hpp"
#include "page_assets.hpp"

namespace gui {

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

}  // namespace gui

namespace {

using gui::evaluate;
using gui::pump_until;
using gui::recorder;
using nlohmann::json;

// The arguments of every call of `command` the page made, in order.
std::vector<json> calls_of(const std::string& command) {
    std::lock_guard lock(recorder().mutex);
    std::vector<json> found;
    for (const auto& [name, args] : recorder().calls)
        if (name == command)
            found.push_back(json::parse(args));
    return found;
}

std::string all_calls() {
    std::lock_guard lock(recorder().mutex);
    std::string list;
    for (const auto& [name, args] : recorder().calls)
        list += name + " " + args + "; ";
    return list;
}

zr_shell::OperationGrant main_window() {
    zr_shell::OperationGrant grant;
    grant.window_patterns.emplace_back("main");
    return grant;
}

std::shared_ptr<zr_shell::App> make_app() {
    zr_shell::AppSetup setup;
    setup.identity = {"gg.zorvanta.launcher", "Zorvanta Launcher", "2.2.9"};
    setup.assets = zr_shell::StoredAssets(zorvanta_launcher_lib::page::stored_asset_table());
    auto& csp = setup.settings.csp;
    csp.insert("default-src", "'self'");
    csp.insert("connect-src", "'self' ipc: http://ipc.localhost");
    csp.insert("font-src", "'self' data:");
    csp.insert("img-src", "'self' asset: http://asset.localhost data: blob:");
    csp.insert("media-src", "'self' asset: http://asset.localhost blob:");
    csp.insert("script-src", "'self'");
    csp.insert("style-src", "'self' 'unsafe-inline'");
    csp.insert("worker-src", "'self' blob:");
    setup.settings.fixed_csp_directives = {"style-src"};
    zr_shell::PageCapabilityTable table;
    for (const char* operation :
         {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:window|show",
          "plugin:window|hide", "plugin:window|minimize", "plugin:window|is_visible", "plugin:window|is_minimized",
          "plugin:window|request_user_attention"})
        table.allowed_operations[operation] = {main_window()};
    setup.authority = std::make_shared<zr_shell::CallAuthority>(std::vector<std::string>{}, std::move(table));
    auto app = zr_shell::App::create(std::move(setup));
    if (!app)
        return nullptr;
    // An English system in Istanbul: only the facts name the time zone, so a Turkish page shows
    // that they were in place before the page's modules ran.
    app->add_init_script("zr-language",
                         R"(window.__ZR_SYSTEM__ = {"language":"en-US","timeZone":"Europe/Istanbul","region":null};)");
    app->set_invoke_handler([](std::shared_ptr<zr_shell::Invoke> call) {
        const std::string command(call->command());
        {
            // the recorder keeps each call's arguments as its JSON text
            std::lock_guard lock(recorder().mutex);
            recorder().calls.emplace_back(command, std::string(call->args_json()));
        }
        if (command == "__report") {
            auto args = json::parse(call->args_json());
            std::lock_guard lock(recorder().mutex);
            recorder().reports[args["id"].get<int>()] = args["value"].get<std::string>();
            return call->resolve("null");
        }
        if (command == "app_info")
            return call->resolve(R"({"version":"2.2.9","startMinimized":false})");
        if (command == "instances_list")
            return call->resolve(
                R"([{"id":"ada","name":"Ada Sunucusu","icon":"","mcVersion":"1.21.4","loader":"fabric",)"
                R"("loaderVersion":"0.16.9","managed":false,"lastPlayedAt":null,"playTimeSecs":0,"state":"ready",)"
                R"("autoJoin":null,"group":null,"createdAt":"2026-01-01T00:00:00Z"}])");
        if (command == "deep_link_pending")
            return call->resolve("null");
        if (command == "accounts_list")
            return call->resolve("[]");
        if (command == "app_set_language" || command == "telemetry_page_ready" || command == "telemetry_page_error")
            return call->resolve("null");
        call->reject(R"({"code":"YOK","message":"unknown command","details":null})");
    });
    return app;
}

}  // namespace

std::shared_ptr<zr_shell::App> gui::app() {
    static std::shared_ptr<zr_shell::App> instance = make_app();
    return instance;
}

namespace {

TEST(StoredPageInWebView, StartsInTheFactsLanguageShowsItsWindowAndReadsFromTheBackend) {
    auto app = gui::app();
    ASSERT_TRUE(app) << "no display";
    zr_shell::WindowSpec settings;
    settings.label = "main";
    settings.url = "index.html";
    settings.title = "Zorvanta Launcher";
    settings.visible = false;  // the page shows its own window once it has drawn
    settings.width = 1100;
    settings.height = 700;
    const auto started = std::chrono::steady_clock::now();
    auto window = app->create_window(settings);
    ASSERT_TRUE(window);

    ASSERT_TRUE(pump_until([&] { return !calls_of("telemetry_page_ready").empty(); }))
        << "the page never reported that it showed its window; calls: " << all_calls();
    const auto shown_after =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_TRUE(window->is_visible());
    EXPECT_EQ(calls_of("app_info").size(), 1u);

    const auto languages = calls_of("app_set_language");
    ASSERT_FALSE(languages.empty());
    EXPECT_EQ(languages.front(), json::parse(R"({"lang":"tr","pick":null})"));
    EXPECT_EQ(evaluate(*window, "document.documentElement.lang"), "\"tr\"");
    EXPECT_EQ(evaluate(*window, "document.documentElement.dataset.os"), "\"linux\"");

    // The home screen lists what instances_list answered, through the bridge.
    ASSERT_TRUE(pump_until([&] {
        return evaluate(*window, "document.querySelector('.instance-card strong')?.textContent ?? ''") ==
               "\"Ada Sunucusu\"";
    }));
    EXPECT_EQ(evaluate(*window, "document.querySelector('.rail-link')?.textContent"), "\"Ana Sayfa\"");
    EXPECT_EQ(evaluate(*window, "document.querySelector('.instance-card span')?.textContent"),
              "\"Minecraft 1.21.4 · Fabric\"");
    EXPECT_TRUE(calls_of("telemetry_page_error").empty()) << all_calls();
    std::printf("page in the web view: window shown after %lld ms\n", static_cast<long long>(shown_after.count()));
    window->destroy();
}

}  // namespace
