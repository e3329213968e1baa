// The instance record kept as instance.json in each instance folder, with its reader and its
// writer. Reading skips unknown keys, fills defaults and accepts the positional (array) form;
// writing gives the stored two-space layout in field order.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// InstanceIcon, JavaSetting, MemorySettings and LoaderKind travel to the page too: their
// declarations and JSON forms come from the command schema.
#include "zr_api/types/zr_mc.instance.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"

namespace zr_mc::instance {

// An instant: seconds since the Unix epoch and nanoseconds within that second.
struct Instant {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    auto operator<=>(const Instant&) const = default;
};

Instant now();
// RFC 3339 with "Z" or a numeric offset; gives the instant it denotes.
std::optional<Instant> parse_timestamp(std::string_view text);
// UTC with "Z"; fractional seconds only when not zero, without trailing zeros.
std::string format_timestamp(Instant instant);

// The builtin icon "grass", which every instance without an icon of its own shows.
inline InstanceIcon default_icon() { return InstanceIcon{InstanceIcon::Builtin{"grass"}}; }

struct InstanceLoader {
    loaders::LoaderKind kind = loaders::LoaderKind::Vanilla;
    std::optional<std::string> version;
    bool operator==(const InstanceLoader&) const = default;
};

struct WindowSettings {
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    bool fullscreen = false;
    bool operator==(const WindowSettings&) const = default;
};

struct ServerAddress {
    std::string host;
    std::optional<std::uint16_t> port;
    bool operator==(const ServerAddress&) const = default;
};

struct Hooks {
    std::optional<std::string> pre_launch;
    std::optional<std::string> post_exit;
    std::optional<std::string> wrapper;
    bool operator==(const Hooks&) const = default;
};

struct ManagedPack {
    std::string pack_id;
    std::string version;
    bool operator==(const ManagedPack&) const = default;
};

struct Instance {
    std::uint32_t schema_version = 1;
    std::string id;
    std::string name;
    InstanceIcon icon = default_icon();
    std::optional<std::string> group;
    std::string mc_version;
    InstanceLoader loader;
    JavaSetting java = JavaSetting{JavaSetting::Auto{}};
    MemorySettings memory = MemorySettings{1024, 2048};
    bool memory_auto = false;
    std::optional<std::uint32_t> pack_memory_mb;
    std::string jvm_args;
    WindowSettings window;
    std::optional<ServerAddress> auto_join;
    Hooks hooks;
    std::map<std::string, std::string> env;  // ordered by the key's bytes
    std::string notes;
    std::optional<ManagedPack> managed_pack;
    bool default_server_seeded = false;
    Instant created_at;
    std::optional<Instant> last_played_at;
    std::uint64_t play_time_secs = 0;
    bool operator==(const Instance&) const = default;
};

// Gives the record, or the JSON reader's message.
std::expected<Instance, std::string> read_instance(std::string_view json_text);
// The stored form; fails (with the reason) only when a value cannot be written.
std::expected<std::string, std::string> write_instance(const Instance& instance);

// A library group as it is stored: the words of `group` (split at Unicode white space) joined
// by one blank and cut to 40 characters; none for none or a text without words.
std::optional<std::string> normalise_group(std::optional<std::string_view> group);

}  // namespace zr_mc::instance
