#include "zr_mc/install/install.hpp"

#include "files.hpp"
#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/natives.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/loaders/forge/libraries.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_mc/version/resolve.hpp"

#include <zr_log/log.hpp>
#include <zr_rt/runtime.hpp>

#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace zr_mc::install {
namespace {

constexpr std::string_view log_target = "zr_mc::install";

using zr_net::download::Download;
using zr_net::hash::VerifyMode;

VerifyMode verify_mode(CheckLevel level) {
    switch (level) {
        case CheckLevel::Full: return VerifyMode::Full;
        case CheckLevel::SizeOnly: return VerifyMode::Size;
        case CheckLevel::PresenceOnly: return VerifyMode::Exists;
    }
    return VerifyMode::Full;
}

CheckLevel effective_level(const InstallContext& context) {
    return context.offline ? CheckLevel::PresenceOnly : context.check;
}

std::string_view stage_name(InstallStage stage) {
    switch (stage) {
        case InstallStage::Loader: return "Loader";
        case InstallStage::Metadata: return "Metadata";
        case InstallStage::Java: return "Java";
        case InstallStage::Libraries: return "Libraries";
        case InstallStage::Assets: return "Assets";
        case InstallStage::Client: return "Client";
        case InstallStage::Natives: return "Natives";
        case InstallStage::Done: return "Done";
    }
    return "Done";
}

void announce(const InstallContext& context, InstallStage stage, zr_net::download::DownloadProgress figures = {}) {
    if (context.progress) (*context.progress)(InstallProgress{stage, figures});
}

Error from_download(const zr_net::error::DownloadError& error) {
    if (error.kind == zr_net::error::DownloadErrorKind::Cancelled) return Error::cancelled();
    return Error::from_download(error);
}

std::string to_text(unsigned __int128 value) {
    if (value == 0) return "0";
    std::string digits;
    while (value > 0) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    return digits;
}

// The own jar from the jar of the version it names: a hard link, else a whole copy written
// through a temporary file, so a shared jar is never written in place.
std::expected<void, Error> place_own_jar(const std::filesystem::path& source, const std::filesystem::path& own) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(own.parent_path(), error);
    if (error) return std::unexpected(Error::io(own.parent_path(), error));
    if (fs::exists(fs::symlink_status(own, error))) {
        fs::remove(own, error);
        if (error) return std::unexpected(Error::io(own, error));
    }
    fs::create_hard_link(source, own, error);
    if (!error) return {};
    auto bytes = files::read_if_present(source);
    if (!bytes) return std::unexpected(bytes.error());
    if (!*bytes) return std::unexpected(Error::io(source, std::make_error_code(std::errc::no_such_file_or_directory)));
    return paths::write_file_atomic(own, std::string_view(**bytes));
}

// Size and presence checks with one stat call each: what a launch of an installed version pays
// for every file, so it stays at the cost of the stat itself.
bool passes_without_digest(const Download& item, VerifyMode mode) {
    struct stat info {};
    if (::stat(item.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return mode == VerifyMode::Exists || !item.size || static_cast<std::uint64_t>(info.st_size) == *item.size;
}

// The items of a set that do not pass `mode` yet. One blocking job checks them all, spread over
// the cores when there are many: size and presence checks are a stat each, digest checks read
// the whole file. The download layer then gets only what is missing, and a second install
// costs the checks alone.
std::vector<Download> not_in_place(std::vector<Download> items, VerifyMode mode, const zr_net::download::CancelToken& cancel) {
    std::vector<char> passes(items.size(), 0);
    auto passes_now = [&](std::size_t i) {
        return mode == VerifyMode::Full
                   ? zr_net::hash::file_matches_blocking(items[i].path, items[i].size, items[i].expected, mode)
                   : passes_without_digest(items[i], mode);
    };
    // A set whose first files all fail is taken for a fresh install and handed over whole:
    // the download layer checks every file itself before fetching it, so a pass over the rest
    // here would only repeat those checks ahead of the transfers.
    constexpr std::size_t sample = 16;
    bool any_in_place = false;
    for (std::size_t i = 0; i < std::min(sample, items.size()); ++i) {
        if (cancel.is_cancelled()) return items;
        passes[i] = passes_now(i);
        any_in_place = any_in_place || passes[i];
    }
    if (!any_in_place) return items;
    std::atomic<std::size_t> next{std::min(sample, items.size())};
    auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < items.size();) {
            if (cancel.is_cancelled()) return;
            passes[i] = passes_now(i);
        }
    };
    // A digest spreads over the cores from 64 files on; a stat is so short that a helper thread
    // pays off only for a few hundred of them.
    std::size_t per_thread = mode == VerifyMode::Full ? 64 : 512;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, (items.size() + per_thread - 1) / per_thread));
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work);
        work();
    }
    std::vector<Download> pending;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!passes[i]) pending.push_back(std::move(items[i]));
    return pending;
}

