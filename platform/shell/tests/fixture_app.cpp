// A small application over the fixture page, for tests that need a second process and for
// the start-up benchmark. Prints "ready <ms>" when the main window's page finished loading.
//
//   --single-instance <folder>   claim the single-instance lock in <folder>; a second start
//                                hands its arguments over and exits 0
//   --exit-when-loaded           quit once the main page has loaded
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zr_shell/app.hpp"
#include "zr_shell/plugins/deep_link.hpp"
#include "zr_shell/plugins/single_instance.hpp"

namespace zr_shell_fixture {
const zr_shell::StoredAssetTable* fixture_page_table();
}

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    bool exit_when_loaded = false;
    bool relaunch_once = false;
    std::string lock_folder;
    std::vector<std::string> args(argv, argv + argc);
    std::vector<std::string> passed{args.front()};
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--exit-when-loaded")
            exit_when_loaded = true;
        else if (args[i] == "--relaunch-once")
            relaunch_once = true;
        else if (args[i] == "--single-instance" && i + 1 < args.size())
            lock_folder = args[++i];
        else
            passed.push_back(args[i]);
    }

    std::unique_ptr<zr_shell::plugins::SingleInstance> guard;
    if (!lock_folder.empty()) {
        char cwd[4096] = {};
        const char* here = ::getcwd(cwd, sizeof cwd);
        auto claim = zr_shell::plugins::SingleInstance::claim("gg.zorvanta.fixture", passed, here ? here : "", lock_folder);
        if (claim.outcome == zr_shell::plugins::SingleInstance::Outcome::HandedOver) {
            std::printf("handed-over\n");
            return 0;
        }
        if (claim.outcome == zr_shell::plugins::SingleInstance::Outcome::Failed) {
            std::fprintf(stderr, "fixture: %s\n", claim.error.c_str());
            return 1;
        }
        guard = std::move(claim.guard);
    }

    zr_shell::AppSetup setup;
    setup.identity = {"gg.zorvanta.fixture", "Fixture", "1.0.0"};
    setup.assets = zr_shell::StoredAssets(zr_shell_fixture::fixture_page_table());
    setup.settings.csp.insert("default-src", "'self'");
    setup.settings.csp.insert("script-src", "'self'");
    zr_shell::WindowSpec main;
    main.title = "Fixture";
    main.visible = false;
    setup.settings.windows.push_back(main);
    std::string error;
    auto app = zr_shell::App::create(std::move(setup), &error);
    if (!app) {
        std::fprintf(stderr, "fixture: %s\n", error.c_str());
        return 1;
    }
    std::printf("created %.1f\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    auto links = std::make_shared<zr_shell::plugins::DeepLinks>(std::vector<std::string>{"zorvanta"});
    links->set_start_arguments(passed);
    app->listen(std::string(zr_shell::plugins::kNewUrlEvent), [](const std::string& payload) {
        std::printf("deep-link: %s\n", payload.c_str());
        std::fflush(stdout);
    });
    if (guard)
        guard->serve(*app, [app, links](const zr_shell::plugins::HandOver& hand_over) {
            std::printf("hand-over: %zu arguments from %s\n", hand_over.args.size(), hand_over.cwd.c_str());
            std::fflush(stdout);
            links->hand_over(*app, hand_over.args);
            if (auto window = app->window("main"))
                window->show();
        });
    return app->run([&](zr_shell::App& a) -> std::optional<std::string> {
        auto window = a.window("main");
        window->on_load_finished([&a, started, exit_when_loaded, relaunch_once] {
            const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            const bool relaunched = std::getenv("ZR_FIXTURE_RELAUNCHED") != nullptr;
            std::printf("ready %.1f%s\n", elapsed.count(), relaunched ? " relaunched" : "");
            std::fflush(stdout);
            if (exit_when_loaded)
                a.exit(0);
            if (relaunch_once && !relaunched) {
                ::setenv("ZR_FIXTURE_RELAUNCHED", "1", 1);
                a.run_on_main([&a] { a.relaunch(); });
            }
        });
        return std::nullopt;
    });
}
