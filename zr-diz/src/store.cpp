#include "zr_diz/store.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <ctime>
#include <set>

#include "zr_auth/store.hpp"
#include "zr_diz/secrets.hpp"
#include "zr_json/strict.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/text.hpp"

namespace zr_diz::store {
namespace {

using Json = nlohmann::json;

constexpr const char* target = "zr_diz::store";
constexpr std::string_view accounts_file_name = "accounts.json";
// Far deeper than any account file; a deeper text is not one.
constexpr std::size_t max_nesting = 64;

bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The exact key wins, and its null counts as missing; without it, the first key (in byte
// order) that matches ignoring ASCII letter case.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    if (auto exact = object.find(std::string(key)); exact != object.end()) return exact->is_null() ? nullptr : &*exact;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (ascii_iequal(it.key(), key)) return it->is_null() ? nullptr : &*it;
    return nullptr;
}

// A decimal floating-point text, as a whole: an optional sign, digits with a point and an
// exponent, or the spellings of infinity and not-a-number.
std::optional<double> parse_float(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    }
    if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: its sign's infinity, or zero for a tiny value.
        auto exponent = text.find_first_of("eE");
        bool tiny = exponent != std::string_view::npos && text.substr(exponent + 1).starts_with('-');
        bool negative = text.starts_with('-');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -value : value;
    }
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view trimmed(const Json& value) { return zr_mc::text::trim(value.get_ref<const std::string&>()); }

bool read_bool(const Json* value, bool fallback) {
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0.0;
    if (value->is_string()) {
        auto text = trimmed(*value);
        if (ascii_iequal(text, "true")) return true;
        if (ascii_iequal(text, "false")) return false;
    }
    return fallback;
}

std::optional<std::int32_t> rounded_i32(double number) {
    double whole = std::nearbyint(number);  // halves to the even neighbour
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) return std::nullopt;
    return static_cast<std::int32_t>(whole);
}

std::int32_t read_i32(const Json* value, std::int32_t fallback) {
    if (!value) return fallback;
    if (value->is_number_integer()) {
        if (value->is_number_unsigned()) {
            auto number = value->get<std::uint64_t>();
            return number <= 2147483647u ? static_cast<std::int32_t>(number) : fallback;
        }
        auto number = value->get<std::int64_t>();
        return number >= -2147483648LL && number <= 2147483647LL ? static_cast<std::int32_t>(number) : fallback;
    }
    if (value->is_number_float()) return rounded_i32(value->get<double>()).value_or(fallback);
    if (value->is_string()) {
        auto text = trimmed(*value);
        auto digits = text;
        if (digits.starts_with('+') || digits.starts_with('-')) digits.remove_prefix(1);
        if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
            std::int64_t number = 0;
            bool fits = true;
            for (char c : digits) {
                number = number * 10 + (c - '0');
                if (number > 2147483648LL) {
                    fits = false;
                    break;
                }
            }
            if (text.starts_with('-')) number = -number;
            if (fits && number >= -2147483648LL && number <= 2147483647LL) return static_cast<std::int32_t>(number);
        }
        if (auto number = parse_float(text)) return rounded_i32(*number).value_or(fallback);
    }
    return fallback;
}

double read_f64(const Json* value, double fallback) {
    if (!value) return fallback;
    if (value->is_number()) return value->get<double>();
    if (value->is_string()) return parse_float(trimmed(*value)).value_or(fallback);
    return fallback;
}

// A text by the text rule; none for the types that give the default.
std::optional<std::string> as_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

std::string read_text(const Json* value, std::string fallback) {
    if (!value) return fallback;
    return as_text(*value).value_or(std::move(fallback));
}

std::vector<std::string> read_texts(const Json* value, std::vector<std::string> fallback) {
    if (!value || !value->is_array()) return fallback;
    std::vector<std::string> texts;
    for (const auto& element : *value) {
        if (element.is_null()) texts.emplace_back();
        else if (auto text = as_text(element)) texts.push_back(std::move(*text));
    }
    return texts;
}

