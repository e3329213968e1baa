#include "zr_mc/loaders/profile.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/loaders/listing.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/paths_async.hpp"
#include "zr_mc/text.hpp"
#include "zr_mc/version/resolve.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_mc::loaders {

namespace asio = boost::asio;

namespace {

constexpr const char* fabric_log = "zr_mc::loaders::fabric";
constexpr const char* common_log = "zr_mc::loaders::common";

bool unusable_version_char(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '/' || c == ':' || c == '\\';
}

void send_profile_progress(const install::InstallContext& options, std::uint64_t done) {
    if (!options.progress || !*options.progress) return;
    install::InstallProgress record;
    record.stage = install::InstallStage::Loader;
    record.figures.files_total = 1;
    record.figures.files_done = done;
    (*options.progress)(record);
}

}  // namespace

std::string_view display_name(LoaderKind kind) {
    switch (kind) {
        case LoaderKind::Vanilla: return "Vanilla";
        case LoaderKind::Fabric: return "Fabric";
        case LoaderKind::Quilt: return "Quilt";
        case LoaderKind::Forge: return "Forge";
        case LoaderKind::NeoForge: return "NeoForge";
    }
    return "Vanilla";
}

std::expected<std::string, Error> normalize_loader_version(LoaderKind kind, std::string_view game,
                                                           std::string_view loader) {
    if (kind == LoaderKind::Vanilla) return std::string();
    const std::string trimmed(text::trim(loader));
    std::string_view candidate = trimmed;
    const std::string prefix = std::string(game) + "-";
    const bool drop_game = kind == LoaderKind::Forge || (kind == LoaderKind::NeoForge && game == "1.20.1");
    if (drop_game && candidate.starts_with(prefix)) candidate.remove_prefix(prefix.size());
    if (kind == LoaderKind::Forge) candidate = candidate.substr(0, candidate.find('-'));
    // Unicode white space is trimmed above; inside, any byte that is space, control or a path
    // separator would end up in a folder name.
    if (candidate.empty() || std::ranges::any_of(candidate, unusable_version_char))
        return std::unexpected(
            Error::invalid_data(std::string(display_name(kind)) + " version `" + trimmed + "`"));
    return std::string(candidate);
}

std::expected<std::string, Error> profile_version_id(LoaderKind kind, std::string_view game, std::string_view loader) {
    auto mc = check_component(text::trim(game));
    if (!mc) return std::unexpected(mc.error());
    if (kind == LoaderKind::Vanilla) return *mc;
    auto version = normalize_loader_version(kind, *mc, loader);
    if (!version) return std::unexpected(version.error());
    std::string id;
    switch (kind) {
        case LoaderKind::Fabric: id = "fabric-loader-" + *version + "-" + *mc; break;
        case LoaderKind::Quilt: id = "quilt-loader-" + *version + "-" + *mc; break;
        case LoaderKind::Forge: id = *mc + "-forge-" + *version; break;
        case LoaderKind::NeoForge: id = *mc == "1.20.1" ? *mc + "-neoforge-" + *version : "neoforge-" + *version; break;
        case LoaderKind::Vanilla: break;
    }
    return check_component(id);
}

asio::awaitable<std::optional<version::model::VersionJson>> check_existing_profile(const paths::GamePaths& context,
                                                                                   std::string id, std::string game) {
    auto reading = version::resolve::read_installed_version_json(context, id);
    auto read = co_await std::move(reading);
    if (!read) {
        ZR_WARN(common_log, "existing loader profile is unreadable, reinstalling it", {"id", id},
                {"error", to_string(read.error())});
        co_return std::nullopt;
    }
    if (!*read) co_return std::nullopt;
    auto& profile = **read;
    const bool usable = profile.id == id && profile.inherits_from && *profile.inherits_from == game &&
                        profile.main_class && !text::is_blank(*profile.main_class);
    if (!usable) {
        ZR_WARN(common_log, "existing loader profile does not match, reinstalling it", {"id", id});
        co_return std::nullopt;
    }
    co_return std::move(profile);
}

asio::awaitable<std::expected<void, Error>> ensure_loader_profile(const paths::GamePaths& context,
                                                                  const install::InstallContext& options,
                                                                  LoaderKind kind, std::string game, std::string loader,
                                                                  std::string id) {
    auto checking = check_existing_profile(context, id, game);
    const bool installed = (co_await std::move(checking)).has_value();
    if (installed && (options.offline || options.check != install::CheckLevel::Full)) co_return std::expected<void, Error>{};
    if (options.offline) {
        ZR_WARN(fabric_log, "loader profile missing in offline mode", {"id", id});
        co_return std::unexpected(Error::offline());
    }
    if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
    send_profile_progress(options, 0);
    const std::string label = std::string(display_name(kind)) + " profile";
    std::string base;
    if (kind == LoaderKind::Fabric) base = context.servers.loaders.fabric_meta;
    else if (kind == LoaderKind::Quilt) base = context.servers.loaders.quilt_meta;
    else co_return std::unexpected(Error::not_supported(std::string(display_name(kind)) + " has no meta profile"));
    auto url = listing::meta_url(base, {"versions", "loader", game, loader, "profile", "json"});
    if (!url) co_return std::unexpected(url.error());

    auto fetching = zr_net::client::fetch_bytes(*context.client, *url);
    auto body = co_await std::move(fetching);
    if (!body) {
        const auto failure = Error::from_download(body.error());
        const auto& network = body.error();
        if (network.kind == zr_net::error::DownloadErrorKind::Status && (network.status == 400 || network.status == 404))
            co_return std::unexpected(
                Error::not_found(std::string(display_name(kind)) + " " + loader + " for Minecraft " + game));
        if (installed && failure.is_network()) {
            ZR_WARN(fabric_log, "profile refresh failed, keeping the installed one", {"error", to_string(failure)},
                    {"id", id});
            co_return std::expected<void, Error>{};
        }
        co_return std::unexpected(failure);
    }
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(body->begin(), body->end());
    } catch (const nlohmann::json::exception& e) {
        co_return std::unexpected(Error::invalid_json(label, e.what()));
    }
    auto rewritten = version::model::rewrite_profile_json(std::move(value), id, game, label);
    if (!rewritten) co_return std::unexpected(rewritten.error());

    auto writing = zr_rt::spawn_blocking(
        [data_dir = context.data_dir, id, text = rewritten->dump(2)] { return write_loader_profile(data_dir, id, text); });
    auto written = co_await std::move(writing);
    if (!written) co_return std::unexpected(written.error());
    send_profile_progress(options, 1);
    ZR_INFO(fabric_log, "loader profile written", {"id", id});
    co_return std::expected<void, Error>{};
}

std::expected<void, Error> write_loader_profile(const std::filesystem::path& data_dir, const std::string& id,
                                                std::string_view text) {
    auto path = paths::version_json_path(data_dir, id);
    if (!path) return std::unexpected(path.error());
    return paths::write_file_atomic(*path, text);
}

}  // namespace zr_mc::loaders
