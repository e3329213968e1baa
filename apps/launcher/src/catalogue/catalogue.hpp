// The command catalogue: the typed description of every command the page can call, and the
// registry of the named types those commands exchange with the page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvanta_launcher_lib::catalogue {

enum class Primitive : std::uint8_t {
    I8, I16, I32, I64, I128, ISize,
    U8, U16, U32, U64, U128, USize,
    F16, F32, F64, F128,
    Bool, Char, Str,
};

struct TypeDescription;

struct FieldDescription {
    std::string_view name;           // the JSON key
    std::string_view documentation;
    bool optional = false;           // the key may be missing when the page sends the type
    std::vector<TypeDescription> type;  // exactly one
    // Left out when writing and when reading (a member the page never sees).
    bool skipped = false;

    FieldDescription(std::string_view name, std::string_view documentation, bool optional,
                     TypeDescription type, bool skipped = false);
};

struct VariantDescription {
    std::string_view name;  // the JSON word
    std::string_view documentation;
    std::vector<FieldDescription> fields;
};

struct GenericArgument {
    std::string_view name;
    std::vector<TypeDescription> type;  // exactly one
};

struct TypeDescription {
    enum class Kind : std::uint8_t {
        Primitive, List, Map, Struct, Enum, Tuple, Nullable, Intersection, Generic, Reference,
    };
    Kind kind = Kind::Tuple;
    Primitive primitive = Primitive::Bool;
    std::vector<TypeDescription> items;        // list element, map key and value, tuple elements, nullable inner
    std::optional<std::uint32_t> length;       // a list's fixed length
    bool unique = false;                       // a list of unique elements
    std::vector<FieldDescription> fields;      // struct
    std::vector<VariantDescription> variants;  // enum
    std::string_view tag;                      // enum: the internal tag key, empty for plain words
    std::string_view generic_name;             // generic
    // Reference: the registry key and the generic arguments of this use; an inline reference
    // carries the definition in place (`items[0]`).
    std::string_view key;
    std::vector<GenericArgument> generics;
    bool inline_reference = false;

    static TypeDescription primitive_of(Primitive primitive);
    static TypeDescription nullable(TypeDescription inner);
    static TypeDescription map(TypeDescription key, TypeDescription value);
    static TypeDescription record(std::vector<FieldDescription> fields);
    static TypeDescription enumeration(std::vector<VariantDescription> variants, std::string_view tag);
    static TypeDescription generic(std::string_view name);
    static TypeDescription list_of(TypeDescription element);
    // The empty tuple: the success of a fallible command that yields nothing.
    static TypeDescription unit();
};

struct SourceLocation {
    std::string_view file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

struct Deprecation {
    std::string_view note;
    std::string_view since;
};

// What a named type says of itself; constant data of the generated catalogue.
struct NamedTypeInfo {
    std::string_view key;
    std::string_view name;
    std::string_view module_path;
    std::string_view documentation;
    SourceLocation location;
};

struct NamedTypeRecord {
    std::string_view key;
    std::string_view name;
    std::string_view module_path;
    std::string_view documentation;
    std::optional<Deprecation> deprecation;
    SourceLocation location;
    std::vector<std::string_view> generic_parameters;
    TypeDescription definition;
};

class TypeRegistry {
public:
    using Describe = std::function<TypeDescription(TypeRegistry&)>;

    // Registers the named type on its first use (its definition made once by `describe`) and
    // answers a reference carrying this use's generic arguments.
    TypeDescription reference(const NamedTypeInfo& info, const Describe& describe,
                              std::vector<GenericArgument> generics = {}, bool inline_reference = false,
                              std::vector<std::string_view> parameters = {});

    // Enters a named type whose definition its own module gives when it is first described
    // (an event type registered before the catalogue). Until then its definition is empty; the
    // first `reference` with its key fills it, once.
    void reserve(const NamedTypeInfo& info);

    const NamedTypeRecord* find(std::string_view key) const;
    std::size_t size() const { return records_.size(); }
    const std::map<std::string_view, NamedTypeRecord>& records() const { return records_; }

private:
    std::map<std::string_view, NamedTypeRecord> records_;
    std::vector<std::string_view> reserved_;  // keys entered by `reserve`, not yet described
};

struct ArgumentDescription {
    std::string_view name;  // snake_case as declared; the page's key is its camelCase form
    TypeDescription type;
};

struct CommandEntry {
    std::string_view name;
    bool asynchronous = false;
    std::vector<ArgumentDescription> arguments;
    std::optional<TypeDescription> result;
    std::string_view documentation;
    std::optional<Deprecation> deprecation;
};

// The four general types.
inline constexpr std::string_view text_key = "std::string";
inline constexpr std::string_view list_key = "std::vector";
inline constexpr std::string_view result_key = "std::expected";
inline constexpr std::string_view channel_key = "zr_shell::Channel";
inline constexpr std::string_view json_value_key = "nlohmann::json";
inline constexpr std::string_view cmd_error_key = "zorvanta_launcher_lib::error::CmdError";

TypeDescription text_type(TypeRegistry& registry);
TypeDescription list_type(TypeRegistry& registry, TypeDescription element);
TypeDescription result_type(TypeRegistry& registry, TypeDescription ok, TypeDescription error);
TypeDescription channel_type(TypeRegistry& registry, TypeDescription message);
// A value whose shape the catalogue does not describe (any JSON value).
TypeDescription json_value_type(TypeRegistry& registry);
TypeDescription cmd_error_definition(TypeRegistry& registry);

// Every command in catalogue order; registers the named types the entries refer to.
std::vector<CommandEntry> command_catalogue(TypeRegistry& registry);

// An event the backend pushes to the page: its payload type, and the fixed name its owner
// sends it under.
struct EventType {
    NamedTypeInfo type;
    std::string_view name;
};

// The event types the page receives, in the order start-up registers them.
std::span<const EventType> event_types();

// What start-up builds once before the shell starts: the event types registered first, then
// the catalogue in the same registry. It lives until the setup step ends.
struct TypedRegistry {
    TypeRegistry types;
    std::vector<EventType> events;  // in registration order
    std::vector<CommandEntry> commands;
};
TypedRegistry build_typed_registry();

// The page's key of an argument: `on_step` is `onStep`.
std::string page_key(std::string_view name);

}  // namespace zorvanta_launcher_lib::catalogue