template <typename Record, typename Read>
std::vector<Record> read_objects(const Json* value, Read read) {
    std::vector<Record> records;
    if (!value || !value->is_array()) return records;
    for (const auto& element : *value)
        if (element.is_object()) records.push_back(read(element));
    return records;
}

// An option group that is missing or not an object gives its defaults as a whole; so does
// each of its keys, one by one.
const Json& group(const Json& account, std::string_view key) {
    static const Json empty = Json::object();
    const Json* found = member(account, key);
    return found && found->is_object() ? *found : empty;
}

model::AntiDizOptions read_anti_diz(const Json& o) {
    model::AntiDizOptions d;
    return {read_bool(member(o, "Enabled"), d.enabled),
            read_f64(member(o, "DelayMin"), d.delay_min),
            read_f64(member(o, "DelayMax"), d.delay_max),
            read_text(member(o, "Command"), d.command),
            read_bool(member(o, "UseSneak"), d.use_sneak),
            read_bool(member(o, "UseTerrainHandling"), d.use_terrain_handling),
            read_i32(member(o, "WalkRange"), d.walk_range),
            read_i32(member(o, "WalkRetries"), d.walk_retries)};
}

model::AutoRelogOptions read_auto_relog(const Json& o) {
    model::AutoRelogOptions d;
    model::AutoRelogOptions r;
    r.enabled = read_bool(member(o, "Enabled"), d.enabled);
    r.delay_min = read_f64(member(o, "DelayMin"), d.delay_min);
    r.delay_max = read_f64(member(o, "DelayMax"), d.delay_max);
    r.retries = read_i32(member(o, "Retries"), d.retries);
    r.ignore_kick_message = read_bool(member(o, "IgnoreKickMessage"), d.ignore_kick_message);
    r.kick_messages = read_texts(member(o, "KickMessages"), std::move(d.kick_messages));
    return r;
}

model::AutoRespondMatch read_match(const Json& o) {
    model::AutoRespondMatch d;
    return {read_text(member(o, "Pattern"), d.pattern),
            read_bool(member(o, "IsRegex"), d.is_regex),
            read_text(member(o, "Action"), d.action),
            read_text(member(o, "PrivateAction"), d.private_action),
            read_text(member(o, "OtherAction"), d.other_action),
            read_bool(member(o, "OwnersOnly"), d.owners_only),
            read_i32(member(o, "CooldownSeconds"), d.cooldown_seconds)};
}

model::ScheduledTask read_task(const Json& o) {
    model::ScheduledTask d;
    return {read_text(member(o, "Name"), d.name),
            read_text(member(o, "Action"), d.action),
            read_bool(member(o, "OnLogin"), d.on_login),
            read_bool(member(o, "OnFirstLogin"), d.on_first_login),
            read_bool(member(o, "IntervalEnabled"), d.interval_enabled),
            read_f64(member(o, "MinSeconds"), d.min_seconds),
            read_f64(member(o, "MaxSeconds"), d.max_seconds)};
}

