#include "zr_mc/nbt.hpp"

#include "text.hpp"

#include <zlib.h>

#include <bit>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace zr_mc::nbt {

namespace {

std::string at(std::string_view what, std::size_t offset) {
    return std::string(what) + " at byte " + std::to_string(offset);
}

std::size_t smallest_payload(TagType type) {
    switch (type) {
        case TagType::End: return 0;
        case TagType::Byte:
        case TagType::Compound: return 1;
        case TagType::Short:
        case TagType::String: return 2;
        case TagType::Int:
        case TagType::Float:
        case TagType::ByteArray:
        case TagType::IntArray:
        case TagType::LongArray: return 4;
        case TagType::List: return 5;
        case TagType::Long:
        case TagType::Double: return 8;
    }
    return 1;
}

class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, const Limits& limits) : bytes_(bytes), limits_(limits) {}

    std::size_t offset() const { return offset_; }

    std::expected<void, std::string> need(std::size_t count) const {
        if (bytes_.size() - offset_ < count)
            return std::unexpected(at("unexpected end of input", offset_));
        return {};
    }

    template <class T>
    std::expected<T, std::string> number() {
        if (auto room = need(sizeof(T)); !room)
            return std::unexpected(room.error());
        using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                           std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                                              std::uint64_t>>>;
        Bits bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits = static_cast<Bits>((static_cast<std::uint64_t>(bits) << 8) | bytes_[offset_ + i]);
        offset_ += sizeof(T);
        return std::bit_cast<T>(bits);
    }

    // A text: 16-bit length, then modified UTF-8, given back as UTF-8 (a lone surrogate keeps
    // its three-byte form, so that it is written back as it was).
    std::expected<std::string, std::string> text() {
        auto length = number<std::uint16_t>();
        if (!length)
            return std::unexpected(length.error());
        if (auto room = need(*length); !room)
            return std::unexpected(room.error());
        auto start = offset_;
        auto end = offset_ + *length;
        std::vector<std::uint32_t> units;
        units.reserve(*length);
        std::size_t i = start;
        auto bad = [&] { return std::unexpected(at("invalid modified UTF-8", i)); };
        while (i < end) {
            std::uint8_t lead = bytes_[i];
            auto continuation = [&](std::size_t k) { return k < end && (bytes_[k] & 0xC0) == 0x80; };
            if (lead < 0x80) {
                units.push_back(lead);
                i += 1;
            } else if ((lead & 0xE0) == 0xC0 && continuation(i + 1)) {
                units.push_back(((lead & 0x1Fu) << 6) | (bytes_[i + 1] & 0x3Fu));
                i += 2;
            } else if ((lead & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
                units.push_back(((lead & 0x0Fu) << 12) | ((bytes_[i + 1] & 0x3Fu) << 6) | (bytes_[i + 2] & 0x3Fu));
                i += 3;
            } else {
                return bad();
            }
        }
        offset_ = end;
        std::string out;
        out.reserve(*length);
        for (std::size_t k = 0; k < units.size(); ++k) {
            std::uint32_t code = units[k];
            if (code >= 0xD800 && code <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
                units[k + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (units[k + 1] - 0xDC00);
                ++k;
            }
            if (code >= 0xD800 && code <= 0xDFFF) {
                // A lone surrogate keeps its three-byte form (not valid UTF-8, but written back as read).
                out.push_back(static_cast<char>(0xE0 | (code >> 12)));
                out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            } else {
                text::append_utf8(out, code);
            }
        }
        return out;
    }

    std::expected<TagType, std::string> tag_type() {
        auto start = offset_;
        auto type = number<std::uint8_t>();
        if (!type)
            return std::unexpected(type.error());
        if (*type > 12)
            return std::unexpected(at("unknown tag type " + std::to_string(*type), start));
        return static_cast<TagType>(*type);
    }

    // A length of a list or array: refused when negative, over the cap, or longer than the
    // bytes left could hold (each element takes at least `element_size` bytes).
    std::expected<std::uint32_t, std::string> length(std::size_t element_size) {
        auto start = offset_;
        auto count = number<std::int32_t>();
        if (!count)
            return std::unexpected(count.error());
        if (*count < 0)
            return std::unexpected(at("negative length " + std::to_string(*count), start));
        auto value = static_cast<std::uint32_t>(*count);
        if (value > limits_.max_elements)
            return std::unexpected(at("length " + std::to_string(value) + " is over the limit", start));
        if (element_size > 0 && (bytes_.size() - offset_) / element_size < value)
            return std::unexpected(at("unexpected end of input", bytes_.size()));
        return value;
    }

    template <class T>
    std::expected<std::vector<T>, std::string> array() {
        auto count = length(sizeof(T));
        if (!count)
            return std::unexpected(count.error());
        std::vector<T> items;
        items.reserve(*count);
        for (std::uint32_t i = 0; i < *count; ++i)
            items.push_back(*number<T>());  // the length check left room for every item
        return items;
    }

    std::expected<Value, std::string> payload(TagType type, std::size_t depth) {
        // Each value costs far more memory than its bytes: the count is capped as well.
        if (++values_ > limits_.max_values)
            return std::unexpected(at("more than " + std::to_string(limits_.max_values) + " values", offset_));
        switch (type) {
            case TagType::End: return std::unexpected(at("an End tag has no value", offset_));
            case TagType::Byte: return wrap(number<std::int8_t>());
            case TagType::Short: return wrap(number<std::int16_t>());
            case TagType::Int: return wrap(number<std::int32_t>());
            case TagType::Long: return wrap(number<std::int64_t>());
            case TagType::Float: return wrap(number<float>());
            case TagType::Double: return wrap(number<double>());
            case TagType::ByteArray: return wrap(array<std::int8_t>());
            case TagType::String: return wrap(text());
            case TagType::IntArray: return wrap(array<std::int32_t>());
            case TagType::LongArray: return wrap(array<std::int64_t>());
            case TagType::List: return list(depth);
            case TagType::Compound: {
                auto compound = this->compound(depth);
                if (!compound)
                    return std::unexpected(compound.error());
                return Value{std::move(*compound)};
            }
        }
        return std::unexpected(at("unknown tag type", offset_));
    }

    std::expected<Compound, std::string> compound(std::size_t depth) {
        if (depth >= limits_.max_depth)
            return std::unexpected(at("nesting deeper than " + std::to_string(limits_.max_depth), offset_));
        Compound compound;
        for (;;) {
            auto type = tag_type();
            if (!type)
                return std::unexpected(type.error());
            if (*type == TagType::End)
                return compound;
            auto name = text();
            if (!name)
                return std::unexpected(name.error());
            auto value = payload(*type, depth + 1);
            if (!value)
                return std::unexpected(value.error());
            compound.append(std::move(*name), std::move(*value));
        }
    }

private:
    template <class T>
    static std::expected<Value, std::string> wrap(std::expected<T, std::string> read) {
        if (!read)
            return std::unexpected(read.error());
        return Value{std::move(*read)};
    }

    std::expected<Value, std::string> list(std::size_t depth) {
        if (depth >= limits_.max_depth)
            return std::unexpected(at("nesting deeper than " + std::to_string(limits_.max_depth), offset_));
        auto element = tag_type();
        if (!element)
            return std::unexpected(element.error());
        auto start = offset_;
        // Every element takes at least its smallest payload, which bounds the count by the input.
        auto count = length(smallest_payload(*element));
        if (!count)
            return std::unexpected(count.error());
        if (*element == TagType::End && *count != 0)
            return std::unexpected(at("a list of End tags with " + std::to_string(*count) + " items", start));
        List list{*element, {}};
        for (std::uint32_t i = 0; i < *count; ++i) {
            auto item = payload(*element, depth + 1);
            if (!item)
                return std::unexpected(item.error());
            list.items.push_back(std::move(*item));
        }
        return Value{std::move(list)};
    }

    std::span<const std::uint8_t> bytes_;
    const Limits& limits_;
    std::size_t offset_ = 0;
    std::size_t values_ = 0;
};

class Writer {
public:
    std::vector<std::uint8_t> bytes;

    template <class T>
    void number(T value) {
        using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                        std::conditional_t<sizeof(T) == 2, std::uint16_t,
                                                           std::conditional_t<sizeof(T) == 4, std::uint32_t,
                                                                              std::uint64_t>>>;
        auto bits = std::bit_cast<Bits>(value);
        for (std::size_t i = sizeof(T); i-- > 0;)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(bits) >> (8 * i)));
    }

    std::expected<void, std::string> text(std::string_view utf8) {
        std::vector<std::uint8_t> encoded;
        encoded.reserve(utf8.size());
        for (std::size_t i = 0; i < utf8.size();) {
            auto lead = static_cast<std::uint8_t>(utf8[i]);
            if (lead == 0) {
                encoded.insert(encoded.end(), {0xC0, 0x80});
                i += 1;
            } else if (lead >= 0xF0 && i + 3 < utf8.size()) {
                std::uint32_t code = ((lead & 0x07u) << 18) | ((static_cast<std::uint8_t>(utf8[i + 1]) & 0x3Fu) << 12) |
                                     ((static_cast<std::uint8_t>(utf8[i + 2]) & 0x3Fu) << 6) |
                                     (static_cast<std::uint8_t>(utf8[i + 3]) & 0x3Fu);
                code -= 0x10000;
                for (std::uint32_t unit : {0xD800 + (code >> 10), 0xDC00 + (code & 0x3FF)}) {
                    encoded.push_back(static_cast<std::uint8_t>(0xE0 | (unit >> 12)));
                    encoded.push_back(static_cast<std::uint8_t>(0x80 | ((unit >> 6) & 0x3F)));
                    encoded.push_back(static_cast<std::uint8_t>(0x80 | (unit & 0x3F)));
                }
                i += 4;
            } else {
                encoded.push_back(lead);
                i += 1;
            }
        }
        if (encoded.size() > 0xFFFF)
            return std::unexpected("a text of " + std::to_string(encoded.size()) + " bytes is longer than 65535");
        number(static_cast<std::uint16_t>(encoded.size()));
        bytes.insert(bytes.end(), encoded.begin(), encoded.end());
        return {};
    }

    std::expected<void, std::string> length(std::size_t count) {
        if (count > static_cast<std::size_t>(INT32_MAX))
            return std::unexpected("a list of " + std::to_string(count) + " items is too long");
        number(static_cast<std::int32_t>(count));
        return {};
    }

    template <class T>
    std::expected<void, std::string> array(const std::vector<T>& items) {
        if (auto counted = length(items.size()); !counted)
            return counted;
        for (auto item : items)
            number(item);
        return {};
    }

    std::expected<void, std::string> payload(const Value& value) {
        return std::visit(
            [&](const auto& data) -> std::expected<void, std::string> {
                using T = std::decay_t<decltype(data)>;
                if constexpr (std::is_arithmetic_v<T>) {
                    number(data);
                    return {};
                } else if constexpr (std::is_same_v<T, std::string>) {
                    return text(data);
                } else if constexpr (std::is_same_v<T, List>) {
                    bytes.push_back(static_cast<std::uint8_t>(data.element));
                    if (auto counted = length(data.items.size()); !counted)
                        return counted;
                    for (const auto& item : data.items) {
                        if (item.type() != data.element)
                            return std::unexpected(std::string("a list item's type differs from the list's"));
                        if (auto written = payload(item); !written)
                            return written;
                    }
                    return {};
                } else if constexpr (std::is_same_v<T, Compound>) {
                    return compound(data);
                } else {
                    return array(data);
                }
            },
            value.data);
    }

    std::expected<void, std::string> compound(const Compound& compound) {
        for (const auto& [name, value] : compound.tags()) {
            bytes.push_back(static_cast<std::uint8_t>(value.type()));
            if (auto named = text(name); !named)
                return named;
            if (auto written = payload(value); !written)
                return written;
        }
        bytes.push_back(0);
        return {};
    }
};

}  // namespace

