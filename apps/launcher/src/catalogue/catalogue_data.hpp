// The catalogue's constant data as the generator writes it, and the builder that turns it into
// entries and type descriptions. Types are written as expressions ("list<AccountView>",
// "optional<string>", "channel<LoginStep>") and named types by their bare names.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.hpp"

namespace zorvanta_launcher_lib::catalogue {

struct FieldData {
    std::string_view key;
    std::string_view documentation;
    std::string_view type;
    bool optional;
};

struct VariantData {
    std::string_view word;
    std::string_view documentation;
    std::uint16_t first_field;
    std::uint16_t field_count;
};

enum class NamedForm : std::uint8_t { Struct, Enum, Opaque, CmdError };

struct NamedTypeData {
    std::string_view key;
    std::string_view name;
    std::string_view module_path;
    std::string_view documentation;
    std::string_view file;
    std::uint32_t line;
    NamedForm form;
    std::string_view tag;  // an internally tagged enumeration's tag key
    std::uint16_t first_field;
    std::uint16_t field_count;
    std::uint16_t first_variant;
    std::uint16_t variant_count;
};

struct ArgumentData {
    std::string_view name;
    std::string_view type;
};

struct CommandData {
    std::string_view name;
    bool asynchronous;
    std::uint16_t first_argument;
    std::uint16_t argument_count;
    std::string_view result;  // empty: no result (or the empty tuple when fallible)
    bool fallible;
    std::string_view documentation;
};

struct CatalogueData {
    std::span<const CommandData> commands;
    std::span<const ArgumentData> arguments;
    std::span<const NamedTypeData> named_types;  // sorted by name
    std::span<const VariantData> variants;
    std::span<const FieldData> fields;
};

std::vector<CommandEntry> build_catalogue(TypeRegistry& registry, const CatalogueData& data);

}  // namespace zorvanta_launcher_lib::catalogue