StoredAccount read_account(const Json& o) {
    StoredAccount stored;
    auto& a = stored.account;
    const model::DizAccount d;
    a.id = read_text(member(o, "Id"), d.id);
    a.nickname = read_text(member(o, "Nickname"), d.nickname);
    a.server_host = read_text(member(o, "ServerHost"), d.server_host);
    a.server_port = read_i32(member(o, "ServerPort"), d.server_port);
    a.auto_start = read_bool(member(o, "AutoStart"), d.auto_start);
    a.minecraft_version = read_text(member(o, "MinecraftVersion"), d.minecraft_version);
    a.allow_resource_packs = read_bool(member(o, "AllowResourcePacks"), d.allow_resource_packs);
    a.anti_diz = read_anti_diz(group(o, "AntiDiz"));
    a.auto_relog = read_auto_relog(group(o, "AutoRelog"));

    const auto& eat = group(o, "AutoEat");
    a.auto_eat = {read_bool(member(eat, "Enabled"), d.auto_eat.enabled), read_i32(member(eat, "Threshold"), d.auto_eat.threshold)};

    const auto& respond = group(o, "AutoRespond");
    a.auto_respond = {read_bool(member(respond, "Enabled"), d.auto_respond.enabled),
                      read_bool(member(respond, "MatchColors"), d.auto_respond.match_colors),
                      read_bool(member(respond, "SoundEnabled"), d.auto_respond.sound_enabled),
                      read_objects<model::AutoRespondMatch>(member(respond, "Matches"), read_match)};

    const auto& chat = group(o, "ChatLog");
    a.chat_log = {read_bool(member(chat, "Enabled"), d.chat_log.enabled),
                  read_bool(member(chat, "AddDateTime"), d.chat_log.add_date_time),
                  read_bool(member(chat, "ShowDate"), d.chat_log.show_date),
                  read_text(member(chat, "Filter"), d.chat_log.filter)};

    const auto& alerts = group(o, "Alerts");
    a.alerts = {read_bool(member(alerts, "Enabled"), d.alerts.enabled),
                read_bool(member(alerts, "BeepEnabled"), d.alerts.beep_enabled),
                read_bool(member(alerts, "TriggerByWords"), d.alerts.trigger_by_words),
                read_bool(member(alerts, "LogToFile"), d.alerts.log_to_file),
                read_texts(member(alerts, "Matches"), {}),
                read_texts(member(alerts, "Excludes"), {})};

    const auto& scheduler = group(o, "Scheduler");
    a.scheduler = {read_bool(member(scheduler, "Enabled"), d.scheduler.enabled),
                   read_objects<model::ScheduledTask>(member(scheduler, "Tasks"), read_task)};

    const auto& login = group(o, "LoginCommands");
    a.login_commands = {read_bool(member(login, "Enabled"), d.login_commands.enabled),
                        read_bool(member(login, "OnlyFirstLogin"), d.login_commands.only_first_login),
                        read_f64(member(login, "DelaySeconds"), d.login_commands.delay_seconds)};
    stored.login_commands = read_texts(member(login, "Commands"), {});
    return stored;
}

}  // namespace

std::expected<std::vector<StoredAccount>, DizError> parse_accounts(std::string_view bytes) {
    std::string text = zr_mc::text::replace_invalid_utf8(bytes);
    std::string_view rest = text;
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    while (rest.starts_with(bom)) rest.remove_prefix(bom.size());

    zr_json::ParseOptions options;
    options.repeated_keys = zr_json::RepeatedKeys::LastWins;
    options.max_depth = max_nesting;
    auto document = zr_json::parse_strict(rest, options);
    if (!document) return std::unexpected(DizError::json(std::string(accounts_file_name), document.error().message));
    if (document->is_null()) return std::vector<StoredAccount>{};
    if (!document->is_array()) return std::unexpected(DizError::invalid_data("accounts.json does not contain a list"));
    std::vector<StoredAccount> accounts;
    for (const auto& element : *document)
        if (element.is_object()) accounts.push_back(read_account(element));
    return accounts;
}

