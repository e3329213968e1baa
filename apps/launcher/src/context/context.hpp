// The generated application context: everything fixed when the launcher is built, put
// together once at start-up and handed to the shell.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/identity.hpp"
#include "context/settings.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::context {

struct AppConfiguration {
    std::optional<std::string> product_name;
    std::optional<std::string> executable_name;
    std::string identifier;
    std::optional<std::string> version;
    zr_shell::ShellSettings shell;
    BuildSettings build;
    PackageSettings package;
    PluginSettings plugins;
};

struct ApplicationContext {
    AppConfiguration configuration;
    PackageFacts package;
    std::optional<std::vector<std::uint8_t>> app_icon;
    std::optional<zr_shell::WindowIcon> default_window_icon;
    std::optional<std::vector<std::uint8_t>> tray_icon;
    zr_shell::MessagingPattern pattern = zr_shell::MessagingPattern::Direct;
    std::shared_ptr<const zr_shell::CallAuthority> authority;
    zr_shell::StoredAssets assets;
    std::optional<std::vector<std::string>> global_plugin_scripts;

    // What the shell is built from.
    zr_shell::AppSetup shell_setup() const;
};

// Builds the context from constant data and the stored page. Throws only on a defect of the
// constant data.
ApplicationContext build_context(zr_shell::StoredAssets assets);

enum class ContextThreadErrorKind { ThreadNotCreated, Panicked };
struct ContextThreadError {
    ContextThreadErrorKind kind;
    std::string detail;
};
// "unable to create thread with 8MiB stack" / "the generated application context panicked
// during creation: ..."
std::string to_string(const ContextThreadError& error);

inline constexpr std::size_t kContextStackSize = 8 * 1024 * 1024;

// Runs build_context on a thread of its own with an 8 MiB stack and waits for it.
std::expected<ApplicationContext, ContextThreadError> build_context_on_thread(zr_shell::StoredAssets assets);

}  // namespace zorvanta_launcher_lib::context

namespace zorvanta_launcher_lib {
// The generated application context of this build, over the stored page.
inline context::ApplicationContext generated_context(zr_shell::StoredAssets assets) {
    return context::build_context(std::move(assets));
}
}  // namespace zorvanta_launcher_lib
