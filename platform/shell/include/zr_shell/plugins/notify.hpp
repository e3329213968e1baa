// Desktop notifications over the freedesktop notification service, and message and file
// dialogs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zr_shell {
class App;
class Window;
}

namespace zr_shell::plugins {

struct Notification {
    std::string title;
    std::string body;             // plain text: markup characters are escaped before sending
    std::uint32_t replaces = 0;   // the server's id of a notification to replace, or 0
    bool silent = false;          // no pop-up: only the notification list
};

class Notifications : public std::enable_shared_from_this<Notifications> {
public:
    explicit Notifications(std::string app_name);
    // Shows a notification; `done` (main thread) gets the server's id, or nothing when the
    // notification service is missing or refused it.
    void show(const Notification& notification, std::function<void(std::optional<std::uint32_t>)> done);
    void close(std::uint32_t id);
    // Called (main thread) when the player clicks a notification shown by this process.
    void on_click(std::function<void(std::uint32_t id)> handler);
    // The page operations of the notification group.
    void attach(App& app);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Body text for a notification server that reads markup.
std::string escape_markup(std::string_view text);

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageRequest {
    std::string title;
    std::string message;
    MessageKind kind = MessageKind::Info;
    MessageButtons buttons = MessageButtons::Ok;
    std::optional<std::string> ok_label;
    std::optional<std::string> cancel_label;
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

struct FileRequest {
    std::string title;
    bool directory = false;
    bool multiple = false;
    std::vector<FileFilter> filters;
    std::optional<std::filesystem::path> default_path;
};

// Modal over `parent` when given; `done` runs on the main thread.
void message_dialog(Window* parent, const MessageRequest& request, std::function<void(bool confirmed)> done);
void open_dialog(Window* parent, const FileRequest& request,
                 std::function<void(std::optional<std::vector<std::filesystem::path>>)> done);
void save_dialog(Window* parent, const FileRequest& request,
                 std::function<void(std::optional<std::filesystem::path>)> done);
// The page operations of the dialog group.
void attach_dialogs(App& app);

}  // namespace zr_shell::plugins
