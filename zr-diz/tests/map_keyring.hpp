// A keyring in memory for the DIZ tests; a name in `refuse` fails every call.
#pragma once

#include <map>
#include <set>
#include <string>

#include "zr_keyring/keyring.hpp"

namespace zr_diz_test {

class MapKeyring final : public zr_keyring::Backend {
public:
    std::map<std::string, std::string, std::less<>> entries;
    std::set<std::string, std::less<>> refuse;

    std::expected<std::optional<zr_keyring::Bytes>, zr_keyring::KeyringError> get(std::string_view name) override {
        if (refuse.contains(name)) return std::unexpected(zr_keyring::KeyringError{"the keyring is locked", false});
        auto found = entries.find(name);
        if (found == entries.end()) return std::nullopt;
        return zr_keyring::Bytes(found->second.begin(), found->second.end());
    }
    std::expected<void, zr_keyring::KeyringError> set(std::string_view name, const zr_keyring::Bytes& secret) override {
        if (refuse.contains(name)) return std::unexpected(zr_keyring::KeyringError{"the keyring is locked", false});
        entries[std::string(name)] = std::string(secret.begin(), secret.end());
        return {};
    }
    std::expected<void, zr_keyring::KeyringError> remove(std::string_view name) override {
        if (refuse.contains(name)) return std::unexpected(zr_keyring::KeyringError{"the keyring is locked", false});
        entries.erase(std::string(name));
        return {};
    }
};

}  // namespace zr_diz_test
