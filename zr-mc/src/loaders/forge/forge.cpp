#include "zr_mc/loaders/forge/install.hpp"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <variant>

#include "text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/loaders/forge/installer.hpp"
#include "zr_mc/loaders/listing.hpp"
#include "zr_mc/loaders/profile.hpp"
#include "zr_mc/paths_async.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_mc/version/manifest.hpp"
#include "zr_mc/version/rules.hpp"
#include "zr_net/client.hpp"
#include "zr_net/hash.hpp"
#include "zr_rt/lock.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_mc::loaders::forge {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

constexpr const char* forge_log = "zr_mc::loaders::forge";
constexpr const char* marker_log = "zr_mc::loaders::forge::marker";

void send_steps(const install::InstallContext& options, std::uint64_t total, std::uint64_t done) {
    if (!options.progress || !*options.progress) return;
    install::InstallProgress record;
    record.stage = install::InstallStage::Loader;
    record.figures.files_total = total;
    record.figures.files_done = done;
    (*options.progress)(record);
}

bool marker_fits(const Marker& marker, const LoaderRequest& request) {
    return marker.format == 1 && marker.kind == request.kind && marker.minecraft == request.minecraft &&
           marker.loader == request.loader;
}

std::optional<std::string> forge_artifact_version(const std::vector<listing::VersionEntry>& list,
                                                  std::string_view minecraft, std::string_view loader) {
    for (const auto& entry : list)
        if (entry.version == loader) return entry.maven.value_or(std::string(minecraft) + "-" + std::string(loader));
    return std::nullopt;
}

struct Fetched {
    fs::path jar;
    bool fetched = false;
};

// The installer jar under libraries/, checked against the SHA-1 its repository publishes.
asio::awaitable<std::expected<Fetched, Error>> fetch_installer(const paths::GamePaths& game, const fs::path& root,
                                                               const LoaderRequest& request,
                                                               const MavenCoordinate& coordinate,
                                                               const install::InstallContext& options, bool force) {
    auto jar = safe_join_relative(root / "libraries", maven_path(coordinate));
    if (!jar) co_return std::unexpected(jar.error());
    std::error_code error;
    const bool present = fs::is_regular_file(*jar, error) && fs::file_size(*jar, error) > 0 && !error;
    if (present && !force && (options.offline || options.check != install::CheckLevel::Full))
        co_return Fetched{*jar, false};
    if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
    send_steps(options, 0, 0);
    const auto& base = request.kind == LoaderKind::Forge ? game.servers.loaders.forge_maven : game.servers.loaders.neoforge_maven;
    const auto url = maven_url(base, coordinate);
    std::optional<std::string> sha1;
    bool checksum_missing = false;
    auto asking = zr_net::client::fetch_text(*game.client, url + ".sha1");
    auto published = co_await std::move(asking);
    if (published) {
        sha1 = parse_sha1_text(*published);
    } else if (published.error().kind == zr_net::error::DownloadErrorKind::Status && published.error().status == 404) {
        checksum_missing = true;
    } else {
        auto failure = Error::from_download(published.error());
        if (failure.is_network()) co_return std::unexpected(failure);
        ZR_WARN(forge_log, "installer checksum unavailable", {"error", to_string(failure)}, {"url", url});
    }
    if (force && present) {
        fs::remove(*jar, error);
        if (error) co_return std::unexpected(Error::io(*jar, error));
    }
    zr_net::download::Download download;
    download.urls = {url};
    download.path = *jar;
    if (sha1) download.expected = zr_net::hash::Checksum{*sha1, zr_net::hash::HashKind::Sha1};
    install::FileSet set{{std::move(download)}, install::InstallStage::Loader, 1};
    auto fetching = install::ensure_files(game, options, std::move(set));
    auto done = co_await std::move(fetching);
    if (done) co_return Fetched{*jar, true};
    if (checksum_missing && done.error().kind != ErrorKind::Cancelled &&
        !(done.error().kind == ErrorKind::Network &&
          done.error().network.kind == zr_net::error::DownloadErrorKind::Cancelled)) {
        ZR_WARN(forge_log, "installer not found", {"error", to_string(done.error())}, {"url", url});
        co_return std::unexpected(Error::not_found(loader_label(request)));
    }
    co_return std::unexpected(done.error());
}

// What the modern route made: the version profile, and the files the marker is to cover.
struct RouteOutcome {
    nlohmann::json profile;
    std::vector<fs::path> files;
    std::unordered_map<std::string, std::string> sha1s;  // by the path's text
};

