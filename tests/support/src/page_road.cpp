#include "zr_testkit/page_road.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "context/capabilities.hpp"
#include "dispatch/guard.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"

namespace zr_testkit_page_road {
const zr_shell::StoredAssetTable* page_table();
}

namespace zr_testkit {
namespace {

namespace dispatch = zorvanta_launcher_lib::dispatch;

// The command the page reports an answer with; the test's own handler takes it before the
// launcher's sees the call.
constexpr std::string_view report_command = "__page_road_answer";

struct Road {
    std::vector<dispatch::CommandHandler> handlers{dispatch::launcher_command_handlers().begin(),
                                                   dispatch::launcher_command_handlers().end()};
    std::shared_ptr<zr_rt::Runtime> runtime;
    std::shared_ptr<zr_shell::App> app;
    std::shared_ptr<zr_shell::Window> window;
    std::mutex mutex;
    std::map<std::uint64_t, std::pair<std::string, std::vector<std::string>>> answers;  // answer, messages
    std::uint64_t next = 1;
};

Road& road() {
    static Road instance;
    return instance;
}

void start(Road& r) {
    auto runtime = zr_rt::Runtime::create({});
    if (!runtime) throw std::runtime_error("the page road's runtime: " + runtime.error());
    r.runtime = std::move(*runtime);
    zr_shell::AppSetup setup;
    setup.identity = {"gg.zorvanta.pageroad", "Page Road", "0.0.0"};
    setup.assets = zr_shell::StoredAssets(zr_testkit_page_road::page_table());
    // The launcher's own capability table decides the page's shell operations, as it does at
    // start-up; the page road's window is the main window.
    setup.authority = zorvanta_launcher_lib::context::call_authority();
    std::string error;
    r.app = zr_shell::App::create(std::move(setup), &error);
    if (!r.app) throw std::runtime_error("the page road's shell: " + error);
    auto launcher = dispatch::make_invoke_handler(r.runtime->executor(), r.handlers);
    r.app->set_invoke_handler([launcher](std::shared_ptr<zr_shell::Invoke> call) {
        if (call->command() != report_command) return launcher(std::move(call));
        const auto args = nlohmann::json::parse(call->args_json());
        {
            std::lock_guard lock(road().mutex);
            road().answers[args.at("id").get<std::uint64_t>()] = {
                args.at("answer").get<std::string>(), args.at("messages").get<std::vector<std::string>>()};
        }
        call->resolve("null");
    });
    zr_shell::WindowSpec spec;
    spec.label = "main";
    spec.url = "index.html";
    spec.title = "Page road";
    spec.visible = false;
    spec.width = 320;
    spec.height = 200;
    r.window = r.app->create_window(spec, &error);
    if (!r.window) throw std::runtime_error("the page road's window: " + error);
    bool loaded = false;
    r.window->on_load_finished([&loaded] { loaded = true; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!loaded) {
        if (std::chrono::steady_clock::now() > until) throw std::runtime_error("the page road's page did not load");
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(500);
    }
}

Road& started() {
    auto& r = road();
    if (!r.window) start(r);
    return r;
}

}  // namespace

std::shared_ptr<zr_shell::App> page_road_app() { return started().app; }

void add_page_road_commands(std::span<const dispatch::CommandHandler> handlers) {
    auto& r = road();
    if (r.app) throw std::logic_error("page-road commands are added before the first call");
    r.handlers.insert(r.handlers.end(), handlers.begin(), handlers.end());
}

PageAnswer page_call(std::string_view command, std::string_view args_json, std::chrono::milliseconds quiet) {
    auto& r = started();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(r.mutex);
        id = r.next++;
    }
    // The message the page's bridge posts, with the arguments text as written.
    std::string message = "{\"cmd\":";
    zr_json::append_quoted(message, command);
    message += ",\"args\":";
    message += args_json;
    message += "}";
    std::string literal;
    zr_json::append_quoted(literal, message);
    // Posted as the bridge posts it, with the arguments text as written; a `$channel` becomes
    // the reference of a channel made by the page. The page reports the shell's answer and the
    // channel's messages once the channel has ended or gone quiet.
    r.window->eval(R"((function () {
  var internals = window.__ZR_INTERNALS__, got = [], channel = null, quiet = )" + std::to_string(quiet.count()) +
                   R"(, text = )" + literal + R"(;
  if (text.indexOf('$channel') >= 0) {
    channel = new internals.Channel(function (message) { got.push(JSON.stringify(message)); });
    text = text.split('$channel').join(JSON.stringify('__CHANNEL__:' + channel.id));
  }
  function settle(quietSince, count, deadline) {
    var now = Date.now();
    if (!channel || (channel.__end >= 0 && channel.__next >= channel.__end)) return Promise.resolve();
    if (got.length !== count) { quietSince = now; count = got.length; }
    if (now - quietSince >= quiet || now >= deadline) return Promise.resolve();
    return new Promise(function (resolve) { setTimeout(resolve, 10); })
        .then(function () { return settle(quietSince, count, deadline); });
  }
  window.webkit.messageHandlers.zr_ipc.postMessage(text).then(function (answer) {
    return settle(Date.now(), got.length, Date.now() + 2000 + quiet).then(function () {
      return internals.invoke(')" + std::string(report_command) + "', {id: " + std::to_string(id) +
                   R"(, answer: answer, messages: got});
    });
  });
})())");
    std::string answer;
    std::vector<std::string> messages;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20) + quiet;
    for (;;) {
        {
            std::lock_guard lock(r.mutex);
            if (auto found = r.answers.find(id); found != r.answers.end()) {
                answer = std::move(found->second.first);
                messages = std::move(found->second.second);
                r.answers.erase(found);
                break;
            }
        }
        if (std::chrono::steady_clock::now() > until) return {false, "<no answer>"};
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(500);
    }
    // The shell's answer is {"ok":<bool>,"value":<JSON>}; the value is kept as the shell wrote it.
    constexpr std::string_view resolved = R"({"ok":true,"value":)";
    constexpr std::string_view rejected = R"({"ok":false,"value":)";
    const bool ok = answer.starts_with(resolved);
    const auto prefix = ok ? resolved.size() : answer.starts_with(rejected) ? rejected.size() : 0;
    if (prefix == 0 || answer.size() < prefix + 1) return {false, answer, std::move(messages)};
    return {ok, answer.substr(prefix, answer.size() - prefix - 1), std::move(messages)};
}

}  // namespace zr_testkit
