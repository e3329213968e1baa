// Installing a resolved version: metadata, libraries, asset objects and their old-style
// copies, the client jar and the native libraries, stage by stage with progress, timings and
// cancellation. Files already in place are only checked; offline nothing is fetched.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/install/assets.hpp"
#include "zr_mc/java/choice.hpp"
#include "zr_mc/version/model.hpp"
#include "zr_mc/version/rules.hpp"
#include "zr_net/download.hpp"

namespace zr_mc::paths {
struct GamePaths;
}
namespace zr_mc::version::resolve {
struct ResolvedVersion;
}

namespace zr_mc::java::prelaunch {
class CheckCache;
}

namespace zr_mc::install {

enum class CheckLevel : std::uint8_t { Full, SizeOnly, PresenceOnly };
enum class InstallStage : std::uint8_t { Loader, Metadata, Java, Libraries, Assets, Client, Natives, Done };

struct InstallProgress {
    InstallStage stage = InstallStage::Metadata;
    zr_net::download::DownloadProgress figures;  // Natives: files_total archives, files_done extracted
};

using ProgressSink = std::shared_ptr<std::function<void(const InstallProgress&)>>;

struct InstallContext {
    std::optional<std::filesystem::path> game_dir;  // where the resources/ copy of old versions goes
    zr_net::download::CancelToken cancel;
    unsigned concurrency = 16;  // 0 counts as 1; asset objects use twice as many
    ProgressSink progress;
    bool offline = false;
    CheckLevel check = CheckLevel::Full;  // offline always checks presence only
    // The instance's Java setting, which only the Java choice reads.
    instance::JavaSetting java_setting;
    // Checks of custom Java runtimes made before the install; one found running, its file
    // unchanged, is not run again. Null: every custom Java is run.
    const java::prelaunch::CheckCache* java_checks = nullptr;
};

// How long each phase took, for the "version ready" line.
class InstallTimings {
public:
    InstallTimings();
    // Ends the current phase under `name`; the next phase is timed from here.
    void mark(const char* name);
    const std::vector<std::pair<const char*, unsigned __int128>>& stages() const { return stages_; }
    // "metadata=120 java=3 libraries=2500".
    std::string text() const;

private:
    std::vector<std::pair<const char*, unsigned __int128>> stages_;
    std::chrono::steady_clock::time_point last_mark_;
};

// A sink that stamps every record with `stage`; null when the install has no sink.
ProgressSink stage_progress(const InstallContext& context, InstallStage stage);

// The client jar's expected digest: nothing for an absent or blank sha1.
std::optional<zr_net::hash::Checksum> expected_sha1(const version::model::Artifact& artifact);

// assets/log_configs/<file id> and its download; nothing without a client logging set-up.
std::expected<std::optional<DownloadTarget>, Error> log_config_path(const std::filesystem::path& root,
                                                                    const version::resolve::ResolvedVersion& version);

struct FileSet {
    std::vector<zr_net::download::Download> items;  // an item without addresses is made by an installer
    InstallStage stage = InstallStage::Metadata;
    unsigned concurrency = 1;
};

// Makes sure every file of the set is on disk and passes the context's check level.
boost::asio::awaitable<std::expected<void, Error>> ensure_files(const paths::GamePaths& game, const InstallContext& context,
                                                                FileSet set);

struct InstallOutcome {
    java::JavaInstall java;  // libraries and natives follow its architecture
    version::rules::Platform platform;
    std::vector<std::filesystem::path> class_path;
    std::filesystem::path natives_dir;
    std::filesystem::path client_jar;
    assets::LegacyCopyPlan asset_layout;
    std::optional<std::filesystem::path> logging_config;
    InstallTimings timings;
};

boost::asio::awaitable<std::expected<InstallOutcome, Error>> install_version(
    const paths::GamePaths& game, const InstallContext& context, const version::resolve::ResolvedVersion& version);

}  // namespace zr_mc::install
