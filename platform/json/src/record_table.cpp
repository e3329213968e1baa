#include "zr_json/record_table.hpp"

#include <cstdint>

#include "zr_json/json.hpp"
#include "zr_json/read_into.hpp"

namespace zr_json::table {

const Codec bool_codec{Kind::Bool};
const Codec string_codec{Kind::String};
const Codec u8_codec{Kind::U8};
const Codec u16_codec{Kind::U16};
const Codec u32_codec{Kind::U32};
const Codec u64_codec{Kind::U64};
const Codec i32_codec{Kind::I32};
const Codec i64_codec{Kind::I64};
const Codec f64_codec{Kind::F64};
const Codec json_codec{Kind::Json};

namespace {

template <class T>
T& as(void* p) {
    return *static_cast<T*>(p);
}

template <class T>
const T& as(const void* p) {
    return *static_cast<const T*>(p);
}

void* member(void* record, const Field& field) { return static_cast<char*>(record) + field.offset; }

const void* member(const void* record, const Field& field) {
    return static_cast<const char*>(record) + field.offset;
}

// Whether an "omit when empty" member holds nothing: an empty text, list or map.
bool holds_nothing(const Codec& codec, const void* value) {
    switch (codec.kind) {
        case Kind::String: return as<std::string>(value).empty();
        case Kind::List: return codec.list->size(value) == 0;
        case Kind::Map: return codec.map->size(value) == 0;
        default: return false;
    }
}

}  // namespace

std::optional<std::string> read_value(const Codec& codec, const Json& value, void* out) {
    switch (codec.kind) {
        case Kind::Bool: return read_bool_into(value, as<bool>(out));
        case Kind::String: return read_string_into(value, as<std::string>(out));
        case Kind::U8: return read_u8_into(value, as<std::uint8_t>(out));
        case Kind::U16: return read_u16_into(value, as<std::uint16_t>(out));
        case Kind::U32: return read_u32_into(value, as<std::uint32_t>(out));
        case Kind::U64: return read_u64_into(value, as<std::uint64_t>(out));
        case Kind::I32: return read_i32_into(value, as<std::int32_t>(out));
        case Kind::I64: return read_i64_into(value, as<std::int64_t>(out));
        case Kind::F64: return read_f64_into(value, as<double>(out));
        case Kind::Json: as<RawJson>(out) = raw_json(value); return std::nullopt;
        case Kind::Record: return read_record(*codec.record, value, out);
        case Kind::Own: return codec.own->read(value, out);
        case Kind::Optional:
            if (value.is_null()) {
                codec.optional->reset(out);
                return std::nullopt;
            }
            return read_value(*codec.inner, value, codec.optional->emplace(out));
        case Kind::List:
            if (!value.is_array()) return invalid_type(value, "a sequence");
            codec.list->start(out, value.size());
            for (const auto& element : value)
                if (auto error = read_value(*codec.inner, element, codec.list->append(out))) return error;
            return std::nullopt;
        case Kind::Map:
            if (!value.is_object()) return invalid_type(value, "a map");
            codec.map->clear(out);
            for (auto it = value.begin(); it != value.end(); ++it)
                if (auto error = read_value(*codec.inner, it.value(), codec.map->add(out, it.key()))) return error;
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> read_record(const Record& record, const Json& value, void* out) {
    auto source = RecordSource::open(value, record.name, record.field_count);
    if (!source) return std::move(source).error();
    return read_members(record, *source, out);
}

std::optional<std::string> read_members(const Record& record, const RecordSource& source, void* out) {
    // A known key that a lenient parse saw twice is refused; other repeats were skipped.
    if (!record.keys.empty())
        if (auto repeated = source.repeated(record.keys)) return repeated;
    for (const auto& field : record.fields) {
        void* target = member(out, field);
        if (field.presence == Presence::Flatten) {
            if (auto error = read_value(*field.codec, source.whole(), target)) return error;
            continue;
        }
        const Json* found = source.find(field.key, field.index);
        switch (field.presence) {
            case Presence::Lenient:
                if (found != nullptr && !found->is_null()) {
                    const Codec& codec = *field.codec;
                    if (read_value(*codec.inner, *found, codec.optional->emplace(target))) {
                        if (field.set_default != nullptr)
                            field.set_default(target);
                        else
                            codec.optional->reset(target);
                    }
                }
                break;
            case Presence::Nested:
                if (found != nullptr) {
                    const Codec& codec = *field.codec;
                    if (auto error = read_value(*codec.inner, *found, codec.optional->emplace(target))) return error;
                }
                break;
            case Presence::Defaulted:
                if (found == nullptr) {
                    if (field.set_default != nullptr) field.set_default(target);
                } else if (auto error = read_value(*field.codec, *found, target)) {
                    return error;
                }
                break;
            case Presence::Optional:
                if (found != nullptr && !found->is_null())
                    if (auto error = read_value(*field.codec, *found, target)) return error;
                break;
            case Presence::Required:
                if (found == nullptr) return missing_member(source, field.key, record.shape);
                if (auto error = read_value(*field.codec, *found, target)) return error;
                break;
            case Presence::Flatten: break;
        }
    }
    return std::nullopt;
}

void write_value(Writer& w, const Codec& codec, const void* value) {
    switch (codec.kind) {
        case Kind::Bool: w.boolean(as<bool>(value)); return;
        case Kind::String: w.string(as<std::string>(value)); return;
        case Kind::U8: w.number(static_cast<std::uint64_t>(as<std::uint8_t>(value))); return;
        case Kind::U16: w.number(static_cast<std::uint64_t>(as<std::uint16_t>(value))); return;
        case Kind::U32: w.number(static_cast<std::uint64_t>(as<std::uint32_t>(value))); return;
        case Kind::U64: w.number(as<std::uint64_t>(value)); return;
        case Kind::I32: w.number(static_cast<std::int64_t>(as<std::int32_t>(value))); return;
        case Kind::I64: w.number(as<std::int64_t>(value)); return;
        case Kind::F64: w.number(as<double>(value)); return;
        case Kind::Json: w.raw(as<RawJson>(value).text); return;
        case Kind::Record: write_record(w, *codec.record, value); return;
        case Kind::Own: codec.own->write(w, value); return;
        case Kind::Optional:
            if (const void* inner = codec.optional->get(value))
                write_value(w, *codec.inner, inner);
            else
                w.null();
            return;
        case Kind::List: {
            w.begin_array();
            const std::size_t size = codec.list->size(value);
            for (std::size_t i = 0; i < size; ++i) write_value(w, *codec.inner, codec.list->at(value, i));
            w.end_array();
            return;
        }
        case Kind::Map: {
            struct Visit {
                Writer* w;
                const Codec* inner;
            } visit{&w, codec.inner};
            w.begin_object();
            codec.map->each(
                value,
                [](void* context, const std::string& key, const void* element) {
                    auto& v = *static_cast<Visit*>(context);
                    v.w->key(key);
                    write_value(*v.w, *v.inner, element);
                },
                &visit);
            w.end_object();
            return;
        }
    }
}

void write_record(Writer& w, const Record& record, const void* value) {
    w.begin_object();
    write_members(w, record, value);
    w.end_object();
}

void write_members(Writer& w, const Record& record, const void* value) {
    for (const auto& field : record.fields) {
        const void* source = member(value, field);
        if (field.presence == Presence::Flatten) {
            write_members(w, *field.codec->record, source);
            continue;
        }
        if (field.omit != Omit::Never) {
            const Codec& codec = *field.codec;
            if (codec.kind == Kind::Optional) {
                const void* inner = codec.optional->get(source);
                if (inner == nullptr || (field.omit == Omit::Empty && holds_nothing(*codec.inner, inner))) continue;
            } else if (holds_nothing(codec, source)) {
                continue;
            }
        }
        w.key(field.key);
        write_value(w, *field.codec, source);
    }
}

}  // namespace zr_json::table
