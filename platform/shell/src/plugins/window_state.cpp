#include "zr_shell/plugins/window_state.hpp"

#include <fstream>

#include "zr_json/json.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zr_shell::plugins {
namespace {

constexpr const char* kWindowStateTarget = "zr_shell.window_state";

}  // namespace

WindowStateKeeper::WindowStateKeeper(std::filesystem::path file, std::filesystem::path config_folder,
                                     std::uint32_t flags, std::set<std::string> denylist)
    : file_(file.is_absolute() ? std::move(file) : config_folder / file), flags_(flags), denylist_(std::move(denylist)) {
    cache_ = read();
}

std::map<std::string, SavedWindow> WindowStateKeeper::read() const {
    std::map<std::string, SavedWindow> states;
    std::ifstream in(file_, std::ios::binary);
    if (!in)
        return states;
    try {
        const auto document = nlohmann::json::parse(in);
        for (const auto& [label, value] : document.items()) {
            if (!value.is_object())
                continue;
            SavedWindow saved;
            auto number = [&](const char* key, auto fallback) {
                const auto found = value.find(key);
                using T = decltype(fallback);
                if (found == value.end() || !found->is_number_integer())
                    return fallback;
                const auto wide = found->template get<std::int64_t>();
                if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max())
                    return fallback;
                return static_cast<T>(wide);
            };
            saved.width = number("width", std::uint32_t{0});
            saved.height = number("height", std::uint32_t{0});
            saved.x = number("x", std::int32_t{0});
            saved.y = number("y", std::int32_t{0});
            saved.maximized = value.value("maximized", false);
            saved.visible = value.value("visible", true);
            saved.decorated = value.value("decorated", true);
            saved.fullscreen = value.value("fullscreen", false);
            states[label] = saved;
        }
    } catch (const std::exception& e) {
        ZR_WARN(kWindowStateTarget, "window state file unreadable; ignored", {"path", file_}, {"error", e.what()});
        states.clear();
    }
    return states;
}

bool WindowStateKeeper::write(const std::map<std::string, SavedWindow>& states) const {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const auto& [label, saved] : states)
        document[label] = {{"width", saved.width}, {"height", saved.height}, {"x", saved.x}, {"y", saved.y},
                           {"maximized", saved.maximized}, {"visible", saved.visible},
                           {"decorated", saved.decorated}, {"fullscreen", saved.fullscreen}};
    std::error_code error;
    std::filesystem::create_directories(file_.parent_path(), error);
    const auto temporary = file_.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << document.dump(2) << "\n";
        out.flush();
        if (!out)
            return false;
    }
    std::filesystem::rename(temporary, file_, error);
    return !error;
}

void WindowStateKeeper::remember(Window& window) {
    if (denylist_.contains(window.label()) || !window.alive())
        return;
    std::lock_guard lock(mutex_);
    auto& saved = cache_[window.label()];
    saved.maximized = window.is_maximized();
    saved.fullscreen = window.is_fullscreen();
    saved.visible = window.is_visible();
    saved.decorated = window.is_decorated();
    // A maximised or fullscreen window keeps the size it will be restored to.
    if (!saved.maximized && !saved.fullscreen) {
        const auto size = window.inner_size();
        if (size.width > 0 && size.height > 0) {
            saved.width = size.width;
            saved.height = size.height;
        }
        const auto position = window.outer_position();
        saved.x = position.x;
        saved.y = position.y;
    }
}

bool WindowStateKeeper::save(App& app, std::uint32_t flags) {
    for (auto& window : app.windows())
        remember(*window);
    std::map<std::string, SavedWindow> out = read();
    {
        std::lock_guard lock(mutex_);
        for (const auto& [label, saved] : cache_) {
            if (denylist_.contains(label))
                continue;
            auto& target = out[label];
            if (flags & kStateSize) {
                target.width = saved.width;
                target.height = saved.height;
            }
            if (flags & kStatePosition) {
                target.x = saved.x;
                target.y = saved.y;
            }
            if (flags & kStateMaximized)
                target.maximized = saved.maximized;
            if (flags & kStateVisible)
                target.visible = saved.visible;
            if (flags & kStateDecorations)
                target.decorated = saved.decorated;
            if (flags & kStateFullscreen)
                target.fullscreen = saved.fullscreen;
        }
    }
    const bool ok = write(out);
    if (!ok)
        ZR_WARN(kWindowStateTarget, "window state not written", {"path", file_});
    return ok;
}

void WindowStateKeeper::restore(Window& window) const {
    if (denylist_.contains(window.label()))
        return;
    std::optional<SavedWindow> saved;
    {
        std::lock_guard lock(mutex_);
        if (auto found = cache_.find(window.label()); found != cache_.end())
            saved = found->second;
    }
    if (!saved)
        return;
    if ((flags_ & kStateSize) && saved->width > 0 && saved->height > 0)
        window.set_inner_size({saved->width, saved->height});
    if (flags_ & kStatePosition)
        window.set_position({saved->x, saved->y});
    if ((flags_ & kStateMaximized) && saved->maximized)
        window.maximize();
}

void WindowStateKeeper::attach(App& app) {
    std::weak_ptr<WindowStateKeeper> weak = weak_from_this();
    app.on_window_created([weak](Window& window, const WindowSpec&) {
        if (auto self = weak.lock())
            self->restore(window);
    });
    app.add_window_event_observer([weak](Window& window, const WindowEvent& event) {
        auto self = weak.lock();
        if (self && event.kind != WindowEventKind::Destroyed)
            self->remember(window);
    });
    App* owner = &app;
    app.on_teardown([weak, owner] {
        if (auto self = weak.lock())
            self->save(*owner, self->flags_);
    });
}

}  // namespace zr_shell::plugins
