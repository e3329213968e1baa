// The overlay stage of a start: the overlay mod's jar fetched and put in place for a Fabric
// game while the overlay is wanted (Fabric API with it), or taken out. It never fails a start;
// the game then starts without the overlay.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "commands/jobs.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_net::client {
class HttpClient;
}

namespace zorvanta_launcher_lib::commands::launch {

// Installs Fabric API into the game's mods folder, advancing the counter while it downloads;
// the installed items' names or the error's text. It stops when its token is cancelled.
using FabricApiInstall = std::function<boost::asio::awaitable<std::expected<std::vector<std::string>, std::string>>(
    std::shared_ptr<std::atomic<std::uint64_t>> progress, CancelToken cancel)>;

// The Modrinth project of Fabric API.
inline constexpr const char* fabric_api_project = "P7dR8mSH";

// The install of the newest Fabric API that fits the instance's game version and the Fabric
// loader, from the game paths' Modrinth address with their HTTP client, into the game folder's
// mods folder, recorded in the instance's add-on index. A game version without a fitting
// Fabric API gives "Fabric API for this version not found".
FabricApiInstall fabric_api_install_for(zr_mc::paths::GamePaths game, zr_mc::instance::Instance instance,
                                        std::filesystem::path game_folder);

struct OverlayFlags {
    bool ready = false;         // the install step finished: the bridge may open
    bool mod_in_place = false;  // the overlay mod is in the mods folder for this start
};

// The wait on a Fabric API install: given up when it took too long in all, or when its
// progress counter stood still too long.
struct FabricApiLimits {
    std::chrono::steady_clock::duration tick = std::chrono::milliseconds(500);
    std::chrono::steady_clock::duration stall = std::chrono::seconds(15);
    std::chrono::steady_clock::duration total = std::chrono::seconds(150);
    std::chrono::steady_clock::duration wind_down = std::chrono::seconds(2);  // for a stopped install to end
};

class FabricApiWatch {
public:
    using Clock = std::chrono::steady_clock;
    using Limits = FabricApiLimits;
    enum class Verdict { Waiting, Stalled, TookTooLong };

    FabricApiWatch(Clock::time_point start, std::uint64_t count, Limits limits = {})
        : start_(start), last_progress_(start), count_(count), limits_(limits) {}
    // One tick with the counter's value now.
    Verdict at(Clock::time_point now, std::uint64_t count);

private:
    Clock::time_point start_;
    Clock::time_point last_progress_;
    std::uint64_t count_;
    Limits limits_;
};

struct OverlayStageInputs {
    std::filesystem::path game_folder;
    std::filesystem::path cache_folder;  // the content cache; jars go under its "overlay" folder
    const zr_net::client::HttpClient* client = nullptr;
    bool beside = false;  // another game of this folder runs: nothing is changed
    CancelToken cancel;
    // None: Fabric API cannot be installed here, and the game starts without the overlay.
    FabricApiInstall install_fabric_api{};
    FabricApiLimits fabric_api_limits{};
};

boost::asio::awaitable<OverlayFlags> overlay_stage(const zr_mc::instance::Instance& instance, OverlayStageInputs inputs);

}  // namespace zorvanta_launcher_lib::commands::launch
