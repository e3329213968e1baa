#include "zr_mc/server/edit.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

namespace zr_mc {

namespace {

// Decodes one UTF-8 code point at `at`; a broken byte counts as one code point of its own.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 1;
    if (at + length > text.size()) length = 1;
    char32_t value = length == 1 ? byte : byte & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    return value;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

std::size_t code_points(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) next_code_point(text, at);
    return count;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto at = begin;
        if (!is_white_space(next_code_point(text, at))) break;
        begin = at;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        bool blank = is_white_space(next_code_point(text, at));
        if (!blank) end = at;
    }
    return text.substr(begin, end - begin);
}

}  // namespace zr_mc

namespace zr_mc::server {

std::optional<PingAddress> parse_server_address(std::string_view text) {
    auto trimmed = trim_white_space(text);
    if (trimmed.empty()) return std::nullopt;
    for (std::size_t at = 0; at < trimmed.size();) {
        auto c = next_code_point(trimmed, at);
        if (is_white_space(c) || is_control(c)) return std::nullopt;
    }
    std::string_view host;
    std::optional<std::string_view> port_text;
    if (trimmed.front() == '[') {
        auto close = trimmed.find(']', 1);
        if (close == std::string_view::npos) return std::nullopt;
        host = trimmed.substr(1, close - 1);
        if (close + 1 < trimmed.size()) {
            if (trimmed[close + 1] != ':') return std::nullopt;
            port_text = trimmed.substr(close + 2);
        }
    } else {
        auto colons = std::count(trimmed.begin(), trimmed.end(), ':');
        if (colons == 1) {
            auto colon = trimmed.find(':');
            host = trimmed.substr(0, colon);
            port_text = trimmed.substr(colon + 1);
        } else {
            host = trimmed;
        }
    }
    if (host.empty()) return std::nullopt;
    PingAddress address;
    if (port_text) {
        auto digits = *port_text;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        auto first = digits.find_first_not_of('0');
        digits = first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
        unsigned value = 0;
        if (digits.size() > 5 || std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc())
            return std::nullopt;
        if (value < 1 || value > 65535) return std::nullopt;
        address.port = static_cast<std::uint16_t>(value);
    }
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty()) return std::nullopt;
    address.host = std::string(host);
    return address;
}

}  // namespace zr_mc::server


namespace zr_mc::server::edit {

namespace {

using servers_dat::ServerList;
using servers_dat::ServerListEntry;
using servers_dat::StoredEntry;

constexpr std::size_t longest_name = 64;

bool same_address(std::string_view a, std::string_view b) {
    a = trim_white_space(a);
    b = trim_white_space(b);
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// File positions of the listed entries, in order.
std::vector<std::size_t> listed(const ServerList& list) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < list.servers.size(); ++i)
        if (!list.servers[i].entry.hidden) positions.push_back(i);
    return positions;
}

std::expected<std::string, EditError> valid_address(std::string_view address) {
    auto trimmed = trim_white_space(address);
    if (code_points(trimmed) >= 256 || !parse_server_address(trimmed))
        return std::unexpected(EditError{EditErrorKind::InvalidAddress, "not a server address: " + std::string(trimmed)});
    return std::string(trimmed);
}

std::expected<void, EditError> no_duplicate(const ServerList& list, std::string_view address,
                                            std::optional<std::size_t> except = std::nullopt) {
    for (auto i : listed(list))
        if (i != except && same_address(list.servers[i].entry.ip, address))
            return std::unexpected(
                EditError{EditErrorKind::Duplicate, "a listed server already has the address " + std::string(address)});
    return {};
}

std::expected<std::size_t, EditError> locate(const ServerList& list, std::uint32_t index, std::string_view was) {
    auto positions = listed(list);
    if (index < positions.size() && same_address(list.servers[positions[index]].entry.ip, was)) return positions[index];
    for (auto i : positions)
        if (same_address(list.servers[i].entry.ip, was)) return i;
    return std::unexpected(EditError{EditErrorKind::Changed, "no listed server at " + std::to_string(index) +
                                                                 " (or anywhere) has the address " + std::string(was)});
}

std::string normal_name(std::string_view name, std::string_view address) {
    auto trimmed = trim_white_space(name);
    if (trimmed.empty()) trimmed = address;
    std::size_t at = 0;
    for (std::size_t count = 0; at < trimmed.size() && count < longest_name; ++count) next_code_point(trimmed, at);
    return std::string(trimmed.substr(0, at));
}

}  // namespace

std::expected<std::optional<ServerListEntry>, EditError> apply_edits(ServerList& list, const ServerEdit& edit) {
    using Answer = std::expected<std::optional<ServerListEntry>, EditError>;
    if (const auto* add = std::get_if<ServerEdit::Add>(&edit.value)) {
        auto address = valid_address(add->address);
        if (!address) return std::unexpected(address.error());
        if (auto free = no_duplicate(list, *address); !free) return std::unexpected(free.error());
        StoredEntry entry;
        entry.entry.name = normal_name(add->name, *address);
        entry.entry.ip = *address;
        list.servers.push_back(std::move(entry));
        return Answer{std::nullopt};
    }
    if (const auto* update = std::get_if<ServerEdit::Update>(&edit.value)) {
        auto at = locate(list, update->index, update->was);
        if (!at) return std::unexpected(at.error());
        auto address = valid_address(update->address);
        if (!address) return std::unexpected(address.error());
        if (auto free = no_duplicate(list, *address, *at); !free) return std::unexpected(free.error());
        auto& entry = list.servers[*at].entry;
        if (!same_address(entry.ip, *address)) {
            entry.icon.reset();
            entry.accept_textures.reset();
        }
        entry.name = normal_name(update->name, *address);
        entry.ip = *address;
        return Answer{std::nullopt};
    }
    if (const auto* remove = std::get_if<ServerEdit::Remove>(&edit.value)) {
        auto at = locate(list, remove->index, remove->was);
        if (!at) return std::unexpected(at.error());
        auto taken = std::move(list.servers[*at].entry);
        list.servers.erase(list.servers.begin() + static_cast<std::ptrdiff_t>(*at));
        return Answer{std::move(taken)};
    }
    const auto& restore = std::get<ServerEdit::Restore>(edit.value);
    auto address = valid_address(restore.server.ip);
    if (!address) return std::unexpected(address.error());
    if (auto free = no_duplicate(list, *address); !free) return std::unexpected(free.error());
    StoredEntry entry{restore.server, {}};
    entry.entry.ip = *address;
    entry.entry.name = normal_name(restore.server.name, *address);
    auto positions = listed(list);
    auto where = restore.index < positions.size() ? list.servers.begin() + static_cast<std::ptrdiff_t>(positions[restore.index])
                                                  : list.servers.end();
    list.servers.insert(where, std::move(entry));
    return Answer{std::nullopt};
}

}  // namespace zr_mc::server::edit
