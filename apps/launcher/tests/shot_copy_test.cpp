// Screenshot copy sessions: one per game folder, kept while a game of the folder runs, with a
// watch that follows the player's setting.
#include "shot_copy/shot_copy.hpp"

#include "support.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"

namespace {

namespace sc = zorvanta_launcher_lib::shot_copy;
namespace launch = zorvanta_launcher_lib::commands::launch;

struct CountedWatch final : sc::Watch {
    explicit CountedWatch(int* alive) : alive(alive) { ++*alive; }
    ~CountedWatch() override { --*alive; }
    int* alive;
};

struct Starter {
    int alive = 0;
    int started = 0;
    bool refuse = false;
    std::shared_ptr<sc::NoticeChannel> last_channel;
    sc::WatchStarter make() {
        return [this](const std::filesystem::path&, std::shared_ptr<sc::NoticeChannel> channel)
                   -> std::expected<std::unique_ptr<sc::Watch>, std::string> {
            if (refuse) return std::unexpected(std::string("no such folder"));
            ++started;
            last_channel = std::move(channel);
            return std::make_unique<CountedWatch>(&alive);
        };
    }
};

launch::EventSink recorder(std::vector<std::string>& seen, std::string name) {
    return std::make_shared<std::function<void(const launch::LaunchEventView&)>>(
        [&seen, name](const launch::LaunchEventView&) { seen.push_back(name); });
}

TEST(ShotCopy, TwoGamesShareTheirFolderSessionUntilTheLastEnds) {
    Starter starter;
    sc::ShotCopy sessions(starter.make());
    std::vector<std::string> seen;
    sessions.register_game("/games/a", 1, recorder(seen, "first"), true);
    sessions.register_game("/games/a", 2, recorder(seen, "second"), true);
    EXPECT_EQ(sessions.sessions(), (std::vector<sc::ShotCopy::SessionView>{{"/games/a", true, {1, 2}}}));
    EXPECT_EQ(starter.started, 1);

    sessions.forget_game(1);
    EXPECT_EQ(sessions.sessions(), (std::vector<sc::ShotCopy::SessionView>{{"/games/a", true, {2}}}));
    starter.last_channel->screenshot_not_copied();
    starter.last_channel->screenshot_not_copied();
    EXPECT_EQ(seen, (std::vector<std::string>{"second"})) << "the notice goes to the game left, once";

    sessions.forget_game(2);
    EXPECT_TRUE(sessions.sessions().empty());
    EXPECT_EQ(starter.alive, 0) << "the watch stopped with its session";
}

TEST(ShotCopy, TheSettingStopsAndRestartsEveryWatchAndRetriesOneThatFailed) {
    Starter starter;
    sc::ShotCopy sessions(starter.make());
    sessions.set_screenshot_copy(true);
    EXPECT_TRUE(sessions.sessions().empty()) << "no game, nothing to do";

    std::vector<std::string> seen;
    sessions.register_game("/games/a", 1, recorder(seen, "a"), true);
    sessions.register_game("/games/b", 2, recorder(seen, "b"), true);
    EXPECT_EQ(starter.alive, 2);
    sessions.set_screenshot_copy(false);
    EXPECT_EQ(starter.alive, 0);
    EXPECT_EQ(sessions.sessions().size(), 2u);
    sessions.set_screenshot_copy(true);
    EXPECT_EQ(starter.alive, 2);

    starter.refuse = true;
    sessions.register_game("/games/c", 3, recorder(seen, "c"), true);
    EXPECT_FALSE(sessions.sessions()[2].watching);
    starter.refuse = false;
    sessions.set_screenshot_copy(true);
    EXPECT_TRUE(sessions.sessions()[2].watching);
    EXPECT_EQ(starter.alive, 3);
}

}  // namespace
