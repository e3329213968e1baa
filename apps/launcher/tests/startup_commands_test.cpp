#include "startup/commands.hpp"

#include <chrono>
#include <mutex>
#include <thread>

#include "startup/deep_link.hpp"
#include "support.hpp"
#include "zr_desktop/link.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/testing/recording_invoke.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using zr_shell::testing::RecordingInvoke;
using Outcome = RecordingInvoke::Outcome;

struct Answer {
    std::optional<Outcome> outcome;
    std::string json;
};

Answer call(dispatch::Dispatcher& dispatcher, std::string command, std::string args) {
    auto invoke = std::make_shared<RecordingInvoke>(std::move(command), std::move(args));
    EXPECT_TRUE(dispatcher.invoke_handler(invoke));
    EXPECT_TRUE(invoke->wait(std::chrono::seconds(5)));
    EXPECT_EQ(invoke->answer_count(), 1);
    return {invoke->outcome(), invoke->answer_json()};
}

class StartupCommands : public ::testing::Test {
protected:
    void SetUp() override {
        runtime_ = *zr_rt::Runtime::create({1, 8 * 1024 * 1024, 1});
        dispatcher_ = std::make_unique<dispatch::Dispatcher>(dispatch::launcher_command_handlers(), runtime_->executor());
    }
    std::shared_ptr<zr_rt::Runtime> runtime_;
    std::unique_ptr<dispatch::Dispatcher> dispatcher_;
};

TEST_F(StartupCommands, DeepLinkPendingOnce) {
    deep_link::set_pending(zr_desktop::link::DeepLink{zr_desktop::link::DeepLink::Diz{}});
    auto first = call(*dispatcher_, "deep_link_pending", "{}");
    EXPECT_EQ(first.outcome, Outcome::Resolved);
    EXPECT_EQ(first.json, R"({"kind":"diz"})");
    EXPECT_EQ(call(*dispatcher_, "deep_link_pending", "{}").json, "null");
}

TEST_F(StartupCommands, DesktopNotify) {
    int shown = 0;
    std::optional<std::string> last_body;
    startup::set_notifier([&](const std::string&, const std::optional<std::string>& body, std::function<void(bool)> answer) {
        ++shown;
        last_body = body;
        answer(true);
    });
    auto quiet = call(*dispatcher_, "desktop_notify", R"({"title":"t","body":"b","id":1,"tag":"chat-1","popup":false})");
    EXPECT_EQ(quiet.json, "true");
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(call(*dispatcher_, "desktop_notify", R"({"title":"t","body":null,"id":1,"tag":"chat-1","popup":true})").json, "true");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(last_body, std::nullopt);

    // Every refusal has the shared readers' text, whichever command reads the argument.
    struct Bad {
        const char* args;
        const char* answer;
    };
    const Bad bads[] = {
        {R"({"body":"b","id":1,"tag":null,"popup":true})",
         R"("invalid args `title` for command `desktop_notify`: command desktop_notify missing required key title")"},
        {R"({"title":"t","id":-1,"tag":null,"popup":true})",
         R"("invalid args `id` for command `desktop_notify`: invalid value: integer `-1`, expected u32")"},
        {R"({"title":"t","id":1.5,"tag":null,"popup":true})",
         R"("invalid args `id` for command `desktop_notify`: invalid type: floating point `1.5`, expected u32")"},
        {R"({"title":"t","id":4294967296,"tag":null,"popup":true})",
         R"("invalid args `id` for command `desktop_notify`: invalid value: integer `4294967296`, expected u32")"},
        {R"({"title":"t","id":1,"tag":7,"popup":true})",
         R"("invalid args `tag` for command `desktop_notify`: invalid type: integer `7`, expected a string")"},
        {R"({"title":"t","id":1,"popup":"yes"})",
         R"("invalid args `popup` for command `desktop_notify`: invalid type: string \"yes\", expected a boolean")"},
    };
    for (const auto& bad : bads) {
        auto answer = call(*dispatcher_, "desktop_notify", bad.args);
        EXPECT_EQ(answer.outcome, Outcome::Rejected) << bad.args;
        EXPECT_EQ(answer.json, bad.answer) << bad.args;
    }
    EXPECT_EQ(shown, 1);

    startup::set_notifier({});
    EXPECT_EQ(call(*dispatcher_, "desktop_notify", R"({"title":"t","id":2,"tag":null,"popup":true})").json, "false");
    EXPECT_EQ(call(*dispatcher_, "desktop_notify_clear", R"({"tag":"anything"})").json, "null");
    EXPECT_EQ(call(*dispatcher_, "desktop_notify_clear", "{}").outcome, Outcome::Rejected);
}

TEST_F(StartupCommands, ANotificationWaitsForTheDesktopWithoutHoldingTheOnlyWorker) {
    std::mutex mutex;
    std::function<void(bool)> pending;
    startup::set_notifier([&](const std::string&, const std::optional<std::string>&, std::function<void(bool)> answer) {
        std::lock_guard lock(mutex);
        pending = std::move(answer);
    });
    auto notify = std::make_shared<RecordingInvoke>("desktop_notify", R"({"title":"t","id":3,"tag":null,"popup":true})");
    ASSERT_TRUE(dispatcher_->invoke_handler(notify));
    // The runtime has one worker: another asynchronous command still gets it meanwhile.
    EXPECT_EQ(call(*dispatcher_, "desktop_notify_clear", R"({"tag":"x"})").json, "null");
    EXPECT_EQ(notify->answer_count(), 0);
    std::function<void(bool)> answer;
    for (int i = 0; i < 200 && !answer; ++i) {
        {
            std::lock_guard lock(mutex);
            answer = pending;
        }
        if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(answer);
    std::thread desktop([answer] { answer(true); });
    desktop.join();
    ASSERT_TRUE(notify->wait(std::chrono::seconds(5)));
    EXPECT_EQ(notify->answer_json(), "true");
    startup::set_notifier({});
}

TEST_F(StartupCommands, CancelWithoutApplicationAnswersNull) {
    EXPECT_EQ(call(*dispatcher_, "content_cancel", R"({"jobId":"nope"})").json, "null");
    EXPECT_EQ(call(*dispatcher_, "library_cancel", R"({"jobId":5})").outcome, Outcome::Rejected);
}

}  // namespace
