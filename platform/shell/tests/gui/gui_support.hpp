// Shared set-up of the GUI tests: one application per process over the fixture page, a
// loop pump and a way to read values back from a page.
#pragma once

#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "zr_json/json.hpp"
#include "zr_shell/app.hpp"

namespace zr_shell_fixture {
const zr_shell::StoredAssetTable* fixture_page_table();
}

namespace gui {

inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

inline void pump_for(std::chrono::milliseconds time) {
    pump_until([] { return false; }, time);
}

struct Recorder {
    std::mutex mutex;
    std::map<int, std::string> reports;
    std::vector<std::pair<std::string, std::string>> calls;  // command, window label
    std::vector<std::string> opened;
    int next = 1;
};

Recorder& recorder();
std::shared_ptr<zr_shell::App> app();

// Evaluates an async expression in the window's page and returns its JSON text.
inline std::string evaluate(zr_shell::Window& window, const std::string& expression) {
    const int id = recorder().next++;
    window.eval("(async () => { let value; try { value = await (async () => (" + expression +
                "))(); } catch (e) { value = {thrown: (e && e.message) || e}; } "
                "await window.__ZR_INTERNALS__.invoke('__report', {id: " +
                std::to_string(id) + ", value: JSON.stringify(value === undefined ? null : value)}); })()");
    std::string result;
    const bool ok = pump_until([&] {
        std::lock_guard lock(recorder().mutex);
        auto found = recorder().reports.find(id);
        if (found == recorder().reports.end())
            return false;
        result = found->second;
        return true;
    });
    return ok ? result : "<timeout>";
}

inline std::shared_ptr<zr_shell::Window> open_window(const std::string& label, const std::string& page = "index.html") {
    zr_shell::WindowSpec spec;
    spec.label = label;
    spec.url = page;
    spec.title = label;
    spec.visible = false;
    spec.width = 400;
    spec.height = 300;
    auto window = app()->create_window(spec);
    if (!window)
        return nullptr;
    auto loaded = std::make_shared<bool>(false);
    window->on_load_finished([loaded] { *loaded = true; });
    if (!pump_until([&] { return *loaded; }))
        return nullptr;
    return window;
}

// Needs the shared application; closes every window a test opened.
class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app()) << "no display"; }
    void TearDown() override {
        for (auto& window : app()->windows())
            window->destroy();
        pump_for(std::chrono::milliseconds(20));
    }
};

}  // namespace gui
