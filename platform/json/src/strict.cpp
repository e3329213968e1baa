#include "zr_json/strict.hpp"

#include "zr_json/read_into.hpp"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "zr_json/json.hpp"

namespace zr_json {

namespace {

// Thrown from the parser callback to stop at a repeated key; caught in parse_strict.
struct DuplicateKey {
    std::string key;
};

std::string format_float(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // A float is always shown with a decimal point, so that 4096.0 is not mistaken for an integer.
    if (std::isfinite(value) && text.find_first_of(".eE") == std::string::npos)
        text += ".0";
    return text;
}

std::string_view kind_name(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "map";
        case Json::value_t::array: return "sequence";
        case Json::value_t::string: return "string";
        case Json::value_t::boolean: return "boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer";
        case Json::value_t::number_float: return "floating point";
        case Json::value_t::binary: return "byte array";
        case Json::value_t::discarded: return "value";
    }
    return "value";
}

template <class T>
Read<T> read_unsigned(const Json& value, std::string_view expected) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > std::numeric_limits<T>::max())
            return std::unexpected(invalid_value(describe_unexpected(value), expected));
        return static_cast<T>(number);
    }
    if (value.is_number_integer())  // negative: nlohmann keeps non-negative numbers unsigned
        return std::unexpected(invalid_value(describe_unexpected(value), expected));
    return std::unexpected(invalid_type(value, expected));
}

template <class T>
Read<T> read_signed(const Json& value, std::string_view expected) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
            return std::unexpected(invalid_value(describe_unexpected(value), expected));
        return static_cast<T>(number);
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max())
            return std::unexpected(invalid_value(describe_unexpected(value), expected));
        return static_cast<T>(number);
    }
    return std::unexpected(invalid_type(value, expected));
}

}  // namespace

struct RepeatedKeyLog::Entries {
    // Keyed by the object's own storage, which a move of the document leaves in place.
    std::map<const Json::object_t*, std::vector<std::string>> by_object;
};

RepeatedKeyLog::RepeatedKeyLog() : entries_(new Entries) {}
RepeatedKeyLog::~RepeatedKeyLog() { delete entries_; }
RepeatedKeyLog::RepeatedKeyLog(RepeatedKeyLog&& other) noexcept : entries_(other.entries_) {
    other.entries_ = new Entries;
}
RepeatedKeyLog& RepeatedKeyLog::operator=(RepeatedKeyLog&& other) noexcept {
    std::swap(entries_, other.entries_);
    return *this;
}
bool RepeatedKeyLog::empty() const { return entries_->by_object.empty(); }
std::span<const std::string> RepeatedKeyLog::repeated_in(const Json& object) const {
    const auto* storage = object.get_ptr<const Json::object_t*>();
    if (storage == nullptr) return {};
    auto found = entries_->by_object.find(storage);
    if (found == entries_->by_object.end()) return {};
    return found->second;
}

struct KeyOrderLog::Entries {
    std::vector<std::vector<std::string>> open;  // the keys of each open object, as met
    std::map<const Json::object_t*, std::vector<std::string>> by_object;
};

KeyOrderLog::KeyOrderLog() : entries_(new Entries) {}
KeyOrderLog::~KeyOrderLog() { delete entries_; }
KeyOrderLog::KeyOrderLog(KeyOrderLog&& other) noexcept : entries_(other.entries_) { other.entries_ = new Entries; }
KeyOrderLog& KeyOrderLog::operator=(KeyOrderLog&& other) noexcept {
    std::swap(entries_, other.entries_);
    return *this;
}
void KeyOrderLog::object_start() { entries_->open.emplace_back(); }
void KeyOrderLog::key(std::string_view name) {
    if (!entries_->open.empty()) entries_->open.back().emplace_back(name);
}
void KeyOrderLog::object_end(const Json& object) {
    if (entries_->open.empty()) return;
    auto keys = std::move(entries_->open.back());
    entries_->open.pop_back();
    const auto* storage = object.get_ptr<const Json::object_t*>();
    if (storage == nullptr) return;
    if (keys.size() != storage->size()) {
        // A repeated key keeps the place where it was first met.
        std::set<std::string_view> seen;
        std::vector<std::string> first;
        first.reserve(storage->size());
        for (auto& name : keys)
            if (seen.insert(name).second) first.push_back(name);
        keys = std::move(first);
    }
    // Keys that came sorted are what the tree gives anyway: nothing to keep.
    if (std::is_sorted(keys.begin(), keys.end())) return;
    entries_->by_object[storage] = std::move(keys);
}
bool KeyOrderLog::empty() const { return entries_->by_object.empty(); }
std::span<const std::string> KeyOrderLog::keys_of(const Json& object) const {
    const auto* storage = object.get_ptr<const Json::object_t*>();
    if (storage == nullptr) return {};
    auto found = entries_->by_object.find(storage);
    if (found == entries_->by_object.end()) return {};
    return found->second;
}

