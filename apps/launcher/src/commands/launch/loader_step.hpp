// The mod loader's part of a launch: which loader version the instance starts with, and its
// profile installed so that the game's version resolves through it.
#pragma once

#include <expected>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "error/cmd_error.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/loaders.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::instance {
struct Instance;
}

namespace zorvanta_launcher_lib::commands::launch {

// "YUKLEYICI-YOK": the loader has no stable version for this game version.
error::CmdError loader_missing_error(zr_mc::loaders::LoaderKind kind, std::string_view minecraft);

// None for a game without a loader; the instance's own loader version when it is not blank;
// else the first stable version the loader lists for the game version.
boost::asio::awaitable<std::expected<std::optional<std::string>, error::CmdError>> choose_loader_version(
    const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance);

// What the loader install is lent of the preparation.
struct LoaderInstall {
    bool offline = false;
    bool verify = false;         // the player asked every file to be checked
    bool marker_differs = true;  // the last install is not known to match the instance
    zr_net::download::CancelToken cancel;
    zr_mc::install::ProgressSink progress;
    // The Java a Forge or NeoForge installer's tools run with (the instance's).
    std::optional<zr_mc::instance::JavaSetting> java_setting;
    const zr_mc::java::prelaunch::CheckCache* java_checks = nullptr;
};

// Installs the loader's profile and answers its version id, the version the game resolves.
boost::asio::awaitable<std::expected<std::string, error::CmdError>> install_loader(
    const zr_mc::paths::GamePaths& game, std::string minecraft, zr_mc::loaders::LoaderKind kind,
    std::string loader_version, LoaderInstall install);

}  // namespace zorvanta_launcher_lib::commands::launch