asio::awaitable<std::expected<RouteOutcome, Error>> modern_route(const paths::GamePaths& game, const fs::path& root,
                                                                 const install::InstallContext& options,
                                                                 const LoaderRequest& request, const fs::path& jar,
                                                                 const InstallerContents& contents,
                                                                 const version::manifest::VersionManifest* manifest) {
    const auto& [profile, version_json] = std::get<ModernInstall>(contents.profile);
    const auto name = std::string(display_name(request.kind));
    if (profile.minecraft && *profile.minecraft != request.minecraft)
        co_return std::unexpected(Error::invalid_data("this " + name + " installer is for Minecraft " + *profile.minecraft +
                                                      ", not " + request.minecraft));
    ZR_DEBUG(forge_log, "installer profile", {"id", request.id}, {"spec", static_cast<std::uint64_t>(profile.spec)},
             {"processors", static_cast<std::uint64_t>(profile.processors.size())});
    auto rewritten = version::model::rewrite_profile_json(version_json, request.id, request.minecraft, "installer version.json");
    if (!rewritten) co_return std::unexpected(rewritten.error());
    auto version = version::model::read_version_json(*rewritten);
    if (!version) co_return std::unexpected(Error::invalid_json("installer version.json", version.error()));

    RouteOutcome outcome{std::move(*rewritten), {}, {}};
    const auto libraries = root / "libraries";
    std::vector<InstallerFile> extractions;
    std::vector<zr_net::download::Download> downloads;
    auto plan = [&](const version::model::Library& library, bool from_installer) -> std::expected<void, Error> {
        if (library.clientreq == false) return {};
        if (library.rules && !library.rules->empty() &&
            !version::rules::rules_allow(*library.rules, game.platform, version::rules::RuleFeatures{}))
            return {};
        auto artifact = library_artifact(game.servers, library);
        if (!artifact) return {};
        auto destination = safe_join_relative(libraries, artifact->path);
        if (!destination) return std::unexpected(destination.error());
        if (artifact->urls.empty()) {
            if (!contents.maven_files.contains(artifact->path)) return {};
            if (std::ranges::any_of(extractions, [&](const InstallerFile& f) { return f.target == *destination; })) return {};
            std::optional<std::string> sha1;
            if (artifact->checksum && artifact->checksum->kind == zr_net::hash::HashKind::Sha1) sha1 = artifact->checksum->hex;
            extractions.push_back({"maven/" + artifact->path, *destination, sha1});
        } else if (from_installer) {
            downloads.push_back(library_download(*artifact, *destination));
            outcome.files.push_back(*destination);
            if (artifact->checksum && artifact->checksum->kind == zr_net::hash::HashKind::Sha1)
                outcome.sha1s[destination->string()] = artifact->checksum->hex;
        }
        return {};
    };
    for (const auto& library : profile.libraries)
        if (auto planned = plan(library, true); !planned) co_return std::unexpected(planned.error());
    for (const auto& library : version->libraries)
        if (auto planned = plan(library, false); !planned) co_return std::unexpected(planned.error());

    std::vector<const Processor*> selected;
    for (const auto& processor : profile.processors)
        if (runs_on_client(processor)) selected.push_back(&processor);
    const std::uint64_t total = extractions.size() + 1 + downloads.size() + selected.size();
    send_steps(options, total, 1);

    auto extracting = extract_installer_files_async(jar, extractions);
    auto extracted = co_await std::move(extracting);
    if (!extracted) co_return std::unexpected(extracted.error());
    for (const auto& file : *extracted) {
        outcome.files.push_back(file.path);
        outcome.sha1s[file.path.string()] = file.sha1;
    }
    std::uint64_t done = std::min<std::uint64_t>(total, extractions.size() + 1);
    send_steps(options, total, done);
    const auto download_count = downloads.size();
    {
        install::FileSet set{std::move(downloads), install::InstallStage::Loader, std::max(1u, options.concurrency)};
        auto fetching = install::ensure_files(game, options, std::move(set));
        auto fetched = co_await std::move(fetching);
        if (!fetched) co_return std::unexpected(fetched.error());
    }
    done = std::min<std::uint64_t>(total, done + download_count);
    send_steps(options, total, done);
    if (selected.empty()) {
        send_steps(options, total, total);
        co_return outcome;
    }
    auto data = parse_data_entries(profile.data, libraries);
    if (!data) co_return std::unexpected(data.error());

    // Outputs of an earlier install that still pass: the processors need not run again.
    auto reading = read_marker(root, request.id);
    auto earlier = co_await std::move(reading);
    bool outputs_valid = false;
    if (earlier && marker_fits(*earlier, request)) {
        auto checking = verify_marker_files(root, earlier->files,
                                            options.check == install::CheckLevel::Full ? FileCheck::Full : FileCheck::Size);
        outputs_valid = co_await std::move(checking);
    }
    if (outputs_valid) {
        ZR_INFO(forge_log, "installer outputs verified, skipping processors", {"id", request.id});
        for (const auto& file : earlier->files) {
            auto path = safe_join_relative(root, file.path);
            if (!path) co_return std::unexpected(path.error());
            outcome.files.push_back(*path);
            outcome.sha1s[path->string()] = file.sha1;
        }
    } else {
        ProcessorRun run;
        run.root = root;
        run.minecraft = request.minecraft;
        run.id = request.id;
        run.manifest = manifest;
        run.profile_minecraft = profile.minecraft;
        run.installer = jar;
        run.data = *data;
        run.processors = selected;
        run.base = done;
        run.total = total;
        auto running = run_processors(game, options, std::move(run));
        auto produced = co_await std::move(running);
        if (!produced) co_return std::unexpected(produced.error());
        outcome.files.insert(outcome.files.end(), produced->begin(), produced->end());
    }
    for (const auto& [key, value] : *data)
        if (const auto* artifact = std::get_if<ArtifactValue>(&value)) outcome.files.push_back(artifact->path);
    send_steps(options, total, total);
    co_return outcome;
}

