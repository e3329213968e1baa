#include "zr_mc/instance/record.hpp"

#include <chrono>
#include <cstdio>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "../text.hpp"

namespace zr_mc::instance {
namespace {

using zr_json::Json;
template <class T>
using Read = zr_json::Read<T>;

// ---- timestamps --------------------------------------------------------------------------

bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

// ---- reading -----------------------------------------------------------------------------

// Reads the members of a record from an object (by key) or an array (by position).
class Fields {
public:
    static Read<Fields> open(const Json& value, std::string_view name, std::size_t count) {
        auto source = zr_json::RecordSource::open(value, name, count);
        if (!source) return std::unexpected(source.error());
        return Fields(*source, name, count);
    }

    const Json* find(std::string_view key, std::size_t index) const { return source_.find(key, index); }

    // The missing-field text, or the invalid-length text when read by position.
    std::string missing(std::string_view key) const {
        if (source_.is_array())
            return zr_json::invalid_length(source_.array_length(),
                                           std::string(name_) + " with " + std::to_string(count_) + " elements");
        return zr_json::missing_field(key);
    }

    template <class T, class F>
    Read<T> required(std::string_view key, std::size_t index, F reader) const {
        auto member = find(key, index);
        if (!member) return std::unexpected(missing(key));
        return reader(*member);
    }

    template <class T, class F>
    Read<T> optional(std::string_view key, std::size_t index, T fallback, F reader) const {
        auto member = find(key, index);
        if (!member) return fallback;
        return reader(*member);
    }

private:
    Fields(zr_json::RecordSource source, std::string_view name, std::size_t count)
        : source_(source), name_(name), count_(count) {}
    zr_json::RecordSource source_;
    std::string_view name_;
    std::size_t count_;
};

template <class F>
auto nullable(F reader) {
    return [reader](const Json& value) -> Read<std::optional<typename std::invoke_result_t<F, const Json&>::value_type>>
    {
        if (value.is_null()) return std::nullopt;
        auto read = reader(value);
        if (!read) return std::unexpected(read.error());
        return std::optional(std::move(*read));
    };
}

Read<Instant> read_instant(const Json& value) {
    auto text = zr_json::read_string(value);
    if (!text) return std::unexpected(text.error());
    auto instant = parse_timestamp(*text);
    if (!instant) return std::unexpected(zr_json::invalid_value("string \"" + *text + "\"", "an RFC 3339 timestamp"));
    return *instant;
}

Read<std::optional<std::string>> read_optional_string(const Json& value) {
    return nullable(zr_json::read_string)(value);
}

constexpr std::string_view icon_words[] = {"builtin", "file"};
constexpr std::string_view java_words[] = {"auto", "custom"};

// An object tagged by "kind", which may stand anywhere among its keys.
Read<std::size_t> read_kind(const Json& value, std::string_view name, std::span<const std::string_view> words) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, std::string("internally tagged enum ") + std::string(name)));
    auto kind = value.find("kind");
    if (kind == value.end()) return std::unexpected(zr_json::missing_field("kind"));
    return zr_json::read_word(*kind, words);
}

Read<std::string> read_member_string(const Json& value, std::string_view key) {
    auto member = value.find(key);
    if (member == value.end()) return std::unexpected(zr_json::missing_field(key));
    return zr_json::read_string(*member);
}

Read<InstanceIcon> read_icon(const Json& value) {
    auto kind = read_kind(value, "InstanceIcon", icon_words);
    if (!kind) return std::unexpected(kind.error());
    auto text = read_member_string(value, *kind == 0 ? "key" : "path");
    if (!text) return std::unexpected(text.error());
    if (*kind == 0) return InstanceIcon{InstanceIcon::Builtin{std::move(*text)}};
    return InstanceIcon{InstanceIcon::File{std::move(*text)}};
}

Read<JavaSetting> read_java(const Json& value) {
    auto kind = read_kind(value, "JavaSetting", java_words);
    if (!kind) return std::unexpected(kind.error());
    if (*kind == 0) return JavaSetting{JavaSetting::Auto{}};
    auto path = read_member_string(value, "path");
    if (!path) return std::unexpected(path.error());
    return JavaSetting{JavaSetting::Custom{std::move(*path)}};
}

Read<InstanceLoader> read_loader(const Json& value) {
    auto fields = Fields::open(value, "struct InstanceLoader", 2);
    if (!fields) return std::unexpected(fields.error());
    InstanceLoader loader;
    auto kind = fields->required<loaders::LoaderKind>("kind", 0, loaders::read_loader_kind);
    if (!kind) return std::unexpected(kind.error());
    loader.kind = *kind;
    auto version = fields->optional<std::optional<std::string>>("version", 1, std::nullopt, read_optional_string);
    if (!version) return std::unexpected(version.error());
    loader.version = std::move(*version);
    return loader;
}

