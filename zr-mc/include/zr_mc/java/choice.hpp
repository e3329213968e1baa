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

#include "zr_api/types/zr_mc.instance.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_mc/version/model.hpp"

namespace zr_mc::version::resolve {
struct ResolvedVersion;
}

namespace zr_mc::java::prelaunch {
class CheckCache;
}

namespace zr_mc::java {

struct JavaRequirement {
    std::string component;
    std::uint32_t min = 8;
    std::optional<std::uint32_t> max;  // 8 for games started through the old launch wrapper
    bool operator==(const JavaRequirement&) const = default;
};

using version::model::JavaVersionInfo;

// The component as written (or "jre-legacy") and the major it needs.
std::pair<std::string, std::uint32_t> java_need(const std::optional<JavaVersionInfo>& info);

JavaRequirement required_java(const std::optional<JavaVersionInfo>& info, std::optional<std::string_view> main_class,
                              loaders::LoaderKind loader, std::string_view game_version);

// The requirement of an installed version, read from its version files on disk (the version
// and the versions it inherits from); none when the version's own file is missing or
// unreadable. Blocking.
std::optional<JavaRequirement> installed_java_requirement(const std::filesystem::path& data_dir,
                                                          std::string_view version_id, loaders::LoaderKind loader,
                                                          std::string_view game_version);

// The Mojang component and major of a game version ("1.20.5" -> java-runtime-delta, 21).
std::optional<std::pair<std::string, std::uint32_t>> component_for_game_version(std::string_view game_version);

// Only the version's `javaVersion` is read, as soon as the call is awaited: the version need
// only live until then. A custom Java that `checks` holds as running, its file unchanged since,
// is taken as checked there and not run again.
boost::asio::awaitable<std::expected<JavaInstall, Error>> select_java(paths::GamePaths game,
                                                                      const version::resolve::ResolvedVersion& version,
                                                                      instance::JavaSetting setting,
                                                                      runtime::EnsureOptions options,
                                                                      const prelaunch::CheckCache* checks = nullptr);

}  // namespace zr_mc::java
