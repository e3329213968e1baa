// The asset index (every asset name to its content-addressed object), the downloads of its
// objects, and the copies under their names that old game versions read.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_net/download.hpp"

namespace zr_mc {
struct GameServers;
}
namespace zr_mc::version::resolve {
struct ResolvedVersion;
}

namespace zr_mc::install {

// A place for a file, and the download that fills it when its record names an address.
struct DownloadTarget {
    std::filesystem::path path;
    std::optional<zr_net::download::Download> item;
};

}  // namespace zr_mc::install

namespace zr_mc::install::assets {

struct AssetObject {
    std::string hash;
    std::uint64_t size = 0;
};

struct AssetIndex {
    std::map<std::string, AssetObject> objects;  // by name, in byte order
    bool map_to_resources = false;
    bool is_virtual = false;
};

// The hash-only reading the shared-files scan uses: name to hash.
struct AssetIndexFile {
    std::map<std::string, std::string> objects;
};

std::expected<AssetIndex, std::string> parse_asset_index(std::string_view text);
std::expected<AssetIndexFile, std::string> parse_asset_index_file(std::string_view text);
// The installed index; a missing file is an empty index.
boost::asio::awaitable<std::expected<AssetIndex, Error>> read_asset_index(std::filesystem::path path);

// The version's asset index id: its assetIndex id, else its `assets`, else "legacy".
std::string asset_index_id(const version::resolve::ResolvedVersion& version);
std::expected<std::filesystem::path, Error> asset_index_path(const std::filesystem::path& root, std::string_view id);
std::expected<std::filesystem::path, Error> asset_virtual_dir(const std::filesystem::path& root, std::string_view id);
std::expected<DownloadTarget, Error> asset_index_target(const std::filesystem::path& root,
                                                        const version::resolve::ResolvedVersion& version);
// One download per distinct object, in name order, from `base`/<first two>/<hash>.
std::expected<std::vector<zr_net::download::Download>, Error> object_downloads(const std::filesystem::path& root,
                                                                               std::string_view base,
                                                                               const AssetIndex& index);

enum class LegacyMode : std::uint8_t { None, Virtual, Resources };

struct LegacyCopyPlan {
    std::string index_id;
    std::filesystem::path assets_dir;
    std::optional<std::filesystem::path> virtual_dir;  // in Virtual mode
    LegacyMode mode = LegacyMode::None;
};

std::expected<LegacyCopyPlan, Error> legacy_copy_plan(const std::filesystem::path& root, std::string_view index_id,
                                                      const AssetIndex& index);

struct CopyEntry {
    std::filesystem::path source;
    std::filesystem::path destination;
    std::uint64_t size = 0;
};

// Every (object, destination, size) of the plan's mode, in name order; `game_dir` is needed
// in Resources mode. Refuses an invalid hash or a name that would leave the copy folder.
std::expected<std::vector<CopyEntry>, Error> legacy_copies(const std::filesystem::path& root, const LegacyCopyPlan& plan,
                                                           const AssetIndex& index,
                                                           const std::optional<std::filesystem::path>& game_dir);

}  // namespace zr_mc::install::assets

namespace zr_mc::install {

// Puts `source` at `target` as a hard link (a symbolic link as source is linked itself, not
// followed), or, where no link can be made, as a copy written through a temporary file; what
// was at the target is replaced. Blocking.
std::expected<void, Error> link_or_copy(const std::filesystem::path& source, const std::filesystem::path& target);

// Puts one file in place: leaves a regular file of the right size alone, else replaces it by
// a hard link (when allowed and possible) or a copy. Blocking.
std::expected<void, Error> link_or_copy(const std::filesystem::path& source, const std::filesystem::path& destination,
                                        std::uint64_t size, bool allow_link);

}  // namespace zr_mc::install