// An old installer: the universal jar taken out of it, and each checked library kept when it
// matches one of its accepted checksums, else fetched and checked again.
asio::awaitable<std::expected<RouteOutcome, Error>> legacy_route(const paths::GamePaths& game, const fs::path& root,
                                                                 const install::InstallContext& options,
                                                                 const LoaderRequest& request, const fs::path& jar,
                                                                 const LegacyProfile& legacy) {
    auto plan = run_legacy_forge_installer(legacy.install, legacy.version_info, request.id, request.minecraft, game.servers);
    if (!plan) co_return std::unexpected(plan.error());
    const std::uint64_t total = plan->checked_libraries.size() + 2;
    send_steps(options, total, 1);
    const auto libraries = root / "libraries";
    auto universal = safe_join_relative(libraries, plan->universal_path);
    if (!universal) co_return std::unexpected(universal.error());
    RouteOutcome outcome{std::move(plan->profile), {*universal}, {}};
    {
        auto extracting = extract_installer_files_async(jar, {InstallerFile{plan->file_path, *universal, std::nullopt}});
        auto extracted = co_await std::move(extracting);
        if (!extracted) co_return std::unexpected(extracted.error());
        const auto& file = extracted->front();
        set_library_checksum(outcome.profile, plan->forge_index, file.sha1, file.size);
        outcome.sha1s[universal->string()] = file.sha1;
    }
    std::vector<std::pair<const CheckedLibrary*, fs::path>> queued;
    std::vector<zr_net::download::Download> downloads;
    for (const auto& checked : plan->checked_libraries) {
        auto destination = safe_join_relative(libraries, checked.path);
        if (!destination) co_return std::unexpected(destination.error());
        auto checking = zr_rt::spawn_blocking(
            [&destination, &checked] { return existing_file_digest(*destination, checked.checksums); });
        auto found = co_await std::move(checking);
        if (found) {
            set_library_checksum(outcome.profile, checked.index, found->first, found->second);
            continue;
        }
        std::error_code error;
        if (fs::exists(*destination, error)) {
            fs::remove(*destination, error);
            if (error) co_return std::unexpected(Error::io(*destination, error));
        }
        zr_net::download::Download download;
        download.urls = checked.urls;
        download.path = *destination;
        downloads.push_back(std::move(download));
        queued.emplace_back(&checked, *destination);
    }
    send_steps(options, total, total - queued.size());
    if (!downloads.empty()) {
        install::FileSet set{std::move(downloads), install::InstallStage::Loader, std::max(1u, options.concurrency)};
        auto fetching = install::ensure_files(game, options, std::move(set));
        auto fetched = co_await std::move(fetching);
        if (!fetched) co_return std::unexpected(fetched.error());
    }
    for (const auto& [checked, destination] : queued) {
        auto checking = zr_rt::spawn_blocking(
            [&destination, checked] { return existing_file_digest(destination, checked->checksums); });
        auto found = co_await std::move(checking);
        if (!found) {
            std::error_code ignored;
            fs::remove(destination, ignored);
            co_return std::unexpected(
                Error::invalid_data(checked->path + " does not match any checksum of the Forge profile"));
        }
        set_library_checksum(outcome.profile, checked->index, found->first, found->second);
    }
    send_steps(options, total, total);
    co_return outcome;
}

