// Installing chosen Modrinth versions, with their required dependencies, into an instance's
// mods, resourcepacks or shaderpacks folder: every file downloaded into a staging folder and
// checked against Modrinth's digest, then moved into place, older files of the same project
// taken out, and each new file recorded in the instance's add-on index.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"
#include "zr_mc/modrinth/client.hpp"
#include "zr_net/cancel.hpp"
#include "zr_net/download.hpp"
#include "zr_net/hash.hpp"
#include "zr_api/types/zr_mc.addons.install.hpp"
#include "zr_api/types/zr_mc.gamefiles.fsops.hpp"

namespace zr_mc::addons::install {

using modrinth::ModrinthClient;
using modrinth::ModrinthResolveTarget;
using modrinth::models::ModrinthFile;
using modrinth::models::ModrinthVersion;

using gamefiles::fsops::ImportKind;
// "mods", "resourcepacks", "shaderpacks".
std::string_view folder_of(ImportKind kind);

struct Resolving {};
struct Downloading {
    zr_net::download::DownloadProgress progress;
};
struct Finishing {};
using InstallEvent = std::variant<Resolving, Downloading, Finishing>;
// Called from any thread.
using InstallProgress = std::shared_ptr<std::function<void(const InstallEvent&)>>;

struct InstallOptions {
    ImportKind kind = ImportKind::Mod;
    bool with_dependencies = true;  // honoured for mods only
    unsigned concurrency = 6;       // 0 counts as 1
};

// The digest the download must match: the SHA-512 when Modrinth gives one, else the SHA-1
// (trimmed, lower case); none when it gives neither.
std::optional<zr_net::hash::Checksum> expected_hash(const ModrinthFile& file);

// Why a file name from Modrinth cannot be used in an add-on folder, or none when it can.
std::optional<std::string> unsafe_file_name(std::string_view name);

// Installs the versions into the game folder's folder of `options.kind`. Nothing is moved
// into that folder before every download has arrived whole and matched its digest; a file
// without a digest, a name that could leave the folder or an address that is not https is
// refused before anything is fetched. The index is `index::index_path_for(game_folder)`.
boost::asio::awaitable<std::expected<AddonInstallReport, Error>> install_modrinth_versions(
    std::vector<ModrinthVersion> versions, zr_net::download::CancelToken cancel, ModrinthResolveTarget target,
    std::filesystem::path game_folder, const ModrinthClient& client, InstallProgress progress = nullptr,
    InstallOptions options = {});

}  // namespace zr_mc::addons::install
