#include "zr_mc/java/choice.hpp"
#include "zr_mc/java/prelaunch.hpp"

#include "java/text.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/version/resolve.hpp"
#include "zr_log/log.hpp"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>

namespace zr_mc::java {

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {

constexpr std::string_view log_target = "zr_mc::java";

struct ReleaseForm {
    std::array<std::uint32_t, 3> numbers{};
    bool pre = false;  // a pre-release, release candidate or snapshot of those numbers
};

// "1.20.5", "1.20.5-pre1", "1.20.5-rc1", "1.14 Pre-Release 2", "26.1-snapshot-1".
std::optional<ReleaseForm> release_form(std::string_view version) {
    ReleaseForm form;
    std::size_t at = 0;
    std::size_t part = 0;
    while (part < 3) {
        std::uint32_t value = 0;
        auto [end, error] = std::from_chars(version.data() + at, version.data() + version.size(), value);
        if (error != std::errc{} || end == version.data() + at)
            return std::nullopt;
        form.numbers[part++] = value;
        at = static_cast<std::size_t>(end - version.data());
        if (at < version.size() && version[at] == '.' && part < 3) {
            ++at;
            continue;
        }
        break;
    }
    if (part < 2)
        return std::nullopt;
    auto rest = version.substr(at);
    if (rest.empty())
        return form;
    auto lowered = text::ascii_lower(rest);
    if (lowered.starts_with("-pre") || lowered.starts_with("-rc") || lowered.starts_with(" pre-release") ||
        lowered.starts_with("-snapshot")) {
        form.pre = true;
        return form;
    }
    return std::nullopt;
}

enum class AtLeast { Yes, No, Unknown };

AtLeast version_at_least(std::string_view version, std::array<std::uint32_t, 3> threshold) {
    auto form = release_form(text::trim(version));
    if (!form)
        return AtLeast::Unknown;
    if (form->numbers != threshold)
        return form->numbers > threshold ? AtLeast::Yes : AtLeast::No;
    return form->pre ? AtLeast::No : AtLeast::Yes;
}

bool is_weekly_snapshot(std::string_view v) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return v.size() == 6 && v[2] == 'w' && ((v[5] >= 'a' && v[5] <= 'z') || (v[5] >= 'A' && v[5] <= 'Z')) &&
           digit(v[0]) && digit(v[1]) && digit(v[3]) && digit(v[4]);
}

bool uses_launchwrapper(std::optional<std::string_view> main_class, loaders::LoaderKind loader,
                        std::string_view game_version) {
    if (main_class && text::trim(*main_class) == "net.minecraft.launchwrapper.Launch")
        return true;
    return loader == loaders::LoaderKind::Forge && version_at_least(game_version, {1, 13, 0}) == AtLeast::No;
}

std::optional<version::model::VersionJson> read_installed_version(const fs::path& data_dir, std::string_view id) {
    auto path = paths::version_json_path(data_dir, id);
    if (!path)
        return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto document = version::model::parse_version_json(text, path->string());
    if (!document)
        return std::nullopt;
    return std::move(*document);
}

}  // namespace

std::pair<std::string, std::uint32_t> java_need(const std::optional<JavaVersionInfo>& info) {
    std::string component = info && info->component && !info->component->empty() ? *info->component : "jre-legacy";
    std::uint32_t need = info && info->major_version ? *info->major_version
                                                     : runtime::component_major_version(component).value_or(8);
    return {component, need};
}

JavaRequirement required_java(const std::optional<JavaVersionInfo>& info, std::optional<std::string_view> main_class,
                              loaders::LoaderKind loader, std::string_view game_version) {
    JavaRequirement requirement;
    auto trimmed = info && info->component ? std::string(text::trim(*info->component)) : std::string();
    requirement.component = trimmed.empty() ? "jre-legacy" : trimmed;
    requirement.min = info && info->major_version
                          ? *info->major_version
                          : runtime::component_major_version(requirement.component).value_or(8);
    if (uses_launchwrapper(main_class, loader, game_version) && requirement.min <= 8)
        requirement.max = 8;
    return requirement;
}

std::optional<JavaRequirement> installed_java_requirement(const fs::path& data_dir, std::string_view version_id,
                                                          loaders::LoaderKind loader, std::string_view game_version) {
    // The chain is folded the way the resolver folds it: a child's `javaVersion` and
    // `mainClass` stand over its parent's. At most 16 versions, as the resolver allows.
    std::optional<JavaVersionInfo> java_version;
    std::optional<std::string> main_class;
    std::optional<std::string> next(version_id);
    for (int depth = 0; next && depth < 16; ++depth) {
        auto document = read_installed_version(data_dir, *next);
        if (!document) {
            if (depth == 0)
                return std::nullopt;
            break;
        }
        if (!java_version)
            java_version = document->java_version;
        if (!main_class)
            main_class = document->main_class;
        next = document->inherits_from;
    }
    return required_java(java_version, main_class, loader, game_version);
}