// The marker's entries: each file once, inside the data folder, sorted by path.
std::vector<MarkerFile> record_files(const fs::path& root, const RouteOutcome& outcome) {
    std::vector<MarkerFile> records;
    std::set<fs::path> seen;
    for (const auto& path : outcome.files) {
        if (!seen.insert(path).second) continue;
        auto relative = relative_slash_path(root, path);
        if (!relative) {
            ZR_WARN(marker_log, "installer output outside the data folder", {"path", path.string()});
            continue;
        }
        std::error_code error;
        if (!fs::is_regular_file(path, error)) continue;
        const auto size = fs::file_size(path, error);
        if (error) continue;
        std::string sha1;
        if (auto known = outcome.sha1s.find(path.string()); known != outcome.sha1s.end()) {
            sha1 = known->second;
        } else {
            auto digest = zr_net::hash::file_digest_blocking(path, zr_net::hash::HashKind::Sha1);
            if (!digest) continue;
            sha1 = std::move(*digest);
        }
        records.push_back({std::move(*relative), std::move(sha1), size});
    }
    std::ranges::sort(records, {}, &MarkerFile::path);
    return records;
}

}  // namespace

std::expected<MavenCoordinate, Error> installer_coordinate(const LoaderRequest& request, std::string_view installer_version) {
    std::string group = "net.neoforged", artifact = "neoforge";
    if (request.kind == LoaderKind::Forge) {
        group = "net.minecraftforge";
        artifact = "forge";
    } else if (request.minecraft == "1.20.1") {
        artifact = "forge";
    }
    return parse_coordinate(group + ":" + artifact + ":" + std::string(installer_version) + ":installer");
}

std::string loader_label(const LoaderRequest& request) {
    return std::string(display_name(request.kind)) + " " + request.loader + " for Minecraft " + request.minecraft;
}

namespace {

asio::awaitable<std::monostate> loader_install_cancelled(zr_net::download::CancelToken cancel) {
    co_await cancel.cancelled();
    co_return std::monostate{};
}

asio::awaitable<std::expected<std::string, Error>> install_forge(const paths::GamePaths& game,
                                                                 const install::InstallContext& options,
                                                                 LoaderRequest request);

}  // namespace

asio::awaitable<std::expected<std::string, Error>> ensure_forge_installed(const paths::GamePaths& game,
                                                                          const install::InstallContext& options,
                                                                          LoaderRequest request) {
    std::error_code error;
    const auto root = game.data_dir.empty() ? fs::path() : fs::absolute(game.data_dir, error);
    if (root.empty() || error) {
        auto installing = install_forge(game, options, std::move(request));
        co_return co_await std::move(installing);
    }
    // Installs of one loader version in one data folder run one after another, so that a second
    // one never sees the first one's files half-written: it waits, then finds them installed.
    auto lock = zr_rt::lock_for_path(root / "versions" / request.id);
    auto guard = lock->try_lock();
    if (!guard) {
        ZR_DEBUG(forge_log, "waiting for another install of the same loader", {"id", request.id});
        auto waiting = zr_rt::select(lock->lock(), loader_install_cancelled(options.cancel));
        auto waited = co_await std::move(waiting);
        if (waited.index() != 0) co_return std::unexpected(Error::cancelled());
        guard = std::move(std::get<0>(waited));
    }
    auto installing = install_forge(game, options, std::move(request));
    co_return co_await std::move(installing);
}

