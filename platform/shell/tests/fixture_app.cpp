// A small application over the fixture page, for tests that need a second process and for
// the start-up benchmark. Prints "ready" when the main window's page finished loading.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "zr_shell/app.hpp"

namespace zr_shell_fixture {
const zr_shell::StoredAssetTable* fixture_page_table();
}

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    bool exit_when_loaded = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--exit-when-loaded") == 0)
            exit_when_loaded = true;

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
    return app->run([&](zr_shell::App& a) -> std::optional<std::string> {
        auto window = a.window("main");
        window->on_load_finished([&a, started, exit_when_loaded] {
            const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
            std::printf("ready %.1f\n", elapsed.count());
            std::fflush(stdout);
            if (exit_when_loaded)
                a.exit(0);
        });
        return std::nullopt;
    });
}
