#include "zr_diz/secrets.hpp"

#include "zr_keyring/keyring.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/text.hpp"

namespace zr_diz::secrets {
namespace {

constexpr const char* target = "zr_diz::secrets";

DizError keyring_error(const zr_keyring::KeyringError& error) { return DizError::secret(error.message); }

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