namespace {
thread_local const RepeatedKeyLog* current_repeated_log = nullptr;
thread_local const KeyOrderLog* current_key_order = nullptr;

struct TooDeep {};
}  // namespace

RepeatedKeyScope::RepeatedKeyScope(const RepeatedKeyLog& log) : previous_(current_repeated_log) {
    current_repeated_log = &log;
}
RepeatedKeyScope::~RepeatedKeyScope() { current_repeated_log = previous_; }

KeyOrderScope::KeyOrderScope(const KeyOrderLog& log) : previous_(current_key_order) { current_key_order = &log; }
KeyOrderScope::~KeyOrderScope() { current_key_order = previous_; }

std::expected<Json, ParseError> parse_strict(std::string_view text) { return parse_strict(text, ParseOptions{}); }

std::expected<Json, ParseError> parse_strict(std::string_view text, const ParseOptions& options,
                                             RepeatedKeyLog* log, KeyOrderLog* order) {
    // One set of keys per open object, with the keys seen twice; the outermost object's current
    // key is remembered so that a caller can say which argument held the fault.
    struct Open {
        std::set<std::string, std::less<>> keys;
        std::vector<std::string> repeated;
    };
    std::vector<Open> open;
    std::size_t levels = 0;
    std::string top_key;
    const bool refuse_all = options.repeated_keys == RepeatedKeys::Refuse;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) -> bool {
        switch (event) {
            case Json::parse_event_t::object_start:
                open.emplace_back();
                if (order != nullptr) order->object_start();
                [[fallthrough]];
            case Json::parse_event_t::array_start:
                if (options.max_depth != 0 && ++levels > options.max_depth) throw TooDeep{};
                break;
            case Json::parse_event_t::object_end:
                if (order != nullptr) order->object_end(parsed);
                if (!open.empty()) {
                    if (log != nullptr && !open.back().repeated.empty())
                        if (auto* storage = parsed.get_ptr<Json::object_t*>())
                            log->entries_->by_object[storage] = std::move(open.back().repeated);
                    open.pop_back();
                }
                --levels;
                break;
            case Json::parse_event_t::array_end: --levels; break;
            case Json::parse_event_t::key: {
                const auto& name = parsed.get_ref<const std::string&>();
                if (depth == 1) top_key = name;
                if (order != nullptr) order->key(name);
                if (!open.empty() && !open.back().keys.insert(name).second) {
                    if (refuse_all) throw DuplicateKey{name};
                    if (options.repeated_keys == RepeatedKeys::LastWins) break;
                    auto& repeated = open.back().repeated;
                    if (std::find(repeated.begin(), repeated.end(), name) == repeated.end())
                        repeated.push_back(name);
                }
                break;
            }
            case Json::parse_event_t::value: break;
        }
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), callback);
    } catch (const DuplicateKey& duplicate) {
        return std::unexpected(ParseError{duplicate_field(duplicate.key), top_key, true});
    } catch (const TooDeep&) {
        return std::unexpected(
            ParseError{"nesting deeper than " + std::to_string(options.max_depth) + " levels", top_key, false});
    } catch (const Json::exception& error) {
        return std::unexpected(ParseError{error.what(), top_key, false});
    }
}

std::string describe_unexpected(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
        case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
        case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
        case Json::value_t::number_float: return "floating point `" + format_float(value.get<double>()) + "`";
        case Json::value_t::string: return "string " + dump_compact(value);
        case Json::value_t::null:
        case Json::value_t::object:
        case Json::value_t::array:
        case Json::value_t::binary:
        case Json::value_t::discarded: return std::string(kind_name(value));
    }
    return "value";
}

std::string invalid_type(const Json& value, std::string_view expected) {
    return "invalid type: " + describe_unexpected(value) + ", expected " + std::string(expected);
}
std::string invalid_value(std::string_view unexpected, std::string_view expected) {
    return "invalid value: " + std::string(unexpected) + ", expected " + std::string(expected);
}
std::string invalid_length(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}
std::string missing_field(std::string_view field) { return "missing field `" + std::string(field) + "`"; }
std::string duplicate_field(std::string_view field) { return "duplicate field `" + std::string(field) + "`"; }

std::string unknown_variant(std::string_view word, std::span<const std::string_view> words) {
    std::string message = "unknown variant `" + std::string(word) + "`, expected ";
    if (words.empty()) return message + "nothing";
    if (words.size() == 1) return message + "`" + std::string(words[0]) + "`";
    if (words.size() == 2)
        return message + "`" + std::string(words[0]) + "` or `" + std::string(words[1]) + "`";
    message += "one of ";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) message += ", ";
        message += "`";
        message += words[i];
        message += "`";
    }
    return message;
}

