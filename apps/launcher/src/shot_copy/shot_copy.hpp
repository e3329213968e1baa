// Screenshot copy sessions: one per game folder with a running game. A session's watch copies
// each new screenshot of the folder to the clipboard; its notices go to the launch events of
// the game that joined the session last.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commands/launch/run.hpp"

namespace zorvanta_launcher_lib::shot_copy {

// Where a session's watch sends its notices; the session points it at another game's events
// when the game it followed ends.
struct NoticeChannel {
    std::mutex mutex;
    commands::launch::EventSink events;
    bool not_copied_sent = false;
    // Sends `ScreenshotNotCopied` once while the same game receives the notices.
    void screenshot_not_copied();
};

// A running watch; dropping it stops it.
class Watch {
public:
    virtual ~Watch() = default;
};

// Starts a watch over <game folder>/screenshots; the error's text when the folder cannot be
// watched.
using WatchStarter = std::function<std::expected<std::unique_ptr<Watch>, std::string>(
    const std::filesystem::path& game_folder, std::shared_ptr<NoticeChannel> channel)>;

class ShotCopy {
public:
    explicit ShotCopy(WatchStarter start_watch);

    // A game started: it joins its folder's session (made when there is none), and the
    // session's watch runs or stops by `copy`.
    void register_game(const std::filesystem::path& game_folder, std::uint64_t game,
                       commands::launch::EventSink events, bool copy);
    // The player's setting for every running game: starts the missing watches, or stops all.
    void set_screenshot_copy(bool on);
    // A game ended: it leaves its sessions; a session left without games is dropped.
    void forget_game(std::uint64_t game);

    struct SessionView {
        std::filesystem::path game_folder;
        bool watching = false;
        std::vector<std::uint64_t> games;
        bool operator==(const SessionView&) const = default;
    };
    std::vector<SessionView> sessions() const;

private:
    struct Holder {
        std::uint64_t game = 0;
        commands::launch::EventSink events;
    };
    struct Session {
        std::filesystem::path game_folder;
        std::unique_ptr<Watch> watch;
        std::vector<Holder> holders;
        std::shared_ptr<NoticeChannel> channel = std::make_shared<NoticeChannel>();
    };
    void start_watch(Session& session);
    static void point_channel(Session& session);

    WatchStarter start_watch_;
    mutable std::mutex mutex_;
    std::vector<Session> sessions_;
};

// The sessions of this process, with watches that copy to the desktop's clipboard.
ShotCopy& shot_copy();

// The page's setting "Ekran görüntülerini panoya kopyala", for every running game.
void set_screenshot_copy(bool on);
void forget_game(std::uint64_t game);

}  // namespace zorvanta_launcher_lib::shot_copy