namespace {

asio::awaitable<std::expected<std::string, Error>> install_forge(const paths::GamePaths& game,
                                                                 const install::InstallContext& options,
                                                                 LoaderRequest request) {
    using Result = std::expected<std::string, Error>;
    if (game.data_dir.empty())
        co_return std::unexpected(Error::io(game.data_dir, std::string("cannot make an empty path absolute")));
    std::error_code error;
    const auto root = fs::absolute(game.data_dir, error);
    if (error) co_return std::unexpected(Error::io(game.data_dir, error));

    // Quick path: the profile and the marker of an earlier install, its files present.
    if (options.offline || options.check != install::CheckLevel::Full) {
        auto checking = check_existing_profile(game, request.id, request.minecraft);
        auto existing = co_await std::move(checking);
        const bool profile_ok = existing.has_value();
        std::optional<Marker> marker;
        if (profile_ok) {
            auto reading = read_marker(root, request.id);
            marker = co_await std::move(reading);
        }
        if (marker && marker_fits(*marker, request)) {
            auto verifying = verify_marker_files(root, marker->files, options.offline ? FileCheck::Presence : FileCheck::Size);
            const bool complete = co_await std::move(verifying);
            if (complete) {
                ZR_DEBUG(forge_log, "loader files verified, skipping the installer", {"id", request.id});
                co_return Result(request.id);
            }
        }
    }
    if (options.offline) {
        ZR_WARN(forge_log, "loader not (completely) installed and offline", {"id", request.id});
        co_return std::unexpected(Error::offline());
    }
    if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
    auto manifesting = version::manifest::fetch_version_manifest(game, false);
    auto manifest = co_await std::move(manifesting);
    if (!manifest) co_return std::unexpected(manifest.error());

    std::string installer_version;
    const auto name = std::string(display_name(request.kind));
    if (request.kind == LoaderKind::Forge) {
        auto caching = listing::read_cached_loader_versions(request.minecraft, game, request.kind);
        auto cached = co_await std::move(caching);
        std::optional<std::string> found;
        if (cached) found = forge_artifact_version(*cached, request.minecraft, request.loader);
        if (!found) {
            auto fetching = listing::fetch_loader_versions(game.servers.loaders, request.minecraft, game, request.kind);
            auto list = co_await std::move(fetching);
            if (!list) co_return std::unexpected(list.error());
            found = forge_artifact_version(*list, request.minecraft, request.loader);
        }
        if (!found) co_return std::unexpected(Error::not_found(loader_label(request)));
        installer_version = *found;
    } else if (request.kind == LoaderKind::NeoForge) {
        if (request.minecraft == "1.20.1") {
            installer_version = request.minecraft + "-" + request.loader;
        } else {
            auto prefix = listing::neoforge_version_prefix(request.minecraft);
            if (!prefix || !listing::neoforge_version_fits(request.loader, *prefix))
                co_return std::unexpected(Error::invalid_data("NeoForge " + request.loader + " is not made for Minecraft " +
                                                              request.minecraft));
            installer_version = request.loader;
        }
    } else {
        co_return std::unexpected(Error::not_supported(name + " has no installer"));
    }
    auto coordinate = installer_coordinate(request, installer_version);
    if (!coordinate) co_return std::unexpected(coordinate.error());
    auto fetching = fetch_installer(game, root, request, *coordinate, options, false);
    auto fetched = co_await std::move(fetching);
    if (!fetched) co_return std::unexpected(fetched.error());
    auto reading = read_installer_async(fetched->jar);
    auto contents = co_await std::move(reading);
    if (!contents && !fetched->fetched &&
        (contents.error().kind == ErrorKind::InvalidJson || contents.error().kind == ErrorKind::Archive)) {
        ZR_WARN(forge_log, "cached installer is unreadable, downloading it again", {"error", to_string(contents.error())});
        auto again = fetch_installer(game, root, request, *coordinate, options, true);
        fetched = co_await std::move(again);
        if (!fetched) co_return std::unexpected(fetched.error());
        auto rereading = read_installer_async(fetched->jar);
        contents = co_await std::move(rereading);
    }
    if (!contents) co_return std::unexpected(contents.error());
    std::expected<RouteOutcome, Error> outcome = std::unexpected(Error::cancelled());
    if (std::holds_alternative<ModernInstall>(contents->profile)) {
        auto routing = modern_route(game, root, options, request, fetched->jar, *contents, &*manifest);
        outcome = co_await std::move(routing);
    } else {
        auto routing = legacy_route(game, root, options, request, fetched->jar, std::get<LegacyProfile>(contents->profile));
        outcome = co_await std::move(routing);
    }
    if (!outcome) co_return std::unexpected(outcome.error());

    if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
    auto recording = zr_rt::spawn_blocking([&root, &outcome] { return record_files(root, *outcome); });
    auto files = co_await std::move(recording);
    Marker marker{1, request.kind, request.minecraft, request.loader, std::move(files)};
    auto writing = zr_rt::spawn_blocking([&root, &request, &marker] { return write_marker(root, request.id, marker); });
    auto written = co_await std::move(writing);
    if (!written) co_return std::unexpected(written.error());
    auto profile_text = outcome->profile.dump(2);
    auto saving = zr_rt::spawn_blocking(
        [&root, &request, &profile_text] { return write_loader_profile(root, request.id, profile_text); });
    auto saved = co_await std::move(saving);
    if (!saved) co_return std::unexpected(saved.error());
    ZR_INFO(forge_log, "loader profile written", {"id", request.id}, {"installer", fetched->jar.string()});
    co_return Result(request.id);
}

}  // namespace

}  // namespace zr_mc::loaders::forge
