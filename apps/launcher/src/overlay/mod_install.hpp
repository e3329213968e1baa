// The overlay mod before a start: the overlay jars the content publishes (and the launcher's
// own), the pick for a game version, the checked fetch of a jar into the content cache, and
// the step that puts the mod into a Fabric instance's mods folder (or takes it out) and keeps
// its record in .zorvanta/overlay-mod.json.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "commands/jobs.hpp"
#include "overlay/record.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"

namespace zr_net::client {
class HttpClient;
}

namespace zorvanta_launcher_lib::overlay {

// One downloadable file of the signed content.
struct FileRef {
    std::string path;
    std::uint64_t size = 0;
    std::string sha1;
    std::string sha256;
    std::vector<std::string> urls;
    bool operator==(const FileRef&) const = default;
};

// One build of the overlay mod.
struct OverlayJar {
    std::string minecraft;
    std::optional<std::string> range;
    std::string version;
    std::uint32_t proto = 0;
    FileRef file;
    std::string commit;
    std::optional<std::string> tested_at;
    std::optional<std::string> run;
    bool fabric_api = true;
    bool operator==(const OverlayJar&) const = default;
};

// A copy of the published list, taken under its lock.
std::vector<OverlayJar> published_overlay_jars();
// Replaces the published list when the new one differs; true when it did.
bool replace_published_overlay_jars(std::vector<OverlayJar> jars);
// The launcher's own jar: set once (later calls are ignored), none until then.
void set_own_overlay_jar(OverlayJar jar);
std::optional<OverlayJar> own_overlay_jar();

// The jar made for the game version: its `minecraft` is the version, or its `range` names
// it (versions separated by commas or spaces).
std::optional<OverlayJar> best_jar_for(std::span<const OverlayJar> jars, std::string_view game_version);

// The jar's file entry is one the launcher may fetch: a safe relative path, an https
// address, and both hashes well-formed. The error is the reason.
std::expected<void, std::string> check_overlay_jar_file(const OverlayJar& jar);

// Fetches the jar into <cache>/overlay/<sha256>.jar (kept there for later starts), checking
// its SHA-256, size and SHA-1; the jar's path or the reason it could not be had.
boost::asio::awaitable<std::expected<std::filesystem::path, std::string>> fetch_overlay_jar(
    const OverlayJar& jar, const std::filesystem::path& cache_folder, const zr_net::client::HttpClient& client,
    commands::CancelToken cancel);

// Removes leftovers of an interrupted Fabric API download ("fabric-api…" ending ".part", any
// letter case); how many went.
std::size_t remove_partial_fabric_api(const std::filesystem::path& mods_folder);

// Wanted, and one of the recorded jars is a regular file in the mods folder.
bool overlay_jar_present(bool wanted, const std::filesystem::path& game_folder);

struct InstallAnswer {
    bool fabric_api_needed = false;  // only when asking was allowed
    bool finished = false;
    bool in_place = false;
};

// Puts the fetched jar in place for a Fabric game while the overlay is wanted, and removes the
// recorded jars otherwise. Without a fetched jar a recorded one already there is used.
InstallAnswer install_overlay_mod(const std::filesystem::path& game_folder, zr_mc::loaders::LoaderKind loader,
                                  const std::optional<OverlayJar>& jar,
                                  const std::optional<std::filesystem::path>& fetched, bool wanted,
                                  bool may_ask_for_fabric_api);

// The JVM property that turns the overlay's fast packs on, when the mod is in place, the
// instance follows the official pack and both fast-pack switches are on.
std::optional<std::string> fast_packs_property(bool mod_in_place, bool official_pack, bool player_switch,
                                               bool content_flag);

}  // namespace zorvanta_launcher_lib::overlay