Compound::Compound() = default;
Compound::Compound(const Compound&) = default;
Compound::Compound(Compound&&) noexcept = default;
Compound& Compound::operator=(const Compound&) = default;
Compound& Compound::operator=(Compound&&) noexcept = default;
Compound::~Compound() = default;
bool Compound::empty() const { return tags_.empty(); }
std::size_t Compound::size() const { return tags_.size(); }

List::List() = default;
List::List(TagType element_type, std::vector<Value> values) : element(element_type), items(std::move(values)) {}
List::List(const List&) = default;
List::List(List&&) noexcept = default;
List& List::operator=(const List&) = default;
List& List::operator=(List&&) noexcept = default;
List::~List() = default;

const Value* Compound::find(std::string_view name) const {
    for (auto tag = tags_.rbegin(); tag != tags_.rend(); ++tag)
        if (tag->first == name)
            return &tag->second;
    return nullptr;
}

Value* Compound::find(std::string_view name) {
    return const_cast<Value*>(std::as_const(*this).find(name));
}

void Compound::set(std::string name, Value value) {
    if (auto* existing = find(name))
        *existing = std::move(value);
    else
        tags_.emplace_back(std::move(name), std::move(value));
}

void Compound::append(std::string name, Value value) { tags_.emplace_back(std::move(name), std::move(value)); }

