#include "zr_diz/secrets.hpp"

#include <algorithm>
#include <vector>

#include "zr_keyring/keyring.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/text.hpp"

namespace zr_diz::secrets {
namespace {

constexpr const char* target = "zr_diz::secrets";

DizError keyring_error(const zr_keyring::KeyringError& error) { return DizError::secret(error.message); }

zr_keyring::Bytes bytes_of(std::string_view text) { return zr_keyring::Bytes(text.begin(), text.end()); }

void wipe(std::string& text) { std::fill(text.begin(), text.end(), '\0'); }

// The value cut at character boundaries into pieces of at most `max_part_units` UTF-16
// units (a character from U+10000 up counts two), and its total length in units.
std::pair<std::vector<std::string_view>, std::size_t> cut_parts(std::string_view value) {
    std::vector<std::string_view> parts;
    std::size_t total = 0, start = 0, units = 0, at = 0;
    while (at < value.size()) {
        auto [code, length] = zr_mc::text::decode(value, at);
        std::size_t width = code >= 0x10000 ? 2 : 1;
        if (units + width > max_part_units) {
            parts.push_back(value.substr(start, at - start));
            start = at;
            units = 0;
        }
        units += width;
        total += width;
        at += length;
    }
    parts.push_back(value.substr(start));
    return {std::move(parts), total};
}

}  // namespace

std::string login_commands_entry(std::string_view account_id) {
    return "diz-login-commands/" + std::string(account_id);
}

std::string part_entry(std::string_view name, std::uint32_t generation, std::uint32_t index) {
    return std::string(name) + "#" + std::to_string(generation) + "." + std::to_string(index);
}

std::optional<PartsHeader> parse_parts_header(std::string_view head) {
    if (head.size() <= parts_marker.size() || !head.starts_with(parts_marker) || head[parts_marker.size()] != ' ')
        return std::nullopt;
    auto rest = head.substr(parts_marker.size() + 1);
    auto line_end = rest.find('\n');
    if (line_end == std::string_view::npos) return std::nullopt;
    auto line = rest.substr(0, line_end);
    auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    auto generation = zr_mc::text::parse_u32(line.substr(0, space));
    auto count = zr_mc::text::parse_u32(line.substr(space + 1));
    if (!generation || !count || *count < 1 || *count > max_parts) return std::nullopt;
    return PartsHeader{*generation, *count, std::string(rest.substr(line_end + 1))};
}

void delete_parts(zr_keyring::Backend& keychain, std::string_view name, std::uint32_t generation, std::uint32_t count) {
    for (std::uint32_t index = 1; index < count; ++index) {
        if (auto removed = keychain.remove(part_entry(name, generation, index)); !removed)
            ZR_DEBUG(target, "stale keychain part not removed", {"error", zr_keyring::to_string(removed.error())});
    }
}

std::expected<std::optional<std::string>, DizError> read_entry(zr_keyring::Backend& keychain, std::string_view name) {
    auto head = keychain.get(name);
    if (!head) return std::unexpected(keyring_error(head.error()));
    if (!*head) return std::nullopt;
    std::string text((*head)->begin(), (*head)->end());
    std::fill((*head)->begin(), (*head)->end(), std::uint8_t{0});
    if (!text.starts_with(parts_marker)) return text;
    auto header = parse_parts_header(text);
    wipe(text);
    if (!header) {
        ZR_WARN(target, "keychain entry has an unknown format, ignoring it");
        return std::nullopt;
    }
    std::string joined = std::move(header->first);
    for (std::uint32_t index = 1; index < header->count; ++index) {
        auto part = keychain.get(part_entry(name, header->generation, index));
        if (!part || !*part) {
            wipe(joined);
            if (!part) return std::unexpected(keyring_error(part.error()));
            ZR_WARN(target, "keychain entry is incomplete, ignoring it");
            return std::nullopt;
        }
        joined.append((*part)->begin(), (*part)->end());
        std::fill((*part)->begin(), (*part)->end(), std::uint8_t{0});
    }
    return joined;
}

std::expected<void, DizError> write_entry(zr_keyring::Backend& keychain, std::string_view name, std::string_view value) {
    std::optional<PartsHeader> old;
    if (auto head = keychain.get(name); head && *head) {
        std::string_view text(reinterpret_cast<const char*>((*head)->data()), (*head)->size());
        old = parse_parts_header(text);
        if (old) wipe(old->first);
        std::fill((*head)->begin(), (*head)->end(), std::uint8_t{0});
    }
    auto [parts, units] = cut_parts(value);
    if (parts.size() > max_parts)
        return std::unexpected(DizError::secret("value too long for the keychain (" + std::to_string(units) + " UTF-16 units)"));
    if (parts.size() == 1 && !value.starts_with(parts_marker)) {
        if (auto written = keychain.set(name, bytes_of(value)); !written) return std::unexpected(keyring_error(written.error()));
    } else {
        const std::uint32_t generation = old ? old->generation + 1 : 1;
        const auto count = static_cast<std::uint32_t>(parts.size());
        for (std::uint32_t index = 1; index < count; ++index) {
            if (auto written = keychain.set(part_entry(name, generation, index), bytes_of(parts[index])); !written) {
                delete_parts(keychain, name, generation, index);
                return std::unexpected(keyring_error(written.error()));
            }
        }
        std::string head = std::string(parts_marker) + " " + std::to_string(generation) + " " + std::to_string(count) + "\n";
        head += parts[0];
        auto written = keychain.set(name, bytes_of(head));
        wipe(head);
        if (!written) {
            delete_parts(keychain, name, generation, count);
            return std::unexpected(keyring_error(written.error()));
        }
    }
    if (old) delete_parts(keychain, name, old->generation, old->count);
    return {};
}

std::expected<void, DizError> delete_entry(zr_keyring::Backend& keychain, std::string_view name) {
    std::optional<PartsHeader> header;
    if (auto head = keychain.get(name); head && *head) {
        std::string_view text(reinterpret_cast<const char*>((*head)->data()), (*head)->size());
        header = parse_parts_header(text);
        if (header) header->first.assign(header->first.size(), '\0');
        std::fill((*head)->begin(), (*head)->end(), std::uint8_t{0});
    }
    if (auto removed = keychain.remove(name); !removed) return std::unexpected(keyring_error(removed.error()));
    if (header) delete_parts(keychain, name, header->generation, header->count);
    return {};
}

std::expected<void, DizError> forget_login_commands(zr_keyring::Backend& keychain, std::string_view account_id) {
    return delete_entry(keychain, login_commands_entry(account_id));
}

}  // namespace zr_diz::secrets
