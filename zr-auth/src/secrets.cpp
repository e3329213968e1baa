#include "zr_auth/secrets.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

#include "zr_json/strict.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_log/log.hpp"

namespace zr_auth::secrets {
namespace {

constexpr const char* target = "zr_auth::secrets";
using zr_keyring::Bytes;

// Where a session's chunks 1..n-1 live: slot "a", slot "b" or the older layout without slots.
enum class Layout { SlotA, SlotB, Older };

struct Header {
    Layout layout = Layout::SlotA;
    std::size_t count = 0;
    Bytes chunk0;
};

std::string head_name(const model::Uuid& account) { return "account:" + account.to_string(); }

std::string chunk_name(const model::Uuid& account, Layout layout, std::size_t index) {
    switch (layout) {
        case Layout::SlotA: return head_name(account) + ":a:" + std::to_string(index);
        case Layout::SlotB: return head_name(account) + ":b:" + std::to_string(index);
        case Layout::Older: return head_name(account) + ":" + std::to_string(index);
    }
    return {};
}

bool valid_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

std::optional<std::size_t> parse_count(std::string_view text) {
    if (text.starts_with('+'))
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    std::size_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc{} || end != text.data() + text.size() || count < 1 || count > max_chunks)
        return std::nullopt;
    return count;
}

std::optional<Header> parse_header(const Bytes& head) {
    const auto line_end = std::find(head.begin(), head.end(), std::uint8_t{'\n'});
    if (line_end == head.end())
        return std::nullopt;
    const std::string line(head.begin(), line_end);
    if (!valid_utf8(line))
        return std::nullopt;
    Header header;
    std::optional<std::size_t> count;
    if (line.size() > 12 && line.starts_with("zr-secrets/2 ")) {
        const std::string_view rest = std::string_view(line).substr(13);
        if (rest.size() < 2 || (rest[0] != 'a' && rest[0] != 'b') || rest[1] != ' ')
            return std::nullopt;
        header.layout = rest[0] == 'a' ? Layout::SlotA : Layout::SlotB;
        count = parse_count(rest.substr(2));
    } else if (line.size() > 12 && line.starts_with("zr-secrets/1 ")) {
        header.layout = Layout::Older;
        count = parse_count(std::string_view(line).substr(13));
    }
    if (!count)
        return std::nullopt;
    header.count = *count;
    header.chunk0.assign(line_end + 1, head.end());
    return header;
}

AuthError keychain_error(const char* op, const zr_keyring::KeyringError& error) {
    return AuthError::keychain(op, error.message, error.unavailable);
}

// The current layout of the account's head, when one can be read; failures count as none.
std::optional<Header> current_header(zr_keyring::Backend& backend, const model::Uuid& account) {
    auto head = backend.get(head_name(account));
    if (!head || !*head)
        return std::nullopt;
    return parse_header(**head);
}

// Stale chunks are removed on a best-effort basis: one that stays is never read again.
void remove_chunks(zr_keyring::Backend& backend, const model::Uuid& account, Layout layout, std::size_t below) {
    for (std::size_t index = 1; index < below; ++index)
        if (auto removed = backend.remove(chunk_name(account, layout, index)); !removed)
            ZR_DEBUG(target, "stale chunk not removed", {"account_id", account.to_string()}, {"index", index},
                     {"error", tidy_error_text(removed.error().message)});
}

std::string text_member(const zr_json::Json& value, const char* name) {
    if (!value.is_string())
        throw std::runtime_error(std::string("`") + name + "`: " + zr_json::invalid_type(value, "a string"));
    return value.get<std::string>();
}

std::optional<std::string> optional_text_member(const zr_json::Json& value, const char* name) {
    if (value.is_null())
        return std::nullopt;
    return text_member(value, name);
}

}  // namespace

std::string write_account_secrets(const AccountSecrets& secrets) {
    std::string out = "{\"refreshToken\":";
    if (secrets.refresh_token)
        zr_json::append_quoted(out, *secrets.refresh_token);
    else
        out += "null";
    out += ",\"accessToken\":";
    zr_json::append_quoted(out, secrets.access_token);
    out += ",\"expiresAt\":";
    zr_json::append_quoted(out, model::format_time(secrets.expires_at));
    out += ",\"xuid\":";
    if (secrets.xuid)
        zr_json::append_quoted(out, *secrets.xuid);
    else
        out += "null";
    out += '}';
    return out;
}

std::expected<AccountSecrets, std::string> parse_account_secrets(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document)
        return std::unexpected(document.error().message);
    try {
        const zr_json::Json* values[4] = {nullptr, nullptr, nullptr, nullptr};
        static constexpr const char* names[4] = {"refreshToken", "accessToken", "expiresAt", "xuid"};
        if (document->is_array()) {
            if (document->size() != 4)
                return std::unexpected(zr_json::invalid_length(document->size(), "an array of 4 values"));
            for (std::size_t i = 0; i < 4; ++i)
                values[i] = &(*document)[i];
        } else if (document->is_object()) {
            for (std::size_t i = 0; i < 4; ++i)
                if (auto found = document->find(names[i]); found != document->end())
                    values[i] = &*found;
        } else {
            return std::unexpected(zr_json::invalid_type(*document, "an object or an array"));
        }
        for (std::size_t i : {1, 2})
            if (!values[i])
                return std::unexpected(zr_json::missing_field(names[i]));
        AccountSecrets secrets;
        if (values[0])
            secrets.refresh_token = optional_text_member(*values[0], names[0]);
        secrets.access_token = text_member(*values[1], names[1]);
        auto expires = model::parse_time(text_member(*values[2], names[2]));
        if (!expires)
            return std::unexpected("`expiresAt`: " + expires.error());
        secrets.expires_at = *expires;
        if (values[3])
            secrets.xuid = optional_text_member(*values[3], names[3]);
        return secrets;
    } catch (const std::exception& failure) {
        return std::unexpected(std::string(failure.what()));
    }
}