void Compound::drop_hidden() {
    std::unordered_set<std::string_view> seen;
    std::vector<bool> keep(tags_.size());
    for (std::size_t i = tags_.size(); i-- > 0;)
        keep[i] = seen.insert(tags_[i].first).second;
    if (seen.size() == tags_.size())
        return;
    std::vector<std::pair<std::string, Value>> kept;
    kept.reserve(seen.size());
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (keep[i])
            kept.push_back(std::move(tags_[i]));
    tags_ = std::move(kept);
}

std::optional<Value> Compound::take(std::string_view name) {
    for (auto it = tags_.rbegin(); it != tags_.rend(); ++it)
        if (it->first == name) {
            auto value = std::move(it->second);
            tags_.erase(std::next(it).base());
            return value;
        }
    return std::nullopt;
}

bool Compound::operator==(const Compound& other) const { return tags_ == other.tags_; }
bool List::operator==(const List& other) const { return element == other.element && items == other.items; }
bool Value::operator==(const Value& other) const {
    // Numbers compare by their bits, so that a NaN read from a file equals itself.
    if (auto* a = std::get_if<float>(&data), *b = std::get_if<float>(&other.data); a && b)
        return std::bit_cast<std::uint32_t>(*a) == std::bit_cast<std::uint32_t>(*b);
    if (auto* a = std::get_if<double>(&data), *b = std::get_if<double>(&other.data); a && b)
        return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
    return data == other.data;
}

