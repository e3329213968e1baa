// Strict JSON: parsing that refuses repeated keys, checked readers of plain values with the
// reader messages the page and stored files see, and an ordered writer.
//
// nlohmann-json serves only as parser and document tree. Records are read by hand-written or
// generated readers over these helpers, never by the library's automatic conversions: those
// accept a float for an integer, wrap out-of-range numbers and take unknown enum words as the
// first word.
#pragma once

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace zr_json {

using Json = nlohmann::json;

// A JSON value kept as its compact text, for values whose shape this layer does not fix.
struct RawJson {
    std::string text = "null";
};

struct ParseError {
    std::string message;
    // The member of the outermost object under which the fault lies; empty when the fault is
    // not inside a member of an outermost object.
    std::string top_level_key;
    bool duplicate_key = false;
};

// Parses a whole JSON text. A key repeated inside one object is refused with
// "duplicate field `<key>`"; any other fault gives the parser's description.
std::expected<Json, ParseError> parse_strict(std::string_view text);

// How a parse treats a key given twice in one object.
enum class RepeatedKeys : std::uint8_t {
    // Refused wherever it stands.
    Refuse,
    // Kept with its last value and noted in the parse's RepeatedKeyLog, so that a record reader
    // refuses it when the record knows the key, and skips it otherwise; inside maps and free
    // values the last value counts.
    RefuseKnown,
    // Kept with its last value everywhere, for documents whose readers let the last one count.
    LastWins,
};

struct ParseOptions {
    RepeatedKeys repeated_keys = RepeatedKeys::Refuse;
    // Most levels of arrays and objects, the outermost counting as the first; 0 for no cap.
    // A deeper text is refused with "nesting deeper than <n> levels".
    std::size_t max_depth = 0;
};

class KeyOrderLog;

// The keys given twice in each object of one parsed document (RepeatedKeys::RefuseKnown). It
// names objects by their storage, which moving the document keeps but copying it does not: read
// the parsed document itself, not a copy.
class RepeatedKeyLog {
public:
    RepeatedKeyLog();
    ~RepeatedKeyLog();
    RepeatedKeyLog(RepeatedKeyLog&&) noexcept;
    RepeatedKeyLog& operator=(RepeatedKeyLog&&) noexcept;

    bool empty() const;
    // The keys repeated in `object` (an object value of the document), in the order first seen.
    std::span<const std::string> repeated_in(const Json& object) const;

private:
    friend std::expected<Json, ParseError> parse_strict(std::string_view, const ParseOptions&,
                                                        RepeatedKeyLog*, KeyOrderLog*);
    struct Entries;
    Entries* entries_;
};

// The order in which one parse met each object's keys. The document tree keeps an object's keys
// sorted; a free value taken from it (raw_json) keeps the order it came in through this log, so
// that it passes through unchanged. Names objects by their storage, as RepeatedKeyLog does.
class KeyOrderLog {
public:
    KeyOrderLog();
    ~KeyOrderLog();
    KeyOrderLog(KeyOrderLog&&) noexcept;
    KeyOrderLog& operator=(KeyOrderLog&&) noexcept;

    // Fed by a parse: parse_strict does it; a parser with a callback of its own calls these on
    // each object's start, each key and each object's end (with the finished object).
    void object_start();
    void key(std::string_view name);
    void object_end(const Json& object);

    bool empty() const;
    // The keys of `object` in the order first met; empty when they came in sorted order (the
    // tree's own) or the object is not of this parse.
    std::span<const std::string> keys_of(const Json& object) const;

private:
    struct Entries;
    Entries* entries_;
};

// Parses with the given options; `log` receives the repeated keys under RepeatedKeys::RefuseKnown
// (with RefuseKnown and no log, repeated keys are simply kept with their last value), `order` the
// order of each object's keys.
std::expected<Json, ParseError> parse_strict(std::string_view text, const ParseOptions& options,
                                             RepeatedKeyLog* log = nullptr, KeyOrderLog* order = nullptr);

// While alive, record readers on this thread refuse a known key that `log` names as repeated in
// the record's object. Scopes nest; the innermost counts.
class RepeatedKeyScope {
public:
    explicit RepeatedKeyScope(const RepeatedKeyLog& log);
    ~RepeatedKeyScope();
    RepeatedKeyScope(const RepeatedKeyScope&) = delete;
    RepeatedKeyScope& operator=(const RepeatedKeyScope&) = delete;

private:
    const RepeatedKeyLog* previous_;
};

// While alive, free values read on this thread (raw_json, Writer::value) keep the key order that
// `log` holds for their objects. Scopes nest; the innermost counts.
class KeyOrderScope {
public:
    explicit KeyOrderScope(const KeyOrderLog& log);
    ~KeyOrderScope();
    KeyOrderScope(const KeyOrderScope&) = delete;
    KeyOrderScope& operator=(const KeyOrderScope&) = delete;

private:
    const KeyOrderLog* previous_;
};

// A free value as its compact text, each object's keys in the order the current KeyOrderScope's
// parse met them (sorted without one).
RawJson raw_json(const Json& value);

// ---- Reader messages --------------------------------------------------------------------

// How a value is named in a message: "integer `-1`", "floating point `1.5`",
// "string \"x\"", "boolean `true`", "null", "sequence", "map".
std::string describe_unexpected(const Json& value);

std::string invalid_type(const Json& value, std::string_view expected);
std::string invalid_value(std::string_view unexpected, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
// "unknown variant `x`, expected `a` or `b`" / "... expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view word, std::span<const std::string_view> words);

// ---- Checked readers of plain values ----------------------------------------------------

template <class T>
using Read = std::expected<T, std::string>;

Read<bool> read_bool(const Json& value);
Read<std::string> read_string(const Json& value);
Read<std::uint8_t> read_u8(const Json& value);
Read<std::uint16_t> read_u16(const Json& value);
Read<std::uint32_t> read_u32(const Json& value);
Read<std::uint64_t> read_u64(const Json& value);
Read<std::int32_t> read_i32(const Json& value);
Read<std::int64_t> read_i64(const Json& value);
Read<double> read_f64(const Json& value);

// A word of a plain enumeration: a string, or an object with exactly one key (the word)
// whose value is null. Gives the word's position in `words`.
Read<std::size_t> read_word(const Json& value, std::span<const std::string_view> words);
// A word, or its position given as a whole number ("variant index 0 <= i < n" refuses a larger
// one), for words that a document may hold in either form.
Read<std::size_t> read_word_or_index(const Json& value, std::span<const std::string_view> words);
// The tag of an internally tagged record: the value of the tag member must be a string.
Read<std::size_t> read_tag_word(const Json& value, std::span<const std::string_view> words);

// A record's members, for generated readers: either an object (members by key) or an array
// (members by position). `find` gives the member or null; unknown keys are never looked at.
class RecordSource {
public:
    // Fails with "invalid type: ..., expected struct <name>" for anything but an object or an
    // array, and with "invalid length" for an array longer than `field_count`.
    static Read<RecordSource> open(const Json& value, std::string_view struct_name,
                                   std::size_t field_count);
    // The member `key` (position `index` in an array); null when absent.
    const Json* find(std::string_view key, std::size_t index) const;
    // "duplicate field `<key>`" for the first of `keys` (the record's own keys) that the parse
    // saw twice in this object (RepeatedKeys::RefuseKnown under a RepeatedKeyScope); else nothing.
    std::optional<std::string> repeated(std::span<const std::string_view> keys) const;
    bool is_array() const { return array_; }
    // The record's whole value, for a member whose own members stand in the same object.
    const Json& whole() const { return *value_; }
    std::size_t array_length() const { return array_length_; }

private:
    const Json* value_ = nullptr;
    bool array_ = false;
    std::size_t array_length_ = 0;
};

// ---- Writer -----------------------------------------------------------------------------

enum class Layout : std::uint8_t { Compact, Pretty };

// Appends JSON to a string in the order the caller writes it. Compact for the wire, two-space
// indentation for stored files. Invalid UTF-8 in texts is replaced by U+FFFD; a non-finite
// number is written as null.
class Writer {
public:
    explicit Writer(Layout layout = Layout::Compact);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);
    void string(std::string_view text);
    void boolean(bool value);
    void null();
    void number(std::uint64_t value);
    void number(std::int64_t value);
    void number(std::uint32_t value) { number(static_cast<std::uint64_t>(value)); }
    void number(std::int32_t value) { number(static_cast<std::int64_t>(value)); }
    void number(double value);
    // A JSON value written whole: an object's keys in the order the current KeyOrderScope's parse
    // met them, else in the tree's sorted order.
    void value(const Json& value);
    // JSON text known to be valid, written as it is (compact layout only).
    void raw(std::string_view json_text);

    const std::string& text() const& { return out_; }
    std::string text() && { return std::move(out_); }

private:
    void before_value();
    void open(char bracket, bool array);
    void close(char bracket);
    void indent();

    struct Level {
        bool array;
        std::size_t count;  // values (or members) written so far
    };
    std::string out_;
    std::vector<Level> levels_;
    Layout layout_;
    bool after_key_ = false;
};

// Escapes `text` as a JSON string with its quotes, replacing invalid UTF-8.
void append_quoted(std::string& out, std::string_view text);
// Compact text of a document; invalid UTF-8 is replaced, never thrown on.
std::string dump_compact(const Json& value);
// Two-space indented text of a document.
std::string dump_pretty(const Json& value);

}  // namespace zr_json
