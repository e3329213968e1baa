#include "zr_auth/store.hpp"
#include "zr_auth/history.hpp"


#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <stdexcept>

#include "zr_log/log.hpp"

namespace zr_auth::store {
namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;
using namespace zr_auth::model;

namespace {

constexpr const char* target = "zr_auth::store";

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refuses a key given twice in one object anywhere in the document; nlohmann would keep the
// last one silently.
class DuplicateKeyCheck : public nlohmann::json_sax<json> {
public:
    std::string problem;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override {
        keys_.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        if (!keys_.back().insert(key).second) {
            problem = "duplicate field `" + key + "`";
            return false;
        }
        return true;
    }
    bool end_object() override {
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        problem = failure.what();
        return false;
    }

private:
    std::vector<std::set<std::string>> keys_;
};

const json* member(const json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

const json& required(const json& object, const char* key, const char* record) {
    auto value = member(object, key);
    if (value == nullptr) throw ReadError(std::string("missing field `") + key + "` in " + record);
    return *value;
}

std::string text_of(const json& value, const char* key) {
    if (!value.is_string()) throw ReadError(std::string("invalid type for `") + key + "`: expected a string");
    return value.get<std::string>();
}

std::optional<std::string> optional_text(const json& object, const char* key) {
    auto value = member(object, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    return text_of(*value, key);
}

bool boolean_or_false(const json& object, const char* key) {
    auto value = member(object, key);
    if (value == nullptr) return false;
    if (!value->is_boolean()) throw ReadError(std::string("invalid type for `") + key + "`: expected a boolean");
    return value->get<bool>();
}

Uuid uuid_of(const json& value, const char* key) {
    auto parsed = Uuid::parse(text_of(value, key));
    if (!parsed) throw ReadError(std::string("`") + key + "`: " + parsed.error());
    return *parsed;
}

Time time_of(const json& value, const char* key) {
    auto parsed = parse_time(text_of(value, key));
    if (!parsed) throw ReadError(std::string("`") + key + "`: " + parsed.error());
    return *parsed;
}

void require_object(const json& value, const char* record) {
    if (!value.is_object()) throw ReadError(std::string("invalid type: expected ") + record);
}

Skin read_skin(const json& value) {
    require_object(value, "struct Skin");
    Skin skin;
    skin.url = text_of(required(value, "url", "struct Skin"), "url");
    auto variant = skin_variant_from(text_of(required(value, "variant", "struct Skin"), "variant"));
    if (!variant) throw ReadError("unknown variant, expected `classic` or `slim`");
    skin.variant = *variant;
    skin.alias = optional_text(value, "alias");
    return skin;
}

Cape read_cape(const json& value) {
    require_object(value, "struct Cape");
    Cape cape;
    cape.id = text_of(required(value, "id", "struct Cape"), "id");
    cape.name = text_of(required(value, "name", "struct Cape"), "name");
    cape.url = text_of(required(value, "url", "struct Cape"), "url");
    const auto& active = required(value, "active", "struct Cape");
    if (!active.is_boolean()) throw ReadError("invalid type for `active`: expected a boolean");
    cape.active = active.get<bool>();
    return cape;
}

Account read_account(const json& value) {
    require_object(value, "struct Account");
    Account account;
    account.id = uuid_of(required(value, "id", "struct Account"), "id");
    auto kind = account_kind_from(text_of(required(value, "kind", "struct Account"), "kind"));
    if (!kind) throw ReadError("unknown variant, expected `microsoft` or `offline`");
    account.kind = *kind;
    account.username = text_of(required(value, "username", "struct Account"), "username");
    account.uuid = uuid_of(required(value, "uuid", "struct Account"), "uuid");
    if (auto skin = member(value, "skin"); skin != nullptr && !skin->is_null()) account.skin = read_skin(*skin);
    if (auto capes = member(value, "capes")) {
        if (!capes->is_array()) throw ReadError("invalid type for `capes`: expected a sequence");
        for (const auto& cape : *capes) account.capes.push_back(read_cape(cape));
    }
    account.added_at = time_of(required(value, "addedAt", "struct Account"), "addedAt");
    if (auto used = member(value, "lastUsedAt"); used != nullptr && !used->is_null()) account.last_used_at = time_of(*used, "lastUsedAt");
    account.needs_relogin = boolean_or_false(value, "needsRelogin");
    account.pinned = boolean_or_false(value, "pinned");
    account.avatar = optional_text(value, "avatar");
    return account;
}

ordered_json optional_json(const std::optional<std::string>& value) { return value ? ordered_json(*value) : ordered_json(nullptr); }

ordered_json write_account(const Account& account) {
    ordered_json out;
    out["id"] = account.id.to_string();
    out["kind"] = std::string(to_string(account.kind));
    out["username"] = account.username;
    out["uuid"] = account.uuid.to_string();
    if (account.skin) {
        ordered_json skin;
        skin["url"] = account.skin->url;
        skin["variant"] = std::string(to_string(account.skin->variant));
        skin["alias"] = optional_json(account.skin->alias);
        out["skin"] = std::move(skin);
    } else {
        out["skin"] = nullptr;
    }
    out["capes"] = ordered_json::array();
    for (const auto& cape : account.capes) {
        ordered_json item;
        item["id"] = cape.id;
        item["name"] = cape.name;
        item["url"] = cape.url;
        item["active"] = cape.active;
        out["capes"].push_back(std::move(item));
    }
    out["addedAt"] = format_time(account.added_at);
    out["lastUsedAt"] = account.last_used_at ? ordered_json(format_time(*account.last_used_at)) : ordered_json(nullptr);
    out["needsRelogin"] = account.needs_relogin;
    out["pinned"] = account.pinned;
    out["avatar"] = optional_json(account.avatar);
    return out;
}

}  // namespace

std::expected<AccountsFile, std::string> parse_accounts_file(std::string_view text) {
    DuplicateKeyCheck check;
    if (!json::sax_parse(text, &check, nlohmann::detail::input_format_t::json, true))
        return std::unexpected(check.problem.empty() ? std::string("not a JSON document") : check.problem);
    try {
        auto document = json::parse(text);
        require_object(document, "struct AccountsFile");
        AccountsFile file;
        if (auto version = member(document, "version")) {
            if (!version->is_number_unsigned() || version->get<std::uint64_t>() > UINT32_MAX)
                throw ReadError("invalid value for `version`: expected an unsigned 32-bit integer");
        }
        if (auto active = member(document, "activeAccountId"); active != nullptr && !active->is_null())
            file.active_account_id = uuid_of(*active, "activeAccountId");
        if (auto accounts = member(document, "accounts")) {
            if (!accounts->is_array()) throw ReadError("invalid type for `accounts`: expected a sequence");
            for (const auto& account : *accounts) file.accounts.push_back(read_account(account));
        }
        file.version = 1;
        return file;
    } catch (const std::exception& failure) {
        return std::unexpected(std::string(failure.what()));
    }
}

std::string write_accounts_text(const AccountsFile& file) {
    ordered_json document;
    document["version"] = 1;
    document["activeAccountId"] = file.active_account_id ? ordered_json(file.active_account_id->to_string()) : ordered_json(nullptr);
    document["accounts"] = ordered_json::array();
    for (const auto& account : file.accounts) document["accounts"].push_back(write_account(account));
    return document.dump(2) + "\n";
}

fs::path sibling_path(const fs::path& path, std::string_view suffix) {
    auto name = path.filename();
    std::string base = (name.empty() || name == "." || name == "..") ? std::string("accounts.json") : name.string();
    auto parent = (name.empty() || name == "." || name == "..") ? path : path.parent_path();
    return parent / (base + std::string(suffix));
}

std::expected<void, AuthError> write_accounts_file(const fs::path& path, const AccountsFile& file) {
    std::string text;
    try {
        text = write_accounts_text(file);
    } catch (const std::exception&) {
        return std::unexpected(AuthError::storage("write", path, std::make_error_code(std::errc::invalid_argument)));
    }
    if (auto written = history::write_file_atomic(path, text, history::Flush::Yes); !written)
        return std::unexpected(AuthError::storage("write", path, written.error()));
    return {};
}

std::expected<AccountsFile, AuthError> load_accounts_file(const fs::path& path) {
    AccountsFile empty;
    auto read = history::read_file_limited(path, std::numeric_limits<std::uint64_t>::max());
    if (!read) {
        if (read.error() == std::errc::no_such_file_or_directory) return empty;
        return std::unexpected(AuthError::storage("read", path, read.error()));
    }
    const std::string text((*read)->begin(), (*read)->end());
    auto parsed = parse_accounts_file(text);
    if (!parsed) {
        auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
        auto backup = sibling_path(path, ".corrupt-" + std::to_string(seconds));
        ZR_WARN(target, "accounts file is damaged, starting with no accounts", {"error", parsed.error()}, {"backup", backup});
        std::error_code error;
        fs::rename(path, backup, error);
        if (error) ZR_WARN(target, "could not move the damaged accounts file aside", {"error", error.message()});
        return empty;
    }
    auto file = std::move(*parsed);
    if (file.active_account_id) {
        bool known = false;
        for (const auto& account : file.accounts) known = known || account.id == *file.active_account_id;
        if (!known) file.active_account_id.reset();
    }
    return file;
}

}  // namespace zr_auth::store