Read<bool> read_bool(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    return std::unexpected(invalid_type(value, "a boolean"));
}
Read<std::string> read_string(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return std::unexpected(invalid_type(value, "a string"));
}
Read<std::uint8_t> read_u8(const Json& value) { return read_unsigned<std::uint8_t>(value, "u8"); }
Read<std::uint16_t> read_u16(const Json& value) { return read_unsigned<std::uint16_t>(value, "u16"); }
Read<std::uint32_t> read_u32(const Json& value) { return read_unsigned<std::uint32_t>(value, "u32"); }
Read<std::uint64_t> read_u64(const Json& value) { return read_unsigned<std::uint64_t>(value, "u64"); }
Read<std::int32_t> read_i32(const Json& value) { return read_signed<std::int32_t>(value, "i32"); }
Read<std::int64_t> read_i64(const Json& value) { return read_signed<std::int64_t>(value, "i64"); }
Read<double> read_f64(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return std::unexpected(invalid_type(value, "f64"));
}

namespace {
template <class T>
std::optional<std::string> read_in_place(Read<T> read, T& out) {
    if (!read) return std::move(read).error();
    out = std::move(*read);
    return std::nullopt;
}
}  // namespace

std::optional<std::string> read_bool_into(const Json& value, bool& out) { return read_in_place(read_bool(value), out); }
std::optional<std::string> read_string_into(const Json& value, std::string& out) {
    if (!value.is_string()) return invalid_type(value, "a string");
    out = value.get_ref<const std::string&>();
    return std::nullopt;
}
std::optional<std::string> read_u8_into(const Json& value, std::uint8_t& out) { return read_in_place(read_u8(value), out); }
std::optional<std::string> read_u16_into(const Json& value, std::uint16_t& out) { return read_in_place(read_u16(value), out); }
std::optional<std::string> read_u32_into(const Json& value, std::uint32_t& out) { return read_in_place(read_u32(value), out); }
std::optional<std::string> read_u64_into(const Json& value, std::uint64_t& out) { return read_in_place(read_u64(value), out); }
std::optional<std::string> read_i32_into(const Json& value, std::int32_t& out) { return read_in_place(read_i32(value), out); }
std::optional<std::string> read_i64_into(const Json& value, std::int64_t& out) { return read_in_place(read_i64(value), out); }
std::optional<std::string> read_f64_into(const Json& value, double& out) { return read_in_place(read_f64(value), out); }

Read<std::size_t> read_word(const Json& value, std::span<const std::string_view> words) {
    const std::string* word = nullptr;
    if (value.is_string()) {
        word = &value.get_ref<const std::string&>();
    } else if (value.is_object()) {
        if (value.size() != 1) return std::unexpected(invalid_value("map", "map with a single key"));
        auto member = value.begin();
        word = &member.key();
        for (std::size_t i = 0; i < words.size(); ++i)
            if (words[i] == *word) {
                if (!member.value().is_null()) return std::unexpected(invalid_type(member.value(), "unit variant"));
                return i;
            }
        return std::unexpected(unknown_variant(*word, words));
    } else {
        return std::unexpected(invalid_type(value, "string or map"));
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == *word) return i;
    return std::unexpected(unknown_variant(*word, words));
}

Read<std::size_t> read_word_or_index(const Json& value, std::span<const std::string_view> words) {
    if (value.is_number_unsigned()) {
        auto index = value.get<std::uint64_t>();
        if (index >= words.size())
            return std::unexpected(invalid_value(describe_unexpected(value),
                                                 "variant index 0 <= i < " + std::to_string(words.size())));
        return static_cast<std::size_t>(index);
    }
    return read_word(value, words);
}

Read<std::size_t> read_tag_word(const Json& value, std::span<const std::string_view> words) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "variant identifier"));
    const auto& word = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == word) return i;
    return std::unexpected(unknown_variant(word, words));
}

Read<RecordSource> RecordSource::open(const Json& value, std::string_view struct_name,
                                      std::size_t field_count) {
    RecordSource source;
    source.value_ = &value;
    if (value.is_object()) return source;
    if (value.is_array()) {
        if (value.size() > field_count)
            return std::unexpected(invalid_length(value.size(), "fewer elements in array"));
        source.array_ = true;
        source.array_length_ = value.size();
        return source;
    }
    return std::unexpected(invalid_type(value, "struct " + std::string(struct_name)));
}

const Json* RecordSource::find(std::string_view key, std::size_t index) const {
    if (array_) return index < array_length_ ? &(*value_)[index] : nullptr;
    auto member = value_->find(key);
    return member == value_->end() ? nullptr : &*member;
}

