#include "zr_mc/version/manifest.hpp"

#include "files.hpp"
#include "text.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/version/model.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>
#include <zr_log/log.hpp>
#include <zr_net/client.hpp>
#include <zr_rt/runtime.hpp>

#include <algorithm>

namespace zr_mc::version::manifest {
namespace {

constexpr std::string_view log_target = "zr_mc::version::manifest";
using model::Json;
template <class T>
using Read = std::expected<T, std::string>;

bool refuse_every_duplicate(const std::vector<std::string>&, std::string_view) { return true; }
bool keep_later_duplicate(const std::vector<std::string>&, std::string_view) { return false; }

// A member whose absence is allowed only when `optional`; null is never allowed here.
Read<const Json*> field(const Json& object, std::string_view key, bool optional = false) {
    auto found = object.find(key);
    if (found == object.end()) {
        if (optional) return static_cast<const Json*>(nullptr);
        return std::unexpected(zr_json::missing_field(key));
    }
    return &*found;
}

Read<std::string> string_field(const Json& object, std::string_view key) {
    auto value = field(object, key);
    if (!value) return std::unexpected(value.error());
    return zr_json::read_string(**value);
}

Read<ManifestVersion> read_entry(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct ManifestVersion"));
    ManifestVersion entry;
    auto id = string_field(value, "id");
    if (!id) return std::unexpected(id.error());
    entry.id = std::move(*id);
    auto type = string_field(value, "type");
    if (!type) return std::unexpected(type.error());
    entry.type = *type == "release"     ? VersionType::Release
                 : *type == "snapshot"  ? VersionType::Snapshot
                 : *type == "old_beta"  ? VersionType::OldBeta
                 : *type == "old_alpha" ? VersionType::OldAlpha
                                        : VersionType::Other;
    for (auto [key, target] : {std::pair{"url", &entry.url}, std::pair{"releaseTime", &entry.release_time},
                               std::pair{"sha1", &entry.sha1}}) {
        auto text = string_field(value, key);
        if (!text) return std::unexpected(text.error());
        *target = std::move(*text);
    }
    auto time = field(value, "time", true);
    if (!time) return std::unexpected(time.error());
    if (*time) {
        auto text = zr_json::read_string(**time);
        if (!text) return std::unexpected(text.error());
        entry.time = std::move(*text);
    }
    auto level = field(value, "complianceLevel", true);
    if (!level) return std::unexpected(level.error());
    if (*level) {
        auto number = zr_json::read_u32(**level);
        if (!number) return std::unexpected(number.error());
        entry.compliance_level = *number;
    }
    return entry;
}

Read<VersionManifest> read_manifest(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct VersionManifest"));
    VersionManifest manifest;
    auto latest = field(value, "latest");
    if (!latest) return std::unexpected(latest.error());
    if (!(*latest)->is_object()) return std::unexpected(zr_json::invalid_type(**latest, "struct LatestVersions"));
    auto release = string_field(**latest, "release");
    if (!release) return std::unexpected(release.error());
    auto snapshot = string_field(**latest, "snapshot");
    if (!snapshot) return std::unexpected(snapshot.error());
    manifest.latest = {std::move(*release), std::move(*snapshot)};
    auto versions = field(value, "versions");
    if (!versions) return std::unexpected(versions.error());
    if (!(*versions)->is_array()) return std::unexpected(zr_json::invalid_type(**versions, "a sequence"));
    manifest.versions.reserve((*versions)->size());
    for (const auto& element : **versions) {
        auto entry = read_entry(element);
        if (!entry) return std::unexpected(entry.error());
        manifest.versions.push_back(std::move(*entry));
    }
    return manifest;
}

// ---- Times ----------------------------------------------------------------------------

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto year_of_era = static_cast<unsigned>(year - era * 400);
    const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

bool is_leap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

struct Cursor {
    std::string_view text;
    std::size_t at = 0;
    bool done() const { return at == text.size(); }
    bool take(char c) {
        if (at < text.size() && text[at] == c) return ++at, true;
        return false;
    }
    std::optional<unsigned> digits(std::size_t count) {
        if (at + count > text.size()) return std::nullopt;
        unsigned value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            char c = text[at + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        at += count;
        return value;
    }
};

struct Civil {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
};

// "YYYY-MM-DD" or, when `basic` is allowed, "YYYYMMDD"; sets `extended` by the form read.
std::optional<std::int64_t> read_date(Cursor& cursor, bool allow_basic, bool& extended) {
    auto year = cursor.digits(4);
    if (!year) return std::nullopt;
    extended = cursor.take('-');
    if (!extended && !allow_basic) return std::nullopt;
    auto month = cursor.digits(2);
    if (!month || (extended && !cursor.take('-'))) return std::nullopt;
    auto day = cursor.digits(2);
    if (!day || *month < 1 || *month > 12 || *day < 1) return std::nullopt;
    static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned last = lengths[*month - 1] + (*month == 2 && is_leap(*year) ? 1 : 0);
    if (*day > last) return std::nullopt;
    return days_from_civil(*year, *month, *day) * 86400;
}

// "HH:MM:SS[.frac]" (or "HHMMSS[.frac]" in the basic form); seconds of the day and nanoseconds.
std::optional<Civil> read_time(Cursor& cursor, bool extended, bool seconds_required) {
    auto hour = cursor.digits(2);
    if (!hour || (extended && !cursor.take(':'))) return std::nullopt;
    auto minute = cursor.digits(2);
    if (!minute) return std::nullopt;
    unsigned second = 0;
    std::uint32_t nanos = 0;
    bool has_seconds = extended ? cursor.take(':') : (cursor.at < cursor.text.size() && std::isdigit(static_cast<unsigned char>(cursor.text[cursor.at])));
    if (has_seconds) {
        auto read = cursor.digits(2);
        if (!read) return std::nullopt;
        second = *read;
        if (cursor.take('.') || cursor.take(',')) {
            std::size_t count = 0;
            while (cursor.at < cursor.text.size() && std::isdigit(static_cast<unsigned char>(cursor.text[cursor.at]))) {
                if (count < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(cursor.text[cursor.at] - '0');
                ++count;
                ++cursor.at;
            }
            if (count == 0) return std::nullopt;
            for (std::size_t i = count; i < 9; ++i) nanos *= 10;
        }
    } else if (seconds_required) {
        return std::nullopt;
    }
    if (*hour > 23 || *minute > 59 || second > 60) return std::nullopt;
    return Civil{static_cast<std::int64_t>(*hour) * 3600 + *minute * 60 + std::min(second, 59u), nanos};
}

std::optional<Instant> read_rfc3339(std::string_view text) {
    Cursor cursor{text};
    bool extended = true;
    auto date = read_date(cursor, false, extended);
    if (!date || !(cursor.take('T') || cursor.take('t') || cursor.take(' '))) return std::nullopt;
    auto time = read_time(cursor, true, true);
    if (!time) return std::nullopt;
    std::int64_t offset = 0;
    if (!(cursor.take('Z') || cursor.take('z'))) {
        int sign = cursor.take('+') ? 1 : cursor.take('-') ? -1 : 0;
        if (sign == 0) return std::nullopt;
        auto hours = cursor.digits(2);
        if (!hours || !cursor.take(':')) return std::nullopt;
        auto minutes = cursor.digits(2);
        if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
        offset = sign * (static_cast<std::int64_t>(*hours) * 3600 + *minutes * 60);
    }
    if (!cursor.done()) return std::nullopt;
    return Instant{*date + time->seconds - offset, time->nanos};
}

std::optional<Instant> read_civil(std::string_view text) {
    Cursor cursor{text};
    bool extended = true;
    auto date = read_date(cursor, true, extended);
    if (!date) return std::nullopt;
    if (cursor.done()) return Instant{*date, 0};
    if (!(cursor.take('T') || cursor.take('t') || cursor.take(' '))) return std::nullopt;
    auto time = read_time(cursor, extended, false);
    if (!time || !cursor.done()) return std::nullopt;
    return Instant{*date + time->seconds, time->nanos};
}

// ---- The cache ------------------------------------------------------------------------

std::filesystem::path cache_path(const paths::GamePaths& context) {
    return context.data_dir / "meta" / "version_manifest_v2.json";
}

// The kept manifest; nothing when there is none.
std::expected<std::optional<VersionManifest>, Error> read_cache_blocking(const std::filesystem::path& path) {
    auto bytes = files::read_if_present(path);
    if (!bytes) return std::unexpected(bytes.error());
    if (!*bytes) return std::optional<VersionManifest>{};
    auto manifest = parse_version_manifest(**bytes);
    if (!manifest) return std::unexpected(manifest.error());
    return std::optional<VersionManifest>(std::move(*manifest));
}

}  // namespace

const ManifestVersion* VersionManifest::find(std::string_view id) const {
    for (const auto& entry : versions)
        if (entry.id == id) return &entry;
    return nullptr;
}

std::expected<VersionManifest, Error> parse_version_manifest(std::string_view bytes) {
    auto json = model::parse_json_text(bytes, refuse_every_duplicate);
    if (!json) return std::unexpected(Error::invalid_json("version manifest", json.error()));
    auto manifest = read_manifest(*json);
    if (!manifest) return std::unexpected(Error::invalid_json("version manifest", manifest.error()));
    if (manifest->versions.size() >= 2) {
        std::vector<std::optional<Instant>> times;
        std::vector<std::size_t> order(manifest->versions.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
            times.push_back(parse_release_time(manifest->versions[i].release_time));
        }
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const auto &left = times[a], &right = times[b];
            if (left && right) return *left > *right;
            if (left || right) return left.has_value();
            return manifest->versions[a].id < manifest->versions[b].id;
        });
        std::vector<ManifestVersion> sorted;
        sorted.reserve(order.size());
        for (auto index : order) sorted.push_back(std::move(manifest->versions[index]));
        manifest->versions = std::move(sorted);
    }
    return std::move(*manifest);
}

std::optional<Instant> parse_release_time(std::string_view raw) {
    auto text = zr_mc::text::trim(raw);
    if (text.empty()) return std::nullopt;
    if (auto instant = read_rfc3339(text)) return instant;
    bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && text.size() > 5) {
        auto tail = text.substr(text.size() - 5);
        if ((tail[0] == '+' || tail[0] == '-') &&
            std::all_of(tail.begin() + 1, tail.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            std::string rewritten(text.substr(0, text.size() - 5));
            rewritten.append(tail.substr(0, 3)).append(":").append(tail.substr(3));
            if (auto instant = read_rfc3339(rewritten)) return instant;
        }
    }
    return read_civil(text);
}

std::expected<std::vector<std::string>, Error> parse_game_version_list(std::string_view text) {
    auto json = model::parse_json_text(text, keep_later_duplicate);
    if (!json) return std::unexpected(Error::invalid_json("game version list", json.error()));
    if (!json->is_array())
        return std::unexpected(Error::invalid_json("game version list", zr_json::invalid_type(*json, "a sequence")));
    std::vector<std::string> versions;
    for (const auto& element : *json) {
        if (!element.is_object()) continue;
        auto version = element.find("version");
        if (version == element.end() || !version->is_string()) continue;
        auto trimmed = zr_mc::text::trim(version->get_ref<const std::string&>());
        if (!trimmed.empty()) versions.emplace_back(trimmed);
    }
    return versions;
}

boost::asio::awaitable<std::expected<VersionManifest, Error>> fetch_version_manifest(const paths::GamePaths& context,
                                                                                     bool offline) {
    auto path = cache_path(context);
    // Named before the await: g++ 12 destroys a capturing lambda written inside co_await twice.
    auto read_cache = [&path] { return read_cache_blocking(path); };
    if (offline) {
        auto cached = co_await zr_rt::spawn_blocking(read_cache);
        if (!cached) co_return std::unexpected(cached.error());
        if (!*cached) co_return std::unexpected(Error::offline());
        co_return std::move(**cached);
    }
    auto body = co_await zr_net::client::fetch_bytes(*context.client, context.servers.version_manifest);
    Error fetch_error = Error::offline();
    if (body) {
        std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
        auto manifest = parse_version_manifest(text);
        if (manifest) {
            auto write = [&path, &body] { return paths::write_file_atomic(path, std::span<const std::uint8_t>(*body)); };
            auto written = co_await zr_rt::spawn_blocking(write);
            if (!written) ZR_WARN(log_target, "could not cache the version manifest", {"error", to_string(written.error())});
            co_return std::move(*manifest);
        }
        fetch_error = manifest.error();
    } else {
        fetch_error = Error::from_download(body.error());
    }
    auto cached = co_await zr_rt::spawn_blocking(read_cache);
    if (cached && *cached) {
        ZR_WARN(log_target, "version manifest fetch failed, using the cached copy", {"error", to_string(fetch_error)});
        co_return std::move(**cached);
    }
    co_return std::unexpected(fetch_error);
}

}  // namespace zr_mc::version::manifest