Read<MemorySettings> read_memory(const Json& value) {
    auto fields = Fields::open(value, "struct MemorySettings", 2);
    if (!fields) return std::unexpected(fields.error());
    auto min = fields->required<std::uint32_t>("minMb", 0, zr_json::read_u32);
    if (!min) return std::unexpected(min.error());
    auto max = fields->required<std::uint32_t>("maxMb", 1, zr_json::read_u32);
    if (!max) return std::unexpected(max.error());
    return MemorySettings{*min, *max};
}

Read<WindowSettings> read_window(const Json& value) {
    auto fields = Fields::open(value, "struct WindowSettings", 3);
    if (!fields) return std::unexpected(fields.error());
    WindowSettings window;
    auto width = fields->optional<std::optional<std::uint32_t>>("width", 0, std::nullopt, nullable(zr_json::read_u32));
    if (!width) return std::unexpected(width.error());
    auto height = fields->optional<std::optional<std::uint32_t>>("height", 1, std::nullopt, nullable(zr_json::read_u32));
    if (!height) return std::unexpected(height.error());
    auto fullscreen = fields->optional<bool>("fullscreen", 2, false, zr_json::read_bool);
    if (!fullscreen) return std::unexpected(fullscreen.error());
    return WindowSettings{*width, *height, *fullscreen};
}

Read<ServerAddress> read_server(const Json& value) {
    auto fields = Fields::open(value, "struct ServerAddress", 2);
    if (!fields) return std::unexpected(fields.error());
    auto host = fields->required<std::string>("host", 0, zr_json::read_string);
    if (!host) return std::unexpected(host.error());
    auto port = fields->optional<std::optional<std::uint16_t>>("port", 1, std::nullopt, nullable(zr_json::read_u16));
    if (!port) return std::unexpected(port.error());
    return ServerAddress{std::move(*host), *port};
}

Read<Hooks> read_hooks(const Json& value) {
    auto fields = Fields::open(value, "struct Hooks", 3);
    if (!fields) return std::unexpected(fields.error());
    Hooks hooks;
    std::optional<std::string>* slots[] = {&hooks.pre_launch, &hooks.post_exit, &hooks.wrapper};
    constexpr std::string_view keys[] = {"preLaunch", "postExit", "wrapper"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto read = fields->optional<std::optional<std::string>>(keys[i], i, std::nullopt, read_optional_string);
        if (!read) return std::unexpected(read.error());
        *slots[i] = std::move(*read);
    }
    return hooks;
}

Read<ManagedPack> read_pack(const Json& value) {
    auto fields = Fields::open(value, "struct ManagedPack", 2);
    if (!fields) return std::unexpected(fields.error());
    auto pack_id = fields->required<std::string>("packId", 0, zr_json::read_string);
    if (!pack_id) return std::unexpected(pack_id.error());
    auto version = fields->required<std::string>("version", 1, zr_json::read_string);
    if (!version) return std::unexpected(version.error());
    return ManagedPack{std::move(*pack_id), std::move(*version)};
}

Read<std::map<std::string, std::string>> read_env(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "a map"));
    std::map<std::string, std::string> env;
    for (auto it = value.begin(); it != value.end(); ++it) {
        auto text = zr_json::read_string(it.value());
        if (!text) return std::unexpected(text.error());
        env[it.key()] = std::move(*text);
    }
    return env;
}

#define ZR_READ_FIELD(target, expression)                          \
    do {                                                           \
        auto read_ = (expression);                                 \
        if (!read_) return std::unexpected(std::move(read_.error())); \
        target = std::move(*read_);                                \
    } while (0)

