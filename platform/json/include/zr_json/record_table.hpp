#ifndef ZR_JSON_RECORD_TABLE_HPP
#define ZR_JSON_RECORD_TABLE_HPP

// Records read and written from a constant table of their members. A generated record is a
// table (each member's key, place in the record and codec) that one shared walker reads and
// writes, so the code compiled per record is a few calls, not a reader and a writer per member.
//
// A codec says how one C++ type is read and written: a plain value, a free JSON value, a record
// (its table), a container of another codec (through a few functions made once per container
// type), or a value with its own reader and writer (an enumeration, a tagged record).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zr_json/strict.hpp"

namespace zr_json::table {

struct Codec;

enum class Kind : std::uint8_t { Bool, String, U8, U16, U32, U64, I32, I64, F64, Json, Record, Own, Optional, List, Map };

// How a member is looked for and what its absence means.
enum class Presence : std::uint8_t {
    Required,   // absent: "missing field" (or "invalid length" for the array form)
    Optional,   // absent or null: left as it is
    Defaulted,  // absent: left as it is, or set by `set_default` where the record has no initialisers
    Lenient,    // an optional member whose value, when it does not read, leaves it empty (or at its default)
    Nested,     // optional<optional<T>>: absent is no value, null an empty inner value
    Flatten,    // a record whose members stand in this record's object
};

// When a member is left out of the written object.
enum class Omit : std::uint8_t { Never, Absent, Empty };

struct Field {
    std::string_view key;
    std::size_t offset;
    const Codec* codec;
    Presence presence = Presence::Required;
    Omit omit = Omit::Never;
    std::uint16_t index = 0;  // position in the array form
    void (*set_default)(void*) = nullptr;
};

struct Record {
    std::string_view name;         // for "expected struct <name>"
    std::string_view shape;        // for "invalid length", e.g. "struct X with 3 elements"
    std::size_t field_count = 0;   // members in the array form
    std::span<const std::string_view> keys;  // the keys a repeated-key check refuses
    std::span<const Field> fields;
};

struct OwnOps {
    std::optional<std::string> (*read)(const Json&, void*);
    void (*write)(Writer&, const void*);
};
struct OptionalOps {
    void* (*emplace)(void*);
    void (*reset)(void*);
    const void* (*get)(const void*);
};
struct ListOps {
    void (*start)(void*, std::size_t);
    void* (*append)(void*);
    std::size_t (*size)(const void*);
    const void* (*at)(const void*, std::size_t);
};
struct MapOps {
    void (*clear)(void*);
    void* (*add)(void*, const std::string&);
    std::size_t (*size)(const void*);
    void (*each)(const void*, void (*)(void*, const std::string&, const void*), void*);
};

struct Codec {
    Kind kind;
    const Codec* inner = nullptr;  // the element of an optional, a list or a map
    const Record* record = nullptr;
    const OwnOps* own = nullptr;
    const OptionalOps* optional = nullptr;
    const ListOps* list = nullptr;
    const MapOps* map = nullptr;
};

// Reads `value` into the object at `out` (of the codec's type): the error, or nothing.
std::optional<std::string> read_value(const Codec& codec, const Json& value, void* out);
// Reads a record (object or array form) into `out`, which holds the record's initial values.
std::optional<std::string> read_record(const Record& record, const Json& value, void* out);
// Reads the members of an opened record source (a tagged record's variant).
std::optional<std::string> read_members(const Record& record, const RecordSource& source, void* out);

void write_value(Writer& w, const Codec& codec, const void* value);
void write_record(Writer& w, const Record& record, const void* value);
// The members alone, into an object the caller has begun.
void write_members(Writer& w, const Record& record, const void* value);

// The plain codecs.
extern const Codec bool_codec, string_codec, u8_codec, u16_codec, u32_codec, u64_codec, i32_codec, i64_codec,
    f64_codec, json_codec;

// ---- Made once per C++ type -------------------------------------------------------------

template <class T>
struct OptionalOf {
    static void* emplace(void* p) { return &static_cast<std::optional<T>*>(p)->emplace(); }
    static void reset(void* p) { static_cast<std::optional<T>*>(p)->reset(); }
    static const void* get(const void* p) {
        const auto& o = *static_cast<const std::optional<T>*>(p);
        return o ? &*o : nullptr;
    }
    static constexpr OptionalOps ops{&emplace, &reset, &get};
};

template <class T>
struct ListOf {
    static void start(void* p, std::size_t n) {
        auto& v = *static_cast<std::vector<T>*>(p);
        v.clear();
        v.reserve(n);
    }
    static void* append(void* p) { return &static_cast<std::vector<T>*>(p)->emplace_back(); }
    static std::size_t size(const void* p) { return static_cast<const std::vector<T>*>(p)->size(); }
    static const void* at(const void* p, std::size_t i) { return &(*static_cast<const std::vector<T>*>(p))[i]; }
    static constexpr ListOps ops{&start, &append, &size, &at};
};

template <class T>
struct MapOf {
    using Map = std::map<std::string, T>;
    static void clear(void* p) { static_cast<Map*>(p)->clear(); }
    static void* add(void* p, const std::string& key) { return &static_cast<Map*>(p)->try_emplace(key).first->second; }
    static std::size_t size(const void* p) { return static_cast<const Map*>(p)->size(); }
    static void each(const void* p, void (*visit)(void*, const std::string&, const void*), void* context) {
        for (const auto& [key, value] : *static_cast<const Map*>(p)) visit(context, key, &value);
    }
    static constexpr MapOps ops{&clear, &add, &size, &each};
};

// A type read and written by its own functions (an enumeration, a tagged record).
template <class T, Read<T> (*ReadT)(const Json&), void (*WriteT)(Writer&, const T&)>
struct OwnOf {
    static std::optional<std::string> read(const Json& value, void* out) {
        auto read = ReadT(value);
        if (!read) return std::move(read).error();
        *static_cast<T*>(out) = std::move(*read);
        return std::nullopt;
    }
    static void write(Writer& w, const void* value) { WriteT(w, *static_cast<const T*>(value)); }
    static constexpr OwnOps ops{&read, &write};
};

// A record's public reader: a fresh record filled from its table.
template <class T>
Read<T> read_as(const Record& record, const Json& value) {
    T out{};
    if (auto error = read_record(record, value, &out)) return std::unexpected(std::move(*error));
    return out;
}

}  // namespace zr_json::table

#endif  // ZR_JSON_RECORD_TABLE_HPP
