#include "catalogue/catalogue.hpp"

#include <algorithm>
#include <optional>

#include "catalogue/catalogue_data.hpp"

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
    if (found != records_.end() && !reserved_.empty()) {
        if (auto reserved = std::ranges::find(reserved_, info.key); reserved != reserved_.end()) {
            // A reserved type's first description: the record takes what this use says of it.
            reserved_.erase(reserved);
            found->second = NamedTypeRecord{info.key, info.name, info.module_path, info.documentation, std::nullopt,
                                            info.location, parameters, TypeDescription{}};
            auto definition = describe(*this);
            found->second.definition = std::move(definition);
        }
    }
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

void TypeRegistry::reserve(const NamedTypeInfo& info) {
    auto [slot, inserted] = records_.emplace(
        info.key, NamedTypeRecord{info.key, info.name, info.module_path, info.documentation, std::nullopt,
                                  info.location, {}, TypeDescription{}});
    if (inserted) reserved_.push_back(slot->first);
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

std::span<const EventType> event_types() {
    static constexpr EventType events[] = {
        {{"zr_diz::session::DizEvent", "DizEvent", "zr_diz::session", "", {}}, "diz-event"},
        {{"zr_desktop::link::DeepLink", "DeepLink", "zr_desktop::link", "", {}}, "deep-link"},
        {{"zorvanta_launcher_lib::commands::launch::GameLogEvent", "GameLogEvent", "zorvanta_launcher_lib::commands::launch", "", {}}, "game-log"},
        {{"zorvanta_launcher_lib::commands::launch::AdoptedGameExit", "AdoptedGameExit", "zorvanta_launcher_lib::commands::launch", "", {}}, "adopted-game-exited"},
        {{"zorvanta_launcher_lib::commands::java::JavaProgressEvent", "JavaProgressEvent", "zorvanta_launcher_lib::commands::java", "", {}}, "java-progress"},
        {{"zorvanta_launcher_lib::prepare::PrepareStatusView", "PrepareStatusView", "zorvanta_launcher_lib::prepare", "", {}}, "prepare-status"},
        {{"zr_social::view::SocialView", "SocialView", "zr_social::view", "", {}}, "social-view"},
        {{"zr_social::view::SocialNotice", "SocialNotice", "zr_social::view", "", {}}, "social-notice"},
        {{"zr_social::view::ChatChangeView", "ChatChangeView", "zr_social::view", "", {}}, "social-chat"},
        {{"zr_social::view::ChatTypingView", "ChatTypingView", "zr_social::view", "", {}}, "social-chat-typing"},
        {{"zr_social::view::TagOffView", "TagOffView", "zr_social::view", "", {}}, "social-tag-off"},
        {{"zr_social::minecraft::view::ZorvantaSkinChange", "ZorvantaSkinChange", "zr_social::minecraft::view", "", {}}, "zorvanta-skin-changed"},
        {{"zr_overlay::hub::OverlayStatus", "OverlayStatus", "zr_overlay::hub", "", {}}, "overlay-status"},
        {{"zr_overlay::session::PeopleChange", "PeopleChange", "zr_overlay::session", "", {}}, "overlay-people"},
        {{"zr_cloud_diz::live::CloudLiveEvent", "CloudLiveEvent", "zr_cloud_diz::live", "", {}}, "cloud-diz-live"},
        {{"zr_worlds::view::HostView", "HostView", "zr_worlds::view", "", {}}, "host-changed"},
        {{"zr_worlds::view::HostNotice", "HostNotice", "zr_worlds::view", "", {}}, "host-notice"},
        {{"zr_voice::view::VoiceState", "VoiceState", "zr_voice::view", "", {}}, "voice-state"},
        {{"zr_voice::view::VoiceNotice", "VoiceNotice", "zr_voice::view", "", {}}, "voice-notice"},
        {{"zr_voice::view::VoiceSpeaking", "VoiceSpeaking", "zr_voice::view", "", {}}, "voice-speaking"},
        {{"zr_voice::view::VoiceLevel", "VoiceLevel", "zr_voice::view", "", {}}, "voice-level"},
        {{"zr_voice::view::VoiceLevels", "VoiceLevels", "zr_voice::view", "", {}}, "voice-levels"},
        {{"zr_voice::share::ShareNotice", "ShareNotice", "zr_voice::share", "", {}}, "share-notice"},
        {{"zr_voice::share::ShareStatsView", "ShareStatsView", "zr_voice::share", "", {}}, "share-stats"},
        {{"zr_voice::share::SharePreviewView", "SharePreviewView", "zr_voice::share", "", {}}, "share-preview"},
        {{"zr_voice::share::PopoutAudio", "PopoutAudio", "zr_voice::share", "", {}}, "share-audio"},
        {{"zr_voice::rchat::VoiceChatEvent", "VoiceChatEvent", "zr_voice::rchat", "", {}}, "voice-chat"},
    };
    return events;
}

TypedRegistry build_typed_registry() {
    TypedRegistry registry;
    // Each event type is described by its own module; the catalogue fills the records of those
    // that commands exchange too, so a type has one record however it is reached.
    for (const auto& event : event_types()) {
        registry.types.reserve(event.type);
        registry.events.push_back(event);
    }
    registry.commands = command_catalogue(registry.types);
    return registry;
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

// ---- Building the catalogue from its constant data ------------------------------------------

namespace zorvanta_launcher_lib::catalogue {

namespace {

class Builder {
public:
    Builder(TypeRegistry& registry, const CatalogueData& data) : registry_(registry), data_(data) {}

    TypeDescription describe(std::string_view type) {
        if (auto inner = unwrap(type, "optional<")) return TypeDescription::nullable(describe(*inner));
        if (auto inner = unwrap(type, "list<")) return list_type(registry_, describe(*inner));
        if (auto inner = unwrap(type, "channel<")) return channel_type(registry_, describe(*inner));
        if (auto inner = unwrap(type, "map<")) {
            auto comma = top_level_comma(*inner);
            return TypeDescription::map(describe(inner->substr(0, comma)), describe(inner->substr(comma + 1)));
        }
        if (type == "string") return text_type(registry_);
        if (type == "json") return json_value_type(registry_);
        static constexpr std::pair<std::string_view, Primitive> primitives[] = {
            {"bool", Primitive::Bool}, {"u8", Primitive::U8},   {"u16", Primitive::U16}, {"u32", Primitive::U32},
            {"u64", Primitive::U64},   {"i32", Primitive::I32}, {"i64", Primitive::I64}, {"f64", Primitive::F64},
        };
        for (const auto& [name, primitive] : primitives)
            if (type == name) return TypeDescription::primitive_of(primitive);
        return named(type);
    }

    const NamedTypeData* lookup(std::string_view name) const {
        auto found = std::lower_bound(data_.named_types.begin(), data_.named_types.end(), name,
                                      [](const NamedTypeData& t, std::string_view n) { return t.name < n; });
        return found == data_.named_types.end() || found->name != name ? nullptr : &*found;
    }
    bool has(std::string_view name) const { return lookup(name) != nullptr; }

    TypeDescription named(std::string_view name) {
        const NamedTypeData* found = lookup(name);
        // The generator checks every name, so a miss is a fault of the generated data itself.
        if (found == nullptr) return json_value_type(registry_);
        const NamedTypeData& type = *found;
        NamedTypeInfo info{type.key, type.name, type.module_path, type.documentation, {type.file, type.line, 1}};
        return registry_.reference(info, [this, &type](TypeRegistry&) { return definition(type); });
    }

private:
    static std::optional<std::string_view> unwrap(std::string_view type, std::string_view opening) {
        if (!type.starts_with(opening) || !type.ends_with('>')) return std::nullopt;
        return type.substr(opening.size(), type.size() - opening.size() - 1);
    }

    static std::size_t top_level_comma(std::string_view text) {
        int depth = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '<') ++depth;
            if (text[i] == '>') --depth;
            if (text[i] == ',' && depth == 0) return i;
        }
        return text.size();
    }

    std::vector<FieldDescription> field_list(std::uint16_t first, std::uint16_t count) {
        std::vector<FieldDescription> fields;
        fields.reserve(count);
        for (const auto& field : data_.fields.subspan(first, count))
            fields.emplace_back(field.key, field.documentation, field.optional, describe(field.type));
        return fields;
    }

    TypeDescription definition(const NamedTypeData& type) {
        switch (type.form) {
            case NamedForm::Struct: return TypeDescription::record(field_list(type.first_field, type.field_count));
            case NamedForm::Enum: {
                std::vector<VariantDescription> variants;
                variants.reserve(type.variant_count);
                for (const auto& variant : data_.variants.subspan(type.first_variant, type.variant_count))
                    variants.push_back(VariantDescription{variant.word, variant.documentation,
                                                          field_list(variant.first_field, variant.field_count)});
                return TypeDescription::enumeration(std::move(variants), type.tag);
            }
            case NamedForm::Opaque: return json_value_type(registry_);
            case NamedForm::CmdError: return cmd_error_definition(registry_);
        }
        return json_value_type(registry_);
    }

    TypeRegistry& registry_;
    const CatalogueData& data_;
};

}  // namespace

std::vector<CommandEntry> build_catalogue(TypeRegistry& registry, const CatalogueData& data) {
    Builder builder(registry, data);
    std::vector<CommandEntry> entries;
    entries.reserve(data.commands.size());
    for (const auto& command : data.commands) {
        CommandEntry entry;
        entry.name = command.name;
        entry.asynchronous = command.asynchronous;
        entry.documentation = command.documentation;
        entry.arguments.reserve(command.argument_count);
        for (const auto& argument : data.arguments.subspan(command.first_argument, command.argument_count))
            entry.arguments.push_back(ArgumentDescription{argument.name, builder.describe(argument.type)});
        if (command.fallible) {
            // Generic arguments are described before the result that holds them.
            auto ok = command.result.empty() ? TypeDescription::unit() : builder.describe(command.result);
            auto error = builder.named("CmdError");
            entry.result = result_type(registry, std::move(ok), std::move(error));
        } else if (!command.result.empty()) {
            entry.result = builder.describe(command.result);
        }
        entries.push_back(std::move(entry));
    }
    // The troubleshooter's instance kind stands beside the command error, whether or not an
    // entry refers to it.
    if (builder.has("InstanceKind")) builder.named("InstanceKind");
    return entries;
}

}  // namespace zorvanta_launcher_lib::catalogue
