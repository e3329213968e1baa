// The game's server list, servers.dat: its entries in file order, and every tag the launcher
// does not know (of the file and of each entry) kept for the next write.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

// ServerListEntry is a page type: declared, with its JSON form, by the command schema.
#include "zr_api/types/zr_mc.server.servers_dat.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/nbt.hpp"

namespace zr_mc::server::servers_dat {

// An entry with the tags of its compound that `ServerListEntry` does not name. The page's
// form carries none of them, so an entry from the page has an empty `extra`.
struct StoredEntry {
    ServerListEntry entry;
    nbt::Compound extra;
    bool operator==(const StoredEntry&) const = default;
};

struct ServerList {
    std::vector<StoredEntry> servers;
    nbt::Compound extra;  // the root's other tags
    bool operator==(const ServerList&) const = default;
};

// The bytes of a whole file (gzip-compressed or not); an empty file is an empty list. Errors
// are the invalid-data kind ("servers.dat: ...").
std::expected<ServerList, Error> read_servers_dat(std::span<const std::uint8_t> bytes);
// The bytes of an uncompressed file; errors are "servers.dat: cannot encode: ...".
std::expected<std::vector<std::uint8_t>, Error> write_servers_dat(const ServerList& list);

// The icon's bytes: the stored text without white space, decoded as standard Base64; none
// without an icon or when it does not decode.
std::optional<std::vector<std::uint8_t>> icon_bytes(const ServerListEntry& entry);

}  // namespace zr_mc::server::servers_dat

namespace zr_mc::gamefiles::fsops {

// A missing file is an empty list; the bytes go through `read_servers_dat`. On the blocking pool.
boost::asio::awaitable<std::expected<server::servers_dat::ServerList, Error>> read_server_list(
    std::filesystem::path path);
// Encodes first (an encoding error touches nothing), then replaces the file durably.
boost::asio::awaitable<std::expected<void, Error>> write_server_list(std::filesystem::path path,
                                                                     server::servers_dat::ServerList list);

// The blocking forms, for callers already on the blocking pool.
std::expected<server::servers_dat::ServerList, Error> read_server_list_blocking(const std::filesystem::path& path);
std::expected<void, Error> write_server_list_blocking(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> bytes);

}  // namespace zr_mc::gamefiles::fsops
