// Keeps the size, position and maximised state of windows across starts in a JSON file
// keyed by window label.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "zr_shell/window.hpp"

namespace zr_shell {
class App;
}

namespace zr_shell::plugins {

enum StateFlags : std::uint32_t {
    kStateSize = 1,
    kStatePosition = 2,
    kStateMaximized = 4,
    kStateVisible = 8,
    kStateDecorations = 16,
    kStateFullscreen = 32,
};

inline constexpr const char* kWindowStateFile = ".window-state-v2.json";

struct SavedWindow {
    std::uint32_t width = 0, height = 0;  // physical pixels
    std::int32_t x = 0, y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
    bool operator==(const SavedWindow&) const = default;
};

class WindowStateKeeper : public std::enable_shared_from_this<WindowStateKeeper> {
public:
    // `file`: an absolute path, or a plain name placed in the configuration folder of the
    // application (`config_folder`). `denylist`: labels never saved or restored.
    WindowStateKeeper(std::filesystem::path file, std::filesystem::path config_folder, std::uint32_t flags,
                      std::set<std::string> denylist);

    const std::filesystem::path& file() const { return file_; }
    // Restores windows as they are created and saves at teardown.
    void attach(App& app);
    // Saves the state of every open window that is kept (main thread). False when the file
    // cannot be written.
    bool save(App& app, std::uint32_t flags);
    void restore(Window& window) const;

    std::map<std::string, SavedWindow> read() const;
    // Replaces the file with these states through a temporary sibling. False on failure.
    bool write(const std::map<std::string, SavedWindow>& states) const;

private:
    void remember(Window& window);

    std::filesystem::path file_;
    std::uint32_t flags_;
    std::set<std::string> denylist_;
    mutable std::mutex mutex_;
    std::map<std::string, SavedWindow> cache_;
};

}  // namespace zr_shell::plugins