std::optional<std::pair<std::string, std::uint32_t>> component_for_game_version(std::string_view game_version) {
    auto version = text::trim(game_version);
    if (release_form(version)) {
        struct Step {
            std::array<std::uint32_t, 3> threshold;
            const char* component;
            std::uint32_t major;
        };
        constexpr Step steps[] = {{{26, 0, 0}, "java-runtime-epsilon", 25}, {{1, 20, 5}, "java-runtime-delta", 21},
                                  {{1, 19, 0}, "java-runtime-gamma", 17},   {{1, 18, 0}, "java-runtime-beta", 17},
                                  {{1, 17, 0}, "java-runtime-alpha", 16}};
        for (const auto& step : steps) {
            auto answer = version_at_least(version, step.threshold);
            if (answer == AtLeast::Unknown)
                return std::nullopt;
            if (answer == AtLeast::Yes)
                return std::make_pair(std::string(step.component), step.major);
        }
        return std::make_pair(std::string("jre-legacy"), 8u);
    }
    if (is_weekly_snapshot(version)) {
        auto year = static_cast<std::uint32_t>((version[0] - '0') * 10 + (version[1] - '0'));
        auto week = static_cast<std::uint32_t>((version[3] - '0') * 10 + (version[4] - '0'));
        auto at = year * 100 + week;
        if (at >= 2414) return std::make_pair(std::string("java-runtime-delta"), 21u);
        if (at >= 2137) return std::make_pair(std::string("java-runtime-beta"), 17u);
        if (at >= 2119) return std::make_pair(std::string("java-runtime-alpha"), 16u);
        return std::make_pair(std::string("jre-legacy"), 8u);
    }
    if ((version.size() >= 3 && (version.starts_with("a1.") || version.starts_with("b1.") ||
                                 version.starts_with("c0.") || version.starts_with("rd-"))) ||
        version.starts_with("inf-"))
        return std::make_pair(std::string("jre-legacy"), 8u);
    return std::nullopt;
}

namespace {
// What an earlier check found of a custom Java whose file has not changed since.
std::optional<detect::JavaInfo> checked_java(const prelaunch::CheckCache* checks, const fs::path& exe) {
    if (!checks) return std::nullopt;
    auto checked = checks->find(exe);
    if (!checked || !checked->info || prelaunch::file_stamp(exe) != checked->stamp) return std::nullopt;
    return checked->info;
}
}  // namespace

asio::awaitable<std::expected<JavaInstall, Error>> select_java(paths::GamePaths game,
                                                               const version::resolve::ResolvedVersion& version,
                                                               instance::JavaSetting setting,
                                                               runtime::EnsureOptions options,
                                                               const prelaunch::CheckCache* checks) {
    auto [component, need] = java_need(version.java_version);
    if (auto custom = std::get_if<instance::JavaSetting::Custom>(&setting.value)) {
        auto exe = detect::java_executable(fs::path(custom->path), game.platform.os != paths::OsKind::Windows);
        const auto known = checked_java(checks, exe);
        std::expected<detect::JavaInfo, Error> info = std::unexpected(Error::java("not checked"));
        if (known) {
            info = *known;
        } else {
            auto probing = detect::probe_java(exe);
            info = co_await std::move(probing);
        }
        if (!info)
            co_return std::unexpected(std::move(info.error()));
        if (info->major < need)
            ZR_WARN(log_target, "custom Java is older than the version requires", {"path", exe}, {"have", info->major},
                    {"need", need});
        co_return JavaInstall{exe, std::move(info->version), std::move(info->vendor), info->major, info->arch,
                              std::nullopt};
    }
    if (options.offline) {
        if (auto installed = co_await runtime::installed_runtime(game.data_dir, game.platform, component))
            co_return std::move(*installed);
        if (auto system = co_await detect::best_system_java(need)) {
            ZR_INFO(log_target, "offline: using system Java", {"path", system->path});
            co_return std::move(*system);
        }
        ZR_WARN(log_target, "offline and no installed Java runtime", {"component", component});
        co_return std::unexpected(Error::offline());
    }
    auto ensured = co_await runtime::ensure_runtime(game, component, options);
    if (ensured)
        co_return std::move(*ensured);
    if (ensured.error().is_cancelled() || options.cancel.is_cancelled())
        co_return std::unexpected(Error::cancelled());
    auto error = std::move(ensured.error());
    if (auto installed = co_await runtime::installed_runtime(game.data_dir, game.platform, component)) {
        ZR_WARN(log_target, "runtime update failed, using the installed copy", {"error", to_string(error)});
        co_return std::move(*installed);
    }
    if (auto system = co_await detect::best_system_java(need)) {
        ZR_WARN(log_target, "using system Java instead", {"error", to_string(error)}, {"path", system->path});
        co_return std::move(*system);
    }
    if (error.kind == ErrorKind::NotSupported)
        co_return std::unexpected(Error::java(to_string(error) + "; install Java " + std::to_string(need) +
                                              " and choose it in the instance settings"));
    co_return std::unexpected(std::move(error));
}

}  // namespace zr_mc::java