namespace {

void write_texts(zr_json::Writer& w, const std::vector<std::string>& texts) {
    w.begin_array();
    for (const auto& text : texts) w.string(text);
    w.end_array();
}

void write_account(zr_json::Writer& w, const model::DizAccount& a, const std::vector<std::string>* pending) {
    w.begin_object();
    w.key("Id"), w.string(a.id);
    w.key("Nickname"), w.string(a.nickname);
    w.key("ServerHost"), w.string(a.server_host);
    w.key("ServerPort"), w.number(a.server_port);
    w.key("AutoStart"), w.boolean(a.auto_start);
    w.key("MinecraftVersion"), w.string(a.minecraft_version);
    w.key("AllowResourcePacks"), w.boolean(a.allow_resource_packs);

    w.key("AntiDiz"), w.begin_object();
    w.key("Enabled"), w.boolean(a.anti_diz.enabled);
    w.key("DelayMin"), w.number(a.anti_diz.delay_min);
    w.key("DelayMax"), w.number(a.anti_diz.delay_max);
    w.key("Command"), w.string(a.anti_diz.command);
    w.key("UseSneak"), w.boolean(a.anti_diz.use_sneak);
    w.key("UseTerrainHandling"), w.boolean(a.anti_diz.use_terrain_handling);
    w.key("WalkRange"), w.number(a.anti_diz.walk_range);
    w.key("WalkRetries"), w.number(a.anti_diz.walk_retries);
    w.end_object();

    w.key("AutoRelog"), w.begin_object();
    w.key("Enabled"), w.boolean(a.auto_relog.enabled);
    w.key("DelayMin"), w.number(a.auto_relog.delay_min);
    w.key("DelayMax"), w.number(a.auto_relog.delay_max);
    w.key("Retries"), w.number(a.auto_relog.retries);
    w.key("IgnoreKickMessage"), w.boolean(a.auto_relog.ignore_kick_message);
    w.key("KickMessages"), write_texts(w, a.auto_relog.kick_messages);
    w.end_object();

    w.key("AutoEat"), w.begin_object();
    w.key("Enabled"), w.boolean(a.auto_eat.enabled);
    w.key("Threshold"), w.number(a.auto_eat.threshold);
    w.end_object();

    w.key("AutoRespond"), w.begin_object();
    w.key("Enabled"), w.boolean(a.auto_respond.enabled);
    w.key("MatchColors"), w.boolean(a.auto_respond.match_colors);
    w.key("SoundEnabled"), w.boolean(a.auto_respond.sound_enabled);
    w.key("Matches"), w.begin_array();
    for (const auto& m : a.auto_respond.matches) {
        w.begin_object();
        w.key("Pattern"), w.string(m.pattern);
        w.key("IsRegex"), w.boolean(m.is_regex);
        w.key("Action"), w.string(m.action);
        w.key("PrivateAction"), w.string(m.private_action);
        w.key("OtherAction"), w.string(m.other_action);
        w.key("OwnersOnly"), w.boolean(m.owners_only);
        w.key("CooldownSeconds"), w.number(m.cooldown_seconds);
        w.end_object();
    }
    w.end_array();
    w.end_object();

    w.key("ChatLog"), w.begin_object();
    w.key("Enabled"), w.boolean(a.chat_log.enabled);
    w.key("AddDateTime"), w.boolean(a.chat_log.add_date_time);
    w.key("ShowDate"), w.boolean(a.chat_log.show_date);
    w.key("Filter"), w.string(a.chat_log.filter);
    w.end_object();

    w.key("Alerts"), w.begin_object();
    w.key("Enabled"), w.boolean(a.alerts.enabled);
    w.key("BeepEnabled"), w.boolean(a.alerts.beep_enabled);
    w.key("TriggerByWords"), w.boolean(a.alerts.trigger_by_words);
    w.key("LogToFile"), w.boolean(a.alerts.log_to_file);
    w.key("Matches"), write_texts(w, a.alerts.matches);
    w.key("Excludes"), write_texts(w, a.alerts.excludes);
    w.end_object();

    w.key("Scheduler"), w.begin_object();
    w.key("Enabled"), w.boolean(a.scheduler.enabled);
    w.key("Tasks"), w.begin_array();
    for (const auto& t : a.scheduler.tasks) {
        w.begin_object();
        w.key("Name"), w.string(t.name);
        w.key("Action"), w.string(t.action);
        w.key("OnLogin"), w.boolean(t.on_login);
        w.key("OnFirstLogin"), w.boolean(t.on_first_login);
        w.key("IntervalEnabled"), w.boolean(t.interval_enabled);
        w.key("MinSeconds"), w.number(t.min_seconds);
        w.key("MaxSeconds"), w.number(t.max_seconds);
        w.end_object();
    }
    w.end_array();
    w.end_object();

    w.key("LoginCommands"), w.begin_object();
    w.key("Enabled"), w.boolean(a.login_commands.enabled);
    w.key("OnlyFirstLogin"), w.boolean(a.login_commands.only_first_login);
    w.key("DelaySeconds"), w.number(a.login_commands.delay_seconds);
    w.key("Commands"), write_texts(w, pending ? *pending : std::vector<std::string>{});
    w.end_object();

    auto host = zr_mc::text::trim(a.server_host);
    w.key("EffectiveHost"), w.string(host.empty() ? default_server_host : host);
    w.end_object();
}

// 1 to 64 bytes of ASCII letters, digits, "-" and "_".
bool usable_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string fresh_id() {
    std::string id = zr_auth::store::random_uuid().to_string();
    std::erase(id, '-');
    return id;
}

std::string local_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

std::string json_text_array(const std::vector<std::string>& texts) {
    zr_json::Writer w(zr_json::Layout::Compact);
    write_texts(w, texts);
    return std::move(w).text();
}

}  // namespace

