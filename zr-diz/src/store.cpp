#include "zr_diz/store.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "zr_json/strict.hpp"
#include "zr_mc/text.hpp"

namespace zr_diz::store {
namespace {

using Json = nlohmann::json;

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

}  // namespace zr_diz::store