std::expected<Document, std::string> read_document(std::span<const std::uint8_t> bytes, const Limits& limits) {
    if (bytes.size() > limits.max_bytes)
        return std::unexpected("a document of " + std::to_string(bytes.size()) + " bytes is over the limit");
    Reader reader(bytes, limits);
    auto type = reader.tag_type();
    if (!type)
        return std::unexpected(type.error());
    if (*type != TagType::Compound)
        return std::unexpected("the root tag is of type " + std::to_string(static_cast<int>(*type)) +
                               ", not a compound");
    auto name = reader.text();
    if (!name)
        return std::unexpected(name.error());
    auto root = reader.compound(0);
    if (!root)
        return std::unexpected(root.error());
    return Document{std::move(*name), std::move(*root)};
}

std::expected<std::vector<std::uint8_t>, std::string> write_document(const Document& document) {
    Writer writer;
    writer.bytes.push_back(static_cast<std::uint8_t>(TagType::Compound));
    if (auto named = writer.text(document.name); !named)
        return std::unexpected(named.error());
    if (auto written = writer.compound(document.root); !written)
        return std::unexpected(written.error());
    return std::move(writer.bytes);
}

bool is_gzip(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

std::expected<std::vector<std::uint8_t>, std::string> gunzip(std::span<const std::uint8_t> bytes,
                                                             std::size_t max_bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::unexpected(std::string("cannot start the decompressor"));
    std::vector<std::uint8_t> out;
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::uint8_t chunk[16384];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            std::string message = stream.msg ? stream.msg : (status == Z_BUF_ERROR ? "truncated data" : "bad data");
            inflateEnd(&stream);
            return std::unexpected(message);
        }
        out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
        if (out.size() > max_bytes) {
            inflateEnd(&stream);
            return std::unexpected("more than " + std::to_string(max_bytes) + " bytes once decompressed");
        }
    }
    inflateEnd(&stream);
    return out;
}

}  // namespace zr_mc::nbt
