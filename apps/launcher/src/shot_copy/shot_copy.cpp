#include "shot_copy/shot_copy.hpp"

#include <algorithm>

#include <gtk/gtk.h>

#include "zr_api/types/zorvanta_launcher_lib.commands.launch.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::shot_copy {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view shot_target = "zorvanta_launcher_lib::shot_copy";

bool png_name(std::string_view name) {
    if (name.size() < 4) return false;
    auto tail = std::string(name.substr(name.size() - 4));
    for (auto& c : tail)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return tail == ".png";
}

// A folder monitor of GIO, made and dropped on the main thread, where its signals arrive.
class FolderWatch final : public Watch {
public:
    FolderWatch(std::shared_ptr<zr_shell::App> app, GFileMonitor* monitor, std::shared_ptr<NoticeChannel>* channel)
        : app_(std::move(app)), monitor_(monitor), channel_(channel) {}
    ~FolderWatch() override {
        auto* monitor = monitor_;
        auto* channel = channel_;
        app_->run_on_main([monitor, channel] {
            g_signal_handlers_disconnect_by_data(monitor, channel);
            g_file_monitor_cancel(monitor);
            g_object_unref(monitor);
            delete channel;
        });
    }

private:
    std::shared_ptr<zr_shell::App> app_;
    GFileMonitor* monitor_;
    std::shared_ptr<NoticeChannel>* channel_;
};

void on_folder_change(GFileMonitor*, GFile* file, GFile*, GFileMonitorEvent event, gpointer data) {
    if (event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT) return;
    auto& channel = *static_cast<std::shared_ptr<NoticeChannel>*>(data);
    gchar* path = g_file_get_path(file);
    if (!path) return;
    const std::string shot(path);
    g_free(path);
    if (!png_name(fs::path(shot).filename().string())) return;
    GError* error = nullptr;
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(shot.c_str(), &error);
    if (!picture) {
        ZR_WARN(shot_target, "screenshot not copied", {"error", std::string(error ? error->message : "unreadable")});
        if (error) g_error_free(error);
        channel->screenshot_not_copied();
        return;
    }
    gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), picture);
    g_object_unref(picture);
}

std::expected<std::unique_ptr<Watch>, std::string> watch_on_desktop(const fs::path& game_folder,
                                                                    std::shared_ptr<NoticeChannel> channel) {
    auto app = zr_shell::App::current();
    if (!app) return std::unexpected(std::string("no desktop session"));
    const auto folder = game_folder / "screenshots";
    std::error_code ec;
    fs::create_directories(folder, ec);
    GFileMonitor* monitor = nullptr;
    std::string failure;
    auto* data = new std::shared_ptr<NoticeChannel>(std::move(channel));
    app->run_on_main_and_wait([&] {
        GFile* dir = g_file_new_for_path(folder.c_str());
        GError* error = nullptr;
        monitor = g_file_monitor_directory(dir, G_FILE_MONITOR_NONE, nullptr, &error);
        g_object_unref(dir);
        if (!monitor) {
            failure = error ? error->message : "the folder cannot be watched";
            if (error) g_error_free(error);
            return;
        }
        g_signal_connect(monitor, "changed", G_CALLBACK(on_folder_change), data);
    });
    if (!monitor) {
        delete data;
        return std::unexpected(failure);
    }
    return std::unique_ptr<Watch>(new FolderWatch(std::move(app), monitor, data));
}

}  // namespace

void NoticeChannel::screenshot_not_copied() {
    commands::launch::EventSink sink;
    {
        std::lock_guard lock(mutex);
        if (not_copied_sent) return;
        not_copied_sent = true;
        sink = events;
    }
    commands::launch::send_event(
        sink, commands::launch::LaunchEventView{commands::launch::LaunchEventView::ScreenshotNotCopied{}});
}

ShotCopy::ShotCopy(WatchStarter start_watch) : start_watch_(std::move(start_watch)) {}

void ShotCopy::start_watch(Session& session) {
    auto watch = start_watch_(session.game_folder, session.channel);
    if (!watch) {
        ZR_WARN(shot_target, "screenshots folder not watched", {"error", watch.error()});
        return;
    }
    ZR_INFO(shot_target, "copying the session's screenshots to the clipboard", {"folder", session.game_folder});
    session.watch = std::move(*watch);
}

void ShotCopy::point_channel(Session& session) {
    std::lock_guard lock(session.channel->mutex);
    auto& latest = session.holders.back().events;
    if (session.channel->events != latest) {
        session.channel->events = latest;
        session.channel->not_copied_sent = false;
    }
}

void ShotCopy::register_game(const fs::path& game_folder, std::uint64_t game, commands::launch::EventSink events,
                             bool copy) {
    std::lock_guard lock(mutex_);
    auto found = std::ranges::find(sessions_, game_folder, &Session::game_folder);
    if (found == sessions_.end()) {
        sessions_.push_back(Session{game_folder, nullptr, {}, std::make_shared<NoticeChannel>()});
        found = sessions_.end() - 1;
    }
    found->holders.push_back(Holder{game, std::move(events)});
    point_channel(*found);
    if (!copy)
        found->watch.reset();
    else if (!found->watch)
        start_watch(*found);
}

void ShotCopy::set_screenshot_copy(bool on) {
    std::lock_guard lock(mutex_);
    for (auto& session : sessions_) {
        if (!on)
            session.watch.reset();
        else if (!session.watch)
            start_watch(session);
    }
}

void ShotCopy::forget_game(std::uint64_t game) {
    std::lock_guard lock(mutex_);
    for (auto& session : sessions_) {
        std::erase_if(session.holders, [game](const Holder& h) { return h.game == game; });
        if (!session.holders.empty()) point_channel(session);
    }
    std::erase_if(sessions_, [](const Session& s) { return s.holders.empty(); });
}

std::vector<ShotCopy::SessionView> ShotCopy::sessions() const {
    std::lock_guard lock(mutex_);
    std::vector<SessionView> out;
    for (const auto& session : sessions_) {
        SessionView view{session.game_folder, session.watch != nullptr, {}};
        for (const auto& holder : session.holders) view.games.push_back(holder.game);
        out.push_back(std::move(view));
    }
    return out;
}

ShotCopy& shot_copy() {
    static ShotCopy sessions(watch_on_desktop);
    return sessions;
}

void set_screenshot_copy(bool on) { shot_copy().set_screenshot_copy(on); }
void forget_game(std::uint64_t game) { shot_copy().forget_game(game); }

}  // namespace zorvanta_launcher_lib::shot_copy
