// One edit of an instance's server list as the page makes it, over the listed (not hidden)
// entries of servers.dat; and the address form the game accepts for a server.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

// ServerEdit is a page type: declared, with its JSON form, by the command schema.
#include "zr_api/types/zr_mc.server.edit.hpp"
#include "zr_api/types/zr_mc.server.servers_dat.hpp"
#include "zr_mc/server/servers_dat.hpp"

namespace zr_mc {

// The text without leading and trailing Unicode white space (U+0009-U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_white_space(std::string_view text);

}  // namespace zr_mc

namespace zr_mc::server {

struct PingAddress {
    std::string host;
    std::uint16_t port = 25565;
    bool operator==(const PingAddress&) const = default;
};

// A host, a host and ":port", or a bracketed IPv6 address with an optional ":port"; trailing
// dots of the host dropped. None for anything else.
std::optional<PingAddress> parse_server_address(std::string_view text);

}  // namespace zr_mc::server

namespace zr_mc::server::edit {

enum class EditErrorKind : std::uint8_t { InvalidAddress, Duplicate, Changed };

struct EditError {
    EditErrorKind kind;
    std::string text;  // "not a server address: ...", "a listed server already has ...", ...
};

// Applies one edit to the list in memory; answers the entry a removal took off. A refused edit
// leaves the list as it was.
std::expected<std::optional<servers_dat::ServerListEntry>, EditError> apply_edits(servers_dat::ServerList& list,
                                                                                  const ServerEdit& edit);

}  // namespace zr_mc::server::edit
