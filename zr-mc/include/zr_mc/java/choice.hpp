// The Java of one game start: the instance's own Java, else the launcher's runtime of the
// version's component, with fallbacks to an installed copy and a Java on the computer; and
// the small rules that turn a version into a Java need.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "zr_mc/java/runtime.hpp"

namespace zr_mc::java {

// A version document's `javaVersion`.
struct JavaVersionInfo {
    std::optional<std::string> component;
    std::optional<std::uint32_t> major_version;
};

// An instance's Java setting: automatic, or a path the player picked (an executable or a
// Java home folder).
struct JavaSetting {
    enum class Kind { Auto, Custom };
    Kind kind = Kind::Auto;
    std::filesystem::path path;
};

struct JavaRequirement {
    std::string component;
    std::uint32_t min = 8;
    std::optional<std::uint32_t> max;  // 8 for games started through the old launch wrapper
};

// The component as written (or "jre-legacy") and the major it needs.
std::pair<std::string, std::uint32_t> java_need(const JavaVersionInfo& info);

JavaRequirement required_java(const JavaVersionInfo& info, std::optional<std::string_view> main_class,
                              bool forge_loader, std::string_view game_version);

// The Mojang component and major of a game version ("1.20.5" -> java-runtime-delta, 21).
std::optional<std::pair<std::string, std::uint32_t>> component_for_game_version(std::string_view game_version);

boost::asio::awaitable<std::expected<JavaInstall, Error>> select_java(paths::GamePaths game, JavaVersionInfo version,
                                                                      JavaSetting setting,
                                                                      runtime::EnsureOptions options);

}  // namespace zr_mc::java
