// The game's binary NBT format: named tags with big-endian numbers and modified UTF-8 texts.
// The reader refuses malformed input (depth, lengths and the total size are capped) and keeps
// every tag and the order of each compound's tags, so a document read and written again comes
// out byte for byte as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zr_mc::nbt {

enum class TagType : std::uint8_t {
    End = 0,
    Byte = 1,
    Short = 2,
    Int = 3,
    Long = 4,
    Float = 5,
    Double = 6,
    ByteArray = 7,
    String = 8,
    List = 9,
    Compound = 10,
    IntArray = 11,
    LongArray = 12,
};

struct Value;

// A compound's tags in the order they were read or set.
class Compound {
public:
    // Out of line: the members need the whole Value, which holds compounds itself.
    Compound();
    Compound(const Compound&);
    Compound(Compound&&) noexcept;
    Compound& operator=(const Compound&);
    Compound& operator=(Compound&&) noexcept;
    ~Compound();

    // The last tag of that name, as the game reads a name given twice.
    const Value* find(std::string_view name) const;
    Value* find(std::string_view name);
    // Replaces the tag of that name (of any type) in its place, or appends it.
    void set(std::string name, Value value);
    // Appends without looking for the name: the reader keeps the tags exactly as read.
    void append(std::string name, Value value);
    // Removes each tag that a later tag of the same name hides, leaving what the game sees.
    void drop_hidden();
    // Takes a tag out; none when there is no such tag.
    std::optional<Value> take(std::string_view name);
    bool empty() const;
    std::size_t size() const;
    const std::vector<std::pair<std::string, Value>>& tags() const { return tags_; }
    bool operator==(const Compound&) const;

private:
    std::vector<std::pair<std::string, Value>> tags_;
};

struct List {
    List();
    List(TagType element, std::vector<Value> items);
    List(const List&);
    List(List&&) noexcept;
    List& operator=(const List&);
    List& operator=(List&&) noexcept;
    ~List();

    TagType element = TagType::End;
    std::vector<Value> items;
    bool operator==(const List&) const;
};

struct Value {
    std::variant<std::int8_t, std::int16_t, std::int32_t, std::int64_t, float, double, std::vector<std::int8_t>,
                 std::string, List, Compound, std::vector<std::int32_t>, std::vector<std::int64_t>>
        data;
    TagType type() const { return static_cast<TagType>(data.index() + 1); }
    bool operator==(const Value&) const;
};

// What the reader refuses beyond the format's own rules.
struct Limits {
    std::size_t max_depth = 512;                     // nested lists and compounds
    std::uint32_t max_elements = 100'000'000;        // one list or array
    std::size_t max_bytes = 64u * 1024 * 1024;       // the whole (uncompressed) document
    std::size_t max_values = 2'000'000;              // tags and list items in all
};

// A whole document: the root compound and its name.
struct Document {
    std::string name;
    Compound root;
    bool operator==(const Document&) const = default;
};

// Reads an uncompressed document whose root is a compound; bytes after the root's end are
// ignored. Errors are the reader's message ("unexpected end of input at byte 3", ...).
std::expected<Document, std::string> read_document(std::span<const std::uint8_t> bytes, const Limits& limits = {});

// The bytes of a document. Fails on a text longer than the format's 16-bit length, a list or
// array longer than its 32-bit length, or a list item of another type than the list's.
std::expected<std::vector<std::uint8_t>, std::string> write_document(const Document& document);

// Whether the bytes begin with the gzip magic (1F 8B).
bool is_gzip(std::span<const std::uint8_t> bytes);
// Undoes one gzip layer; refuses output larger than `max_bytes`.
std::expected<std::vector<std::uint8_t>, std::string> gunzip(std::span<const std::uint8_t> bytes,
                                                             std::size_t max_bytes = Limits{}.max_bytes);

}  // namespace zr_mc::nbt