paths::Arch platform_arch(java::Arch arch) {
    switch (arch) {
        case java::Arch::X86: return paths::Arch::X86;
        case java::Arch::X86_64: return paths::Arch::X86_64;
        case java::Arch::Arm: return paths::Arch::Arm;
        case java::Arch::Aarch64: return paths::Arch::Aarch64;
    }
    return paths::Arch::Other;
}

}  // namespace

InstallTimings::InstallTimings() : last_mark_(std::chrono::steady_clock::now()) {}

void InstallTimings::mark(const char* name) {
    auto now = std::chrono::steady_clock::now();
    unsigned __int128 milliseconds = 0;
    if (now > last_mark_) {
        auto elapsed = now - last_mark_;
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
        auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
        milliseconds = static_cast<unsigned __int128>(seconds.count()) * 1000 +
                       static_cast<unsigned __int128>(nanos.count() / 1'000'000);
    }
    stages_.emplace_back(name, milliseconds);
    last_mark_ = now;
}

std::string InstallTimings::text() const {
    std::string out;
    for (const auto& [name, milliseconds] : stages_) {
        if (!out.empty()) out += ' ';
        out += std::string(name) + "=" + to_text(milliseconds);
    }
    return out;
}

ProgressSink stage_progress(const InstallContext& context, InstallStage stage) {
    if (!context.progress) return nullptr;
    return std::make_shared<std::function<void(const InstallProgress&)>>(
        [sink = context.progress, stage](const InstallProgress& record) {
            auto stamped = record;
            stamped.stage = stage;
            (*sink)(stamped);
        });
}

std::optional<zr_net::hash::Checksum> expected_sha1(const version::model::Artifact& artifact) {
    if (!artifact.sha1 || text::is_blank(*artifact.sha1)) return std::nullopt;
    return zr_net::hash::Checksum{text::ascii_lower(text::trim(*artifact.sha1)), zr_net::hash::HashKind::Sha1};
}

std::expected<std::optional<DownloadTarget>, Error> log_config_path(const std::filesystem::path& root,
                                                                    const version::resolve::ResolvedVersion& version) {
    if (!version.logging || !version.logging->client || !version.logging->client->file)
        return std::optional<DownloadTarget>{};
    const auto& file = *version.logging->client->file;
    auto checked = check_component(file.id);
    if (!checked) return std::unexpected(checked.error());
    DownloadTarget target{root / "assets" / "log_configs" / file.id, std::nullopt};
    if (file.url && !text::is_blank(*file.url)) {
        // A blank digest is no digest: a file could never verify against an empty one.
        auto item = Download::with_sha1(*file.url, target.path, file.sha1.value_or(""));
        item.size = file.size;
        target.item = std::move(item);
    }
    return std::optional<DownloadTarget>(std::move(target));
}

