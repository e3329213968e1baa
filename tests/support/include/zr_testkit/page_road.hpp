// Page-road calls: a command called the way the launcher's page calls it, from a page in a real
// web view, through the real shell and the launcher's real command handler (guard, dispatcher,
// generated thunks, bodies).
//
//   auto answer = zr_testkit::page_call("game_close", R"({"game":7})");
//   EXPECT_TRUE(answer.ok);
//   EXPECT_EQ(answer.value, "false");
//
//   // `$channel` stands for a channel the page makes for the call, as it does for progress.
//   auto login = zr_testkit::page_call("account_login_microsoft", R"({"onStep":$channel})");
//   login.messages  // each message's JSON text, in the order the page received them
//
// Shell operations ("plugin:window|is_visible") are decided by the launcher's own capability
// table for the window labelled "main".
//
// One hidden web view serves every call of a test binary; it is made on the first call. The
// arguments text is posted as written, so repeated keys and key order reach the backend. Needs
// a display (GUI tests run under scripts/with-display) and the main thread.
#pragma once

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/dispatcher.hpp"

namespace zr_shell {
class App;
}

namespace zr_testkit {

struct PageAnswer {
    bool ok = false;    // the page's promise resolved (false: it was rejected)
    std::string value;  // the answer's JSON text: the result, or the failure value
    // The messages of the call's channel (with `$channel` in the arguments): those received by
    // the answer and until the channel ends or stays quiet for 100 ms.
    std::vector<std::string> messages{};
};

// `quiet`: how long the channel may stay silent after the answer before the call is reported
// (a call whose channel carries later news, such as a game's end, waits longer).
PageAnswer page_call(std::string_view command, std::string_view args_json = "{}",
                     std::chrono::milliseconds quiet = std::chrono::milliseconds(100));

// The application that holds the calling window: a test manages its state there
// (`page_road_app()->manage(state)`), as start-up would.
std::shared_ptr<zr_shell::App> page_road_app();

// Commands of the test's own that join the launcher's table; call before the first page call.
void add_page_road_commands(std::span<const zorvanta_launcher_lib::dispatch::CommandHandler> handlers);

}  // namespace zr_testkit