KeyringSecrets::KeyringSecrets(std::shared_ptr<zr_keyring::Backend> backend) : backend_(std::move(backend)) {}

std::expected<std::optional<AccountSecrets>, AuthError> KeyringSecrets::load(const model::Uuid& account) {
    const std::string id = account.to_string();
    for (int pass = 0; pass < 3; ++pass) {
        auto head = backend_->get(head_name(account));
        if (!head)
            return std::unexpected(keychain_error("load", head.error()));
        if (!*head)
            return std::optional<AccountSecrets>{};
        auto header = parse_header(**head);
        if (!header) {
            ZR_WARN(target, "stored session has an unknown format, ignoring it", {"account_id", id});
            return std::optional<AccountSecrets>{};
        }
        std::string joined(header->chunk0.begin(), header->chunk0.end());
        bool missing = false;
        for (std::size_t index = 1; index < header->count; ++index) {
            auto chunk = backend_->get(chunk_name(account, header->layout, index));
            if (!chunk)
                return std::unexpected(keychain_error("load", chunk.error()));
            if (!*chunk) {
                missing = true;
                break;
            }
            joined.append((*chunk)->begin(), (*chunk)->end());
        }
        if (missing) {
            auto again = backend_->get(head_name(account));
            if (!again)
                return std::unexpected(keychain_error("load", again.error()));
            if (*again && **again == **head) {
                ZR_WARN(target, "stored session is incomplete, ignoring it", {"account_id", id});
                return std::optional<AccountSecrets>{};
            }
            continue;  // another save or delete ran meanwhile
        }
        auto secrets = parse_account_secrets(joined);
        if (!secrets) {
            ZR_WARN(target, "stored session is damaged, ignoring it", {"account_id", id});
            return std::optional<AccountSecrets>{};
        }
        return std::optional<AccountSecrets>{std::move(*secrets)};
    }
    ZR_WARN(target, "stored session kept changing while read, ignoring it", {"account_id", id});
    return std::optional<AccountSecrets>{};
}

std::expected<void, AuthError> KeyringSecrets::save(const model::Uuid& account, const AccountSecrets& secrets) {
    const std::string text = write_account_secrets(secrets);
    const std::size_t count = (text.size() + chunk_size - 1) / chunk_size;
    if (text.empty() || count > max_chunks)
        return std::unexpected(AuthError::keychain(
            "save", "session data has an unsupported size (" + std::to_string(text.size()) + " bytes)", false));
    auto chunk = [&](std::size_t index) {
        const std::string_view piece = std::string_view(text).substr(index * chunk_size, chunk_size);
        return Bytes(piece.begin(), piece.end());
    };

    const auto current = current_header(*backend_, account);
    const Layout slot = current && current->layout == Layout::SlotA ? Layout::SlotB : Layout::SlotA;
    for (std::size_t index = 1; index < count; ++index) {
        if (auto written = backend_->set(chunk_name(account, slot, index), chunk(index)); !written) {
            remove_chunks(*backend_, account, slot, index);
            return std::unexpected(keychain_error("save", written.error()));
        }
    }
    const std::string line = std::string("zr-secrets/2 ") + (slot == Layout::SlotA ? "a" : "b") + " " +
                             std::to_string(count) + "\n";
    Bytes head(line.begin(), line.end());
    const Bytes first = chunk(0);
    head.insert(head.end(), first.begin(), first.end());
    if (auto written = backend_->set(head_name(account), head); !written) {
        remove_chunks(*backend_, account, slot, count);
        return std::unexpected(keychain_error("save", written.error()));
    }
    if (current)
        remove_chunks(*backend_, account, current->layout, current->count);
    return {};
}

std::expected<void, AuthError> KeyringSecrets::remove(const model::Uuid& account) {
    const auto current = current_header(*backend_, account);
    if (auto removed = backend_->remove(head_name(account)); !removed)
        return std::unexpected(keychain_error("delete", removed.error()));
    if (current)
        for (std::size_t index = 1; index < current->count; ++index)
            if (auto removed = backend_->remove(chunk_name(account, current->layout, index)); !removed)
                return std::unexpected(keychain_error("delete", removed.error()));
    // Leftovers of saves that were cut short; each layout's chunks run from 1 without gaps.
    for (Layout layout : {Layout::Older, Layout::SlotA, Layout::SlotB}) {
        for (std::size_t index = 1; index < max_chunks; ++index) {
            const std::string name = chunk_name(account, layout, index);
            auto found = backend_->get(name);
            if (!found || !*found)
                break;
            if (auto removed = backend_->remove(name); !removed)
                return std::unexpected(keychain_error("delete", removed.error()));
        }
    }
    return {};
}

std::expected<std::optional<AccountSecrets>, AuthError> MemorySecretStore::load(const model::Uuid& account) {
    std::lock_guard lock(mutex_);
    auto found = secrets_.find(account);
    if (found == secrets_.end())
        return std::optional<AccountSecrets>{};
    return std::optional<AccountSecrets>{found->second};
}

std::expected<void, AuthError> MemorySecretStore::save(const model::Uuid& account, const AccountSecrets& secrets) {
    std::lock_guard lock(mutex_);
    secrets_.insert_or_assign(account, secrets);
    return {};
}

std::expected<void, AuthError> MemorySecretStore::remove(const model::Uuid& account) {
    std::lock_guard lock(mutex_);
    secrets_.erase(account);
    return {};
}

}  // namespace zr_auth::secrets
