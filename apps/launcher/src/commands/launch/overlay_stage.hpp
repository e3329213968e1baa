// The overlay stage of a start: the overlay mod's jar fetched and put in place for a Fabric
// game while the overlay is wanted (Fabric API with it), or taken out. It never fails a start;
// the game then starts without the overlay.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "commands/jobs.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_net::client {
class HttpClient;
}

namespace zorvanta_launcher_lib::commands::launch {

struct OverlayFlags {
    bool ready = false;         // the install step finished: the bridge may open
    bool mod_in_place = false;  // the overlay mod is in the mods folder for this start
};

struct OverlayStageInputs {
    std::filesystem::path game_folder;
    std::filesystem::path cache_folder;  // the content cache; jars go under its "overlay" folder
    const zr_net::client::HttpClient* client = nullptr;
    bool beside = false;  // another game of this folder runs: nothing is changed
    CancelToken cancel;
};

boost::asio::awaitable<OverlayFlags> overlay_stage(const zr_mc::instance::Instance& instance, OverlayStageInputs inputs);

}  // namespace zorvanta_launcher_lib::commands::launch