Read<Instance> read_record(const Json& value) {
    auto opened = Fields::open(value, "struct Instance", 22);
    if (!opened) return std::unexpected(opened.error());
    const auto& f = *opened;
    Instance r;
    using OptString = std::optional<std::string>;
    ZR_READ_FIELD(r.schema_version, f.optional<std::uint32_t>("schemaVersion", 0, 1, zr_json::read_u32));
    ZR_READ_FIELD(r.id, f.required<std::string>("id", 1, zr_json::read_string));
    ZR_READ_FIELD(r.name, f.required<std::string>("name", 2, zr_json::read_string));
    ZR_READ_FIELD(r.icon, f.optional<InstanceIcon>("icon", 3, default_icon(), read_icon));
    ZR_READ_FIELD(r.group, f.optional<OptString>("group", 4, std::nullopt, read_optional_string));
    ZR_READ_FIELD(r.mc_version, f.required<std::string>("mcVersion", 5, zr_json::read_string));
    ZR_READ_FIELD(r.loader, f.optional<InstanceLoader>("loader", 6, InstanceLoader{}, read_loader));
    ZR_READ_FIELD(r.java, f.optional<JavaSetting>("java", 7, JavaSetting{JavaSetting::Auto{}}, read_java));
    ZR_READ_FIELD(r.memory, f.optional<MemorySettings>("memory", 8, MemorySettings{1024, 2048}, read_memory));
    ZR_READ_FIELD(r.memory_auto, f.optional<bool>("memoryAuto", 9, false, zr_json::read_bool));
    ZR_READ_FIELD(r.pack_memory_mb, (f.optional<std::optional<std::uint32_t>>("packMemoryMb", 10, std::nullopt, nullable(zr_json::read_u32))));
    ZR_READ_FIELD(r.jvm_args, f.optional<std::string>("jvmArgs", 11, std::string(), zr_json::read_string));
    ZR_READ_FIELD(r.window, f.optional<WindowSettings>("window", 12, WindowSettings{}, read_window));
    ZR_READ_FIELD(r.auto_join, f.optional<std::optional<ServerAddress>>("autoJoin", 13, std::nullopt, nullable(read_server)));
    ZR_READ_FIELD(r.hooks, f.optional<Hooks>("hooks", 14, Hooks{}, read_hooks));
    ZR_READ_FIELD(r.env, (f.optional<std::map<std::string, std::string>>("env", 15, {}, read_env)));
    ZR_READ_FIELD(r.notes, f.optional<std::string>("notes", 16, std::string(), zr_json::read_string));
    ZR_READ_FIELD(r.managed_pack, f.optional<std::optional<ManagedPack>>("managedPack", 17, std::nullopt, nullable(read_pack)));
    ZR_READ_FIELD(r.default_server_seeded, f.optional<bool>("defaultServerSeeded", 18, false, zr_json::read_bool));
    ZR_READ_FIELD(r.created_at, f.required<Instant>("createdAt", 19, read_instant));
    ZR_READ_FIELD(r.last_played_at, f.optional<std::optional<Instant>>("lastPlayedAt", 20, std::nullopt, nullable(read_instant)));
    ZR_READ_FIELD(r.play_time_secs, f.optional<std::uint64_t>("playTimeSecs", 21, 0, zr_json::read_u64));
    return r;
}

#undef ZR_READ_FIELD

// ---- writing -----------------------------------------------------------------------------

void optional_string(zr_json::Writer& out, const std::optional<std::string>& value) {
    if (value) out.string(*value);
    else out.null();
}

}  // namespace

Instant now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    auto seconds = nanos / 1'000'000'000;
    auto rest = nanos % 1'000'000'000;
    if (rest < 0) {
        rest += 1'000'000'000;
        --seconds;
    }
    return {seconds, static_cast<std::uint32_t>(rest)};
}

std::optional<Instant> parse_timestamp(std::string_view text) {
    int year, month, day, hour, minute, second;
    if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
        !digits(text, 8, 2, day) || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || !digits(text, 11, 2, hour) ||
        text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    std::size_t at = 19;
    std::uint32_t nanos = 0;
    if (text[at] == '.') {
        ++at;
        std::size_t first = at;
        std::uint32_t scale = 100'000'000;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            nanos += static_cast<std::uint32_t>(text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == first) return std::nullopt;
    }
    if (at >= text.size()) return std::nullopt;
    int offset = 0;
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
    } else if (text[at] == '+' || text[at] == '-') {
        int hours, minutes;
        if (!digits(text, at + 1, 2, hours) || at + 3 >= text.size() || text[at + 3] != ':' || !digits(text, at + 4, 2, minutes) ||
            hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 60 + minutes) * 60 * (text[at] == '-' ? -1 : 1);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size()) return std::nullopt;
    // A leap second (:60) is read as the last second of its minute.
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    if (second == 60) second = 59;
    std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    auto days = std::chrono::sys_days(date).time_since_epoch().count();
    std::int64_t seconds = static_cast<std::int64_t>(days) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return Instant{seconds, nanos};
}

std::string format_timestamp(Instant instant) {
    auto days = instant.seconds >= 0 ? instant.seconds / 86400 : (instant.seconds - 86399) / 86400;
    auto rest = instant.seconds - days * 86400;
    std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60));
    std::string out = buffer;
    if (instant.nanos != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, ".%09u", instant.nanos);
        std::string text = fraction;
        while (text.back() == '0') text.pop_back();
        out += text;
    }
    return out + "Z";
}

std::expected<Instance, std::string> read_instance(std::string_view json_text) {
    auto document = zr_json::parse_strict(json_text);
    if (!document) return std::unexpected(document.error().message);
    return read_record(*document);
}