boost::asio::awaitable<std::expected<void, Error>> ensure_files(const paths::GamePaths& game, const InstallContext& context,
                                                                FileSet set) {
    if (context.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
    announce(context, set.stage);
    auto level = effective_level(context);
    std::vector<Download> generated, downloadable;
    downloadable.reserve(set.items.size());
    for (auto& item : set.items) (item.urls.empty() ? generated : downloadable).push_back(std::move(item));

    auto mode = verify_mode(level);
    for (const auto& item : generated) {
        bool ok = co_await zr_net::hash::file_matches(item.path, item.size, item.expected, mode);
        if (!ok) {
            ZR_WARN(log_target, "generated library is missing or damaged", {"path", item.path});
            co_return std::unexpected(Error::not_found(item.path.string() + " (created by the mod loader installer)"));
        }
    }
    if (!context.offline) {
        auto check = [&downloadable, mode, &context] { return not_in_place(std::move(downloadable), mode, context.cancel); };
        auto pending = co_await zr_rt::spawn_blocking(check);
        if (context.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
        if (pending.empty()) co_return std::expected<void, Error>{};
        zr_net::download::DownloadOptions options;
        options.concurrency = std::max(1u, set.concurrency);
        options.verify = mode;
        options.cancel = context.cancel;
        if (auto sink = stage_progress(context, set.stage))
            options.progress = std::make_shared<std::function<void(const zr_net::download::DownloadProgress&)>>(
                [sink](const zr_net::download::DownloadProgress& figures) { (*sink)(InstallProgress{{}, figures}); });
        auto done = co_await zr_net::download::download_all(std::move(pending), *game.client, options);
        if (!done) co_return std::unexpected(from_download(done.error()));
        co_return std::expected<void, Error>{};
    }
    // Offline: presence checks only; a stat per file, so one blocking job serves thousands.
    auto check_all = [&downloadable, mode] {
        std::vector<std::filesystem::path> absent;
        for (const auto& item : downloadable)
            if (!zr_net::hash::file_matches_blocking(item.path, item.size, item.expected, mode)) absent.push_back(item.path);
        return absent;
    };
    auto missing = co_await zr_rt::spawn_blocking(check_all);
    if (!missing.empty()) {
        ZR_WARN(log_target, "files missing in offline mode", {"stage", stage_name(set.stage)},
                {"missing", missing.size()}, {"first", missing.front()});
        co_return std::unexpected(Error::offline());
    }
    co_return std::expected<void, Error>{};
}

boost::asio::awaitable<std::expected<InstallOutcome, Error>> install_version(
    const paths::GamePaths& game, const InstallContext& context, const version::resolve::ResolvedVersion& version) {
    using Result = std::expected<InstallOutcome, Error>;
    auto started = std::chrono::steady_clock::now();
    unsigned concurrency = std::max(1u, context.concurrency);
    InstallOutcome outcome;
    const auto& root = game.data_dir;

    // Metadata: the asset index and the logging configuration.
    auto index_target = assets::asset_index_target(root, version);
    if (!index_target) co_return std::unexpected(index_target.error());
    auto logging = log_config_path(root, version);
    if (!logging) co_return std::unexpected(logging.error());
    FileSet metadata{{}, InstallStage::Metadata, concurrency};
    if (index_target->item) metadata.items.push_back(*index_target->item);
    if (*logging && (*logging)->item) metadata.items.push_back(*(*logging)->item);
    if (auto done = co_await ensure_files(game, context, std::move(metadata)); !done)
        co_return std::unexpected(done.error());
    auto index = co_await assets::read_asset_index(index_target->path);
    if (!index) co_return std::unexpected(index.error());
    if (*logging) {
        std::error_code error;
        if (std::filesystem::is_regular_file((*logging)->path, error)) outcome.logging_config = (*logging)->path;
    }
    outcome.timings.mark("metadata");
    if (context.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());

    // Java: the instance's own, else the launcher's runtime of the version's component. A check
    // level other than the full one takes an installed runtime as it is.
    announce(context, InstallStage::Java);
    java::runtime::EnsureOptions java_options;
    if (auto sink = stage_progress(context, InstallStage::Java))
        java_options.progress = std::make_shared<std::function<void(const zr_net::download::DownloadProgress&)>>(
            [sink](const zr_net::download::DownloadProgress& figures) { (*sink)(InstallProgress{{}, figures}); });
    java_options.cancel = context.cancel;
    java_options.prefer_installed = effective_level(context) != CheckLevel::Full;
    java_options.offline = context.offline;
    auto choosing = java::select_java(game, version, context.java_setting, java_options, context.java_checks);
    auto chosen = co_await std::move(choosing);
    if (!chosen) co_return std::unexpected(chosen.error());
    outcome.java = std::move(*chosen);
    outcome.timings.mark("java");

    // Libraries, for the platform with the chosen Java's architecture.
    outcome.platform = game.platform;
    if (outcome.java.arch) outcome.platform = game.platform.with_arch(platform_arch(*outcome.java.arch));
    auto plan = loaders::forge::install_libraries(root, game.servers, version, outcome.platform);
    if (!plan) co_return std::unexpected(plan.error());
    FileSet library_set{plan->downloads, InstallStage::Libraries, concurrency};
    if (auto done = co_await ensure_files(game, context, std::move(library_set)); !done)
        co_return std::unexpected(done.error());
    outcome.timings.mark("libraries");

    // Asset objects, then the copies old versions read.
    auto objects = assets::object_downloads(root, game.servers.asset_objects, *index);
    if (!objects) co_return std::unexpected(objects.error());
    FileSet asset_set{std::move(*objects), InstallStage::Assets, concurrency * 2};
    if (auto done = co_await ensure_files(game, context, std::move(asset_set)); !done)
        co_return std::unexpected(done.error());
    auto index_id = assets::asset_index_id(version);
    auto layout = assets::legacy_copy_plan(root, index_id, *index);
    if (!layout) co_return std::unexpected(layout.error());
    outcome.asset_layout = *layout;
    if (layout->mode == assets::LegacyMode::Resources && !context.game_dir)
        ZR_WARN(log_target, "no game directory given; skipping resources copy", {"index", index_id});
    auto copies = assets::legacy_copies(root, *layout, *index, context.game_dir);
    if (!copies) co_return std::unexpected(copies.error());
    if (!copies->empty()) {
        bool allow_link = layout->mode == assets::LegacyMode::Virtual;
        const auto& cancel = context.cancel;
        auto copy_all = [&copies, allow_link, &cancel]() -> std::expected<void, Error> {
            for (const auto& entry : *copies) {
                if (cancel.is_cancelled()) return std::unexpected(Error::cancelled());
                if (auto placed = link_or_copy(entry.source, entry.destination, entry.size, allow_link); !placed)
                    return placed;
            }
            return {};
        };
        auto copied = co_await zr_rt::spawn_blocking(copy_all);
        if (!copied) co_return std::unexpected(copied.error());
    }
    outcome.timings.mark("assets");

    // Client jar.
    auto own_jar = paths::version_jar_path(root, version.id);
    if (!own_jar) co_return std::unexpected(own_jar.error());
    outcome.client_jar = *own_jar;
    if (version.client && version.client->url && !text::is_blank(*version.client->url)) {
        auto source = *own_jar;
        if (version.jar != version.id) {
            auto named = paths::version_jar_path(root, version.jar);
            if (!named) co_return std::unexpected(named.error());
            source = *named;
        }
        Download item = Download::from_url(*version.client->url, source);
        item.size = version.client->size;
        item.expected = expected_sha1(*version.client);
        FileSet client_set;
        client_set.items.push_back(item);
        client_set.stage = InstallStage::Client;
        if (auto done = co_await ensure_files(game, context, std::move(client_set)); !done)
            co_return std::unexpected(done.error());
        if (source != *own_jar) {
            auto mode = verify_mode(effective_level(context));
            auto place = [&]() -> std::expected<void, Error> {
                if (zr_net::hash::file_matches_blocking(*own_jar, item.size, item.expected, mode)) return {};
                return place_own_jar(source, *own_jar);
            };
            auto placed = co_await zr_rt::spawn_blocking(place);
            if (!placed) co_return std::unexpected(placed.error());
        }
    } else {
        announce(context, InstallStage::Client);
        std::error_code error;
        if (!std::filesystem::is_regular_file(*own_jar, error)) {
            if (context.offline) co_return std::unexpected(Error::offline());
            co_return std::unexpected(Error::not_found(own_jar->string()));
        }
    }
    outcome.timings.mark("client");
    if (context.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());

    // Native libraries.
    const auto& jars = plan->natives;
    zr_net::download::DownloadProgress natives_figures;
    natives_figures.files_total = jars.size();
    announce(context, InstallStage::Natives, natives_figures);
    auto key = natives::natives_key(root, version, outcome.platform, jars);
    auto folder = paths::natives_dir(root, key);
    if (!folder) co_return std::unexpected(folder.error());
    outcome.natives_dir = *folder;
    auto subdirs = natives::natives_subdirs(version);
    auto library_subdir = natives::library_path_subdir(version);
    natives::NativesJob job{*folder, std::move(subdirs), std::move(library_subdir), jars, context.cancel, {}};
    if (context.progress)
        job.progress = [progress = context.progress](std::uint64_t done, std::uint64_t total) {
            (*progress)(InstallProgress{InstallStage::Natives, {total, done, 0, 0, 0, 0}});
        };
    auto unpack_all = [&job] { return natives::run_natives_job(job); };
    auto extracted = co_await zr_rt::spawn_blocking(unpack_all);
    if (!extracted) co_return std::unexpected(extracted.error());
    outcome.timings.mark("natives");

    announce(context, InstallStage::Done);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    ZR_INFO(log_target, "version ready", {"version", version.id}, {"java", outcome.java.path},
            {"elapsed_ms", static_cast<std::uint64_t>(elapsed.count())}, {"stages", outcome.timings.text()},
            {"offline", context.offline});

    outcome.class_path = plan->class_path;
    bool listed = false;
    for (const auto& entry : outcome.class_path) listed = listed || entry.lexically_normal() == own_jar->lexically_normal();
    if (!listed) outcome.class_path.push_back(*own_jar);
    co_return Result(std::move(outcome));
}

}  // namespace zr_mc::install
