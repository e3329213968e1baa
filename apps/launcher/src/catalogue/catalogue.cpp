#include "catalogue/catalogue.hpp"

namespace zorvanta_launcher_lib::catalogue {

FieldDescription::FieldDescription(std::string_view name, std::string_view documentation, bool optional,
                                   TypeDescription type, bool skipped)
    : name(name), documentation(documentation), optional(optional), skipped(skipped) {
    this->type.push_back(std::move(type));
}

TypeDescription TypeDescription::primitive_of(Primitive primitive) {
    TypeDescription description;
    description.kind = Kind::Primitive;
    description.primitive = primitive;
    return description;
}

TypeDescription TypeDescription::nullable(TypeDescription inner) {
    TypeDescription description;
    description.kind = Kind::Nullable;
    description.items.push_back(std::move(inner));
    return description;
}

TypeDescription TypeDescription::map(TypeDescription key, TypeDescription value) {
    TypeDescription description;
    description.kind = Kind::Map;
    description.items.push_back(std::move(key));
    description.items.push_back(std::move(value));
    return description;
}

TypeDescription TypeDescription::record(std::vector<FieldDescription> fields) {
    TypeDescription description;
    description.kind = Kind::Struct;
    description.fields = std::move(fields);
    return description;
}

TypeDescription TypeDescription::enumeration(std::vector<VariantDescription> variants, std::string_view tag) {
    TypeDescription description;
    description.kind = Kind::Enum;
    description.variants = std::move(variants);
    description.tag = tag;
    return description;
}

TypeDescription TypeDescription::generic(std::string_view name) {
    TypeDescription description;
    description.kind = Kind::Generic;
    description.generic_name = name;
    return description;
}

TypeDescription TypeDescription::list_of(TypeDescription element) {
    TypeDescription description;
    description.kind = Kind::List;
    description.items.push_back(std::move(element));
    return description;
}

TypeDescription TypeDescription::unit() { return TypeDescription{}; }

TypeDescription TypeRegistry::reference(const NamedTypeInfo& info, const Describe& describe,
                                        std::vector<GenericArgument> generics, bool inline_reference,
                                        std::vector<std::string_view> parameters) {
    auto found = records_.find(info.key);
    if (found == records_.end()) {
        // The record is in place before its definition is made, so that a type that refers to
        // itself (through a list) finds it.
        auto [slot, inserted] = records_.emplace(
            info.key, NamedTypeRecord{info.key, info.name, info.module_path, info.documentation, std::nullopt,
                                      info.location, std::move(parameters), TypeDescription{}});
        auto definition = describe(*this);
        slot->second.definition = std::move(definition);
        found = slot;
    }
    TypeDescription description;
    description.kind = TypeDescription::Kind::Reference;
    description.key = found->first;
    description.generics = std::move(generics);
    description.inline_reference = inline_reference;
    if (inline_reference) description.items.push_back(found->second.definition);
    return description;
}

const NamedTypeRecord* TypeRegistry::find(std::string_view key) const {
    auto found = records_.find(key);
    return found == records_.end() ? nullptr : &found->second;
}

namespace {

GenericArgument argument(std::string_view name, TypeDescription type) {
    GenericArgument generic{name, {}};
    generic.type.push_back(std::move(type));
    return generic;
}

}  // namespace

TypeDescription text_type(TypeRegistry& registry) {
    static const NamedTypeInfo info{text_key, "String", "std", "", {}};
    return registry.reference(
        info, [](TypeRegistry&) { return TypeDescription::primitive_of(Primitive::Str); }, {}, true);
}

TypeDescription list_type(TypeRegistry& registry, TypeDescription element) {
    static const NamedTypeInfo info{list_key, "Vec", "std", "", {}};
    auto reference = registry.reference(
        info, [](TypeRegistry&) { return TypeDescription::list_of(TypeDescription::generic("T")); }, {}, false,
        {"T"});
    // Inline: the list of this element, in place.
    reference.inline_reference = true;
    reference.items.push_back(TypeDescription::list_of(element));
    reference.generics.push_back(argument("T", std::move(element)));
    return reference;
}

TypeDescription result_type(TypeRegistry& registry, TypeDescription ok, TypeDescription error) {
    static const NamedTypeInfo info{result_key, "Result", "std", "", {}};
    return registry.reference(
        info,
        [](TypeRegistry&) {
            std::vector<VariantDescription> variants;
            variants.push_back(VariantDescription{"ok", "", {}});
            variants.back().fields.emplace_back("0", "", false, TypeDescription::generic("T"));
            variants.push_back(VariantDescription{"err", "", {}});
            variants.back().fields.emplace_back("0", "", false, TypeDescription::generic("E"));
            return TypeDescription::enumeration(std::move(variants), "");
        },
        {argument("T", std::move(ok)), argument("E", std::move(error))}, false, {"T", "E"});
}

TypeDescription channel_type(TypeRegistry& registry, TypeDescription message) {
    static const NamedTypeInfo info{channel_key, "Channel", "zr_shell", "", {}};
    // The channel's own definition stays opaque: the page sees it through its parameter only.
    return registry.reference(
        info, [](TypeRegistry&) { return TypeDescription::unit(); }, {argument("TSend", std::move(message))}, false,
        {"TSend"});
}

TypeDescription json_value_type(TypeRegistry& registry) {
    static const NamedTypeInfo info{json_value_key, "JsonValue", "nlohmann", " Any JSON value.", {}};
    return registry.reference(info, [](TypeRegistry&) { return TypeDescription::unit(); });
}

TypeDescription cmd_error_definition(TypeRegistry& registry) {
    std::vector<FieldDescription> fields;
    fields.emplace_back("code", "", false, text_type(registry));
    fields.emplace_back("message", "", false, text_type(registry));
    fields.emplace_back("details", "", false, text_type(registry));
    fields.emplace_back("usage",
                        " A finer category than `code` for usage data only (DL-CAUSE: `AG.http5xx.libraries`,\n"
                        " `BULUNAMADI.loader-installer`), closed words, never sent to the page.",
                        true, TypeDescription::nullable(text_type(registry)), true);
    return TypeDescription::record(std::move(fields));
}

std::string page_key(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    bool upper = false;
    for (char c : name) {
        if (c == '_') {
            upper = true;
            continue;
        }
        key += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        upper = false;
    }
    return key;
}

}  // namespace zorvanta_launcher_lib::catalogue