std::expected<std::string, std::string> write_instance(const Instance& r) {
    if (auto custom = std::get_if<JavaSetting::Custom>(&r.java.value); custom && !text::valid_utf8(custom->path))
        return std::unexpected("path contains invalid UTF-8 characters");
    zr_json::Writer out(zr_json::Layout::Pretty);
    out.begin_object();
    out.key("schemaVersion"), out.number(r.schema_version);
    out.key("id"), out.string(r.id);
    out.key("name"), out.string(r.name);
    out.key("icon");
    out.begin_object();
    if (auto builtin = std::get_if<InstanceIcon::Builtin>(&r.icon.value))
        out.key("kind"), out.string("builtin"), out.key("key"), out.string(builtin->key);
    else
        out.key("kind"), out.string("file"), out.key("path"), out.string(std::get<InstanceIcon::File>(r.icon.value).path);
    out.end_object();
    out.key("group"), optional_string(out, r.group);
    out.key("mcVersion"), out.string(r.mc_version);
    out.key("loader");
    out.begin_object();
    out.key("kind"), out.string(loaders::to_word(r.loader.kind));
    out.key("version"), optional_string(out, r.loader.version);
    out.end_object();
    out.key("java");
    out.begin_object();
    if (auto custom = std::get_if<JavaSetting::Custom>(&r.java.value))
        out.key("kind"), out.string("custom"), out.key("path"), out.string(custom->path);
    else
        out.key("kind"), out.string("auto");
    out.end_object();
    out.key("memory");
    out.begin_object();
    out.key("minMb"), out.number(r.memory.min_mb);
    out.key("maxMb"), out.number(r.memory.max_mb);
    out.end_object();
    out.key("memoryAuto"), out.boolean(r.memory_auto);
    if (r.pack_memory_mb) out.key("packMemoryMb"), out.number(*r.pack_memory_mb);
    out.key("jvmArgs"), out.string(r.jvm_args);
    out.key("window");
    out.begin_object();
    out.key("width");
    r.window.width ? out.number(*r.window.width) : out.null();
    out.key("height");
    r.window.height ? out.number(*r.window.height) : out.null();
    out.key("fullscreen"), out.boolean(r.window.fullscreen);
    out.end_object();
    out.key("autoJoin");
    if (r.auto_join) {
        out.begin_object();
        out.key("host"), out.string(r.auto_join->host);
        out.key("port");
        r.auto_join->port ? out.number(static_cast<std::uint32_t>(*r.auto_join->port)) : out.null();
        out.end_object();
    } else {
        out.null();
    }
    out.key("hooks");
    out.begin_object();
    out.key("preLaunch"), optional_string(out, r.hooks.pre_launch);
    out.key("postExit"), optional_string(out, r.hooks.post_exit);
    out.key("wrapper"), optional_string(out, r.hooks.wrapper);
    out.end_object();
    out.key("env");
    out.begin_object();
    for (const auto& [name, value] : r.env) out.key(name), out.string(value);
    out.end_object();
    out.key("notes"), out.string(r.notes);
    out.key("managedPack");
    if (r.managed_pack) {
        out.begin_object();
        out.key("packId"), out.string(r.managed_pack->pack_id);
        out.key("version"), out.string(r.managed_pack->version);
        out.end_object();
    } else {
        out.null();
    }
    if (r.default_server_seeded) out.key("defaultServerSeeded"), out.boolean(true);
    out.key("createdAt"), out.string(format_timestamp(r.created_at));
    out.key("lastPlayedAt");
    r.last_played_at ? out.string(format_timestamp(*r.last_played_at)) : out.null();
    out.key("playTimeSecs"), out.number(r.play_time_secs);
    out.end_object();
    return std::move(out).text();
}

std::optional<std::string> normalise_group(std::optional<std::string_view> group) {
    if (!group) return std::nullopt;
    std::string joined;
    std::size_t characters = 0;
    bool gap = false;
    for (std::size_t at = 0; at < group->size();) {
        const auto [code, length] = text::decode(*group, at);
        const auto bytes = group->substr(at, length);
        at += length;
        if (text::is_space(code)) {
            gap = !joined.empty();
            continue;
        }
        if (gap) {
            if (characters == 40) break;
            joined.push_back(' ');
            ++characters;
            gap = false;
        }
        if (characters == 40) break;
        joined.append(bytes);
        ++characters;
    }
    // A cut right after a blank would leave it at the end.
    if (!joined.empty() && joined.back() == ' ') joined.pop_back();
    if (joined.empty()) return std::nullopt;
    return joined;
}

}  // namespace zr_mc::instance