std::string missing_member(const RecordSource& source, std::string_view key, std::string_view shape) {
    return source.is_array() ? invalid_length(source.array_length(), shape) : missing_field(key);
}

std::optional<std::string> RecordSource::repeated(std::span<const std::string_view> keys) const {
    if (array_ || current_repeated_log == nullptr || current_repeated_log->empty()) return std::nullopt;
    for (const auto& name : current_repeated_log->repeated_in(*value_))
        for (auto key : keys)
            if (key == name) return duplicate_field(name);
    return std::nullopt;
}

// ---- Writer -----------------------------------------------------------------------------

void append_quoted(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    while (i < text.size()) {
        unsigned char c = bytes[i];
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 0xf];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        // A well-formed multi-byte sequence is copied; anything else becomes U+FFFD.
        std::size_t length = 0;
        std::uint32_t lowest = 0;
        if ((c & 0xe0) == 0xc0) length = 2, lowest = 0x80;
        else if ((c & 0xf0) == 0xe0) length = 3, lowest = 0x800;
        else if ((c & 0xf8) == 0xf0) length = 4, lowest = 0x10000;
        bool valid = length != 0 && i + length <= text.size();
        std::uint32_t code = length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
        for (std::size_t k = 1; valid && k < length; ++k) {
            if ((bytes[i + k] & 0xc0) != 0x80) valid = false;
            else code = (code << 6) | (bytes[i + k] & 0x3f);
        }
        if (valid && (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))) valid = false;
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    out += '"';
}

std::string dump_compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}
std::string dump_pretty(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

RawJson raw_json(const Json& value) {
    if (current_key_order == nullptr || current_key_order->empty()) return RawJson{dump_compact(value)};
    Writer writer;
    writer.value(value);
    return RawJson{std::move(writer).text()};
}

Writer::Writer(Layout layout) : layout_(layout) {}

void Writer::indent() {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    auto& level = levels_.back();
    if (level.count++ > 0) out_ += ',';
    if (layout_ == Layout::Pretty) indent();
}

void Writer::open(char bracket, bool array) {
    before_value();
    out_ += bracket;
    levels_.push_back({array, 0});
}

void Writer::close(char bracket) {
    bool had_members = !levels_.empty() && levels_.back().count > 0;
    if (!levels_.empty()) levels_.pop_back();
    if (layout_ == Layout::Pretty && had_members) indent();
    out_ += bracket;
}

void Writer::begin_object() { open('{', false); }
void Writer::end_object() { close('}'); }
void Writer::begin_array() { open('[', true); }
void Writer::end_array() { close(']'); }

void Writer::key(std::string_view name) {
    before_value();
    append_quoted(out_, name);
    out_ += layout_ == Layout::Pretty ? ": " : ":";
    after_key_ = true;
}

void Writer::string(std::string_view text) {
    before_value();
    append_quoted(out_, text);
}
void Writer::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}
void Writer::null() {
    before_value();
    out_ += "null";
}
void Writer::number(std::uint64_t value) {
    before_value();
    out_ += std::to_string(value);
}
void Writer::number(std::int64_t value) {
    before_value();
    out_ += std::to_string(value);
}
void Writer::number(double value) {
    before_value();
    if (!std::isfinite(value)) {
        out_ += "null";
        return;
    }
    out_ += dump_compact(Json(value));
}

void Writer::value(const Json& value) {
    const KeyOrderLog* order = current_key_order;
    if (layout_ == Layout::Compact && (order == nullptr || order->empty())) {
        before_value();
        out_ += dump_compact(value);
        return;
    }
    switch (value.type()) {
        case Json::value_t::object: {
            begin_object();
            auto keys = order != nullptr ? order->keys_of(value) : std::span<const std::string>{};
            // An object changed since its parse is written in the tree's order.
            bool as_met = !keys.empty() && keys.size() == value.size() &&
                          std::all_of(keys.begin(), keys.end(), [&](const std::string& name) { return value.contains(name); });
            if (!as_met) {
                for (auto member = value.begin(); member != value.end(); ++member) {
                    key(member.key());
                    this->value(member.value());
                }
            } else {
                for (const auto& name : keys) {
                    key(name);
                    this->value(*value.find(name));
                }
            }
            end_object();
            return;
        }
        case Json::value_t::array:
            begin_array();
            for (const auto& element : value) this->value(element);
            end_array();
            return;
        case Json::value_t::null:
        case Json::value_t::string:
        case Json::value_t::boolean:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
        case Json::value_t::binary:
        case Json::value_t::discarded:
            before_value();
            out_ += dump_compact(value);
            return;
    }
}

void Writer::raw(std::string_view json_text) {
    before_value();
    out_ += json_text;
}

}  // namespace zr_json