std::string write_accounts_text(const std::vector<model::DizAccount>& accounts,
                                const std::map<std::string, std::vector<std::string>, std::less<>>& pending) {
    zr_json::Writer w(zr_json::Layout::Pretty);
    w.begin_array();
    for (const auto& account : accounts) {
        auto found = pending.find(account.id);
        write_account(w, account, found == pending.end() ? nullptr : &found->second);
    }
    w.end_array();
    return std::move(w).text();
}

model::DizSettings read_settings(const std::filesystem::path& path) {
    model::DizSettings settings;
    auto bytes = zr_mc::text::read_file(path);
    if (!bytes) return settings;
    std::string text = zr_mc::text::replace_invalid_utf8(*bytes);
    std::string_view rest = text;
    while (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    zr_json::ParseOptions options;
    options.repeated_keys = zr_json::RepeatedKeys::LastWins;
    options.max_depth = max_nesting;
    auto document = zr_json::parse_strict(rest, options);
    if (!document || !document->is_object()) return settings;
    settings.show_script_commands = read_bool(member(*document, "ShowScriptCommands"), false);
    settings.console_looks = read_bool(member(*document, "ConsoleLooks"), false);
    settings.dialog_cards = read_bool(member(*document, "DialogCards"), false);
    return settings;
}

std::vector<model::DizAccount> DizStore::accounts() const {
    std::lock_guard lock(mutex_);
    return accounts_;
}

std::optional<std::vector<std::string>> DizStore::pending_login_commands(std::string_view account_id) const {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(account_id);
    if (found == pending_.end()) return std::nullopt;
    return found->second;
}

model::DizSettings DizStore::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::expected<void, DizError> DizStore::save_accounts() {
    std::lock_guard lock(mutex_);
    return save_accounts_locked();
}

std::expected<void, DizError> DizStore::save_accounts_locked() { return write_accounts_file(folder_, accounts_, pending_); }

std::expected<void, DizError> write_accounts_file(const std::filesystem::path& folder, const std::vector<model::DizAccount>& accounts,
                                                  const std::map<std::string, std::vector<std::string>, std::less<>>& pending) {
    const auto path = folder / accounts_file_name;
    const auto text = write_accounts_text(accounts, pending);
    auto temporary = path;
    temporary += ".tmp";
    // Pending login commands may carry passwords: the file is then the user's alone, and so is
    // its temporary file from the start (the write keeps the mode of a file it finds). A
    // temporary file left by an earlier write goes first, so it never lends its mode.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    std::filesystem::create_directories(folder, ignored);
    if (!pending.empty()) {
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return std::unexpected(DizError::io(path, std::error_code(errno, std::generic_category())));
        ::close(fd);
    }
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto written = zr_mc::paths::replace_through_temporary(path, temporary, bytes, false);
    if (!written) return std::unexpected(DizError::io(path, written.error().code));
    return {};
}

std::expected<void, DizError> store_login_commands(zr_keyring::Backend& keychain, std::string_view account_id,
                                                   const std::vector<std::string>& commands) {
    const auto name = secrets::login_commands_entry(account_id);
    auto text = json_text_array(commands);
    auto saved = secrets::write_entry(keychain, name, text);
    if (!saved) {
        std::fill(text.begin(), text.end(), '\0');
        return saved;
    }
    auto back = secrets::read_entry(keychain, name);
    const bool kept = back && *back && **back == text;
    std::fill(text.begin(), text.end(), '\0');
    if (back && *back) std::fill((*back)->begin(), (*back)->end(), '\0');
    if (!back) return std::unexpected(back.error());
    if (!kept) return std::unexpected(DizError::secret("the keychain did not keep the login commands"));
    return {};
}

std::expected<std::pair<std::shared_ptr<DizStore>, LoadReport>, DizError> load(
    const std::filesystem::path& folder, std::shared_ptr<zr_keyring::Backend> keychain, bool keychain_lasts) {
    LoadReport report;
    const auto path = folder / accounts_file_name;
    std::vector<StoredAccount> stored;
    auto bytes = zr_mc::text::read_file(path);
    if (!bytes && bytes.error() != std::errc::no_such_file_or_directory) return std::unexpected(DizError::io(path, bytes.error()));
    if (bytes) {
        auto parsed = parse_accounts(*bytes);
        if (parsed) {
            stored = std::move(*parsed);
        } else {
            ZR_WARN(target, "accounts.json is unreadable, starting empty", {"error", to_string(parsed.error())});
            auto backup = path;
            backup += ".bozuk-" + local_stamp();
            std::error_code error;
            std::filesystem::rename(path, backup, error);
            if (error) ZR_WARN(target, "could not back up the corrupt accounts.json", {"error", error.message()});
            else report.corrupt_backup = backup;
        }
    }

    auto store = std::shared_ptr<DizStore>(new DizStore());
    store->folder_ = folder;
    store->keychain_ = keychain;
    bool changed = false;
    std::set<std::string, std::less<>> taken;
    for (auto& [account, commands] : stored) {
        if (!usable_id(account.id) || taken.contains(account.id)) {
            account.id = fresh_id();
            ++report.regenerated_ids;
            changed = true;
        }
        taken.insert(account.id);

        auto& kicks = account.auto_relog.kick_messages;
        std::vector<std::string> unique;
        for (auto& kick : kicks)
            if (std::find(unique.begin(), unique.end(), kick) == unique.end()) unique.push_back(std::move(kick));
        if (unique.size() != kicks.size()) {
            report.removed_duplicate_kick_messages += kicks.size() - unique.size();
            changed = true;
        }
        kicks = std::move(unique);

        if (!commands.empty()) {
            const bool any = std::any_of(commands.begin(), commands.end(), [](const std::string& c) { return !zr_mc::text::is_blank(c); });
            if (!any) {
                changed = true;
            } else {
                // A keychain of this session only would take them out of the file and lose them
                // at exit: they stay in the file, as with a keychain that refuses them.
                auto kept = keychain && keychain_lasts
                                ? store_login_commands(*keychain, account.id, commands)
                                : std::expected<void, DizError>(std::unexpected(DizError::secret("the keychain lasts only this session")));
                if (kept) {
                    ++report.migrated_login_commands;
                    changed = true;
                } else {
                    ZR_WARN(target, "login commands stay in accounts.json until the keychain works", {"account", account.id},
                            {"error", to_string(kept.error())});
                    ++report.pending_migrations;
                    store->pending_[account.id] = std::move(commands);
                }
            }
        }
        store->accounts_.push_back(std::move(account));
    }
    store->settings_ = read_settings(folder / "settings.json");
    if (changed) {
        std::lock_guard lock(store->mutex_);
        if (auto saved = store->save_accounts_locked(); !saved) return std::unexpected(saved.error());
    }
    return std::pair{std::move(store), std::move(report)};
}

}  // namespace zr_diz::store
