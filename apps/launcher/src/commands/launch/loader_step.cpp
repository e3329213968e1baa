#include "commands/launch/loader_step.hpp"

#include <chrono>

#include "zr_log/log.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/loaders/forge/install.hpp"
#include "zr_mc/loaders/listing.hpp"
#include "zr_mc/loaders/profile.hpp"
#include "zr_mc/text.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace asio = boost::asio;
using error::CmdError;
using zr_mc::loaders::LoaderKind;

namespace {

constexpr const char* loader_log = "zr_mc::loaders";

std::uint64_t loader_elapsed_ms(std::chrono::steady_clock::time_point since) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

}  // namespace

CmdError loader_missing_error(LoaderKind kind, std::string_view minecraft) {
    return CmdError::make("YUKLEYICI-YOK",
                          error::pick("The chosen mod loader wasn't found for this Minecraft version.",
                                      "Bu Minecraft sürümü için seçilen mod yükleyici bulunamadı."),
                          std::string(zr_mc::loaders::display_name(kind)) + " for " + std::string(minecraft));
}

asio::awaitable<std::expected<std::optional<std::string>, CmdError>> choose_loader_version(
    const zr_mc::paths::GamePaths& game, const zr_mc::instance::Instance& instance) {
    using Chosen = std::optional<std::string>;
    const auto kind = instance.loader.kind;
    if (kind == LoaderKind::Vanilla) co_return Chosen{};
    if (instance.loader.version && !zr_mc::text::is_blank(*instance.loader.version))
        co_return Chosen{*instance.loader.version};
    auto listing = zr_mc::loaders::listing::loader_versions(game, instance.mc_version, kind);
    auto listed = co_await std::move(listing);
    if (!listed) co_return std::unexpected(CmdError::from_mc_error(listed.error()));
    for (const auto& entry : *listed)
        if (entry.stable) co_return Chosen{entry.version};
    co_return std::unexpected(loader_missing_error(kind, instance.mc_version));
}

asio::awaitable<std::expected<std::string, CmdError>> install_loader(const zr_mc::paths::GamePaths& game,
                                                                     std::string minecraft, LoaderKind kind,
                                                                     std::string loader_version,
                                                                     LoaderInstall install) {
    zr_mc::install::InstallContext options;
    options.cancel = install.cancel;
    options.progress = install.progress;
    options.offline = install.offline;
    if (install.java_setting) options.java_setting = *install.java_setting;
    options.java_checks = install.java_checks;
    // Offline only presence counts; otherwise an install not known to match is checked whole.
    options.check = install.offline                           ? zr_mc::install::CheckLevel::PresenceOnly
                    : install.verify || install.marker_differs ? zr_mc::install::CheckLevel::Full
                                                               : zr_mc::install::CheckLevel::SizeOnly;
    auto id = zr_mc::loaders::profile_version_id(kind, minecraft, loader_version);
    if (!id) co_return std::unexpected(CmdError::from_mc_error(id.error()));
    auto version = zr_mc::loaders::normalize_loader_version(kind, minecraft, loader_version);
    if (!version) co_return std::unexpected(CmdError::from_mc_error(version.error()));
    const auto began = std::chrono::steady_clock::now();
    const bool profile_only = kind == LoaderKind::Fabric || kind == LoaderKind::Quilt;
    std::expected<void, zr_mc::Error> done;
    if (profile_only) {
        auto ensuring = zr_mc::loaders::ensure_loader_profile(game, options, kind, minecraft, *version, *id);
        done = co_await std::move(ensuring);
    } else {
        auto installing = zr_mc::loaders::forge::ensure_forge_installed(
            game, options, zr_mc::loaders::forge::LoaderRequest{minecraft, *version, *id, kind});
        auto installed = co_await std::move(installing);
        if (!installed) done = std::unexpected(std::move(installed.error()));
    }
    if (!done) {
        ZR_WARN(loader_log, "loader install failed", {"id", *id}, {"error", zr_mc::to_string(done.error())});
        co_return std::unexpected(CmdError::from_mc_error(done.error()));
    }
    if (profile_only)
        ZR_INFO(loader_log, "loader profile ready", {"id", *id}, {"offline", options.offline},
                {"elapsed_ms", loader_elapsed_ms(began)});
    else
        ZR_INFO(loader_log, "loader ready", {"id", *id}, {"offline", options.offline},
                {"elapsed_ms", loader_elapsed_ms(began)});
    co_return std::move(*id);
}

}  // namespace zorvanta_launcher_lib::commands::launch
