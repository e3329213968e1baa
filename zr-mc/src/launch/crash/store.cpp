#include "zr_mc/launch/crash/store.hpp"

#include <array>

#include "../../text.hpp"
#include "zr_json/json.hpp"
#include "zr_mc/paths.hpp"

namespace zr_mc::launch::crash {
namespace {

namespace fs = std::filesystem;
using zr_json::Json;
using zr_json::Read;

constexpr std::array<std::string_view, 5> stored_keys = {"at", "diagnosis", "javaMajor", "suspect", "resolved"};

Read<StoredCrash> read_stored_crash(const Json& value) {
    auto source = zr_json::RecordSource::open(value, "StoredCrash", stored_keys.size());
    if (!source) return std::unexpected(source.error());
    if (source->is_array() && source->array_length() < 4)
        return std::unexpected(zr_json::invalid_length(source->array_length(), "struct StoredCrash with 5 elements"));
    if (auto repeated = source->repeated(stored_keys)) return std::unexpected(*repeated);
    StoredCrash record;
    const Json* at = source->find("at", 0);
    const Json* diagnosis = source->find("diagnosis", 1);
    if (!at) return std::unexpected(zr_json::missing_field("at"));
    if (!diagnosis) return std::unexpected(zr_json::missing_field("diagnosis"));
    auto at_text = zr_json::read_string(*at);
    if (!at_text) return std::unexpected(at_text.error());
    auto instant = zr_mc::instance::parse_timestamp(*at_text);
    if (!instant) return std::unexpected(zr_json::invalid_value("string \"" + *at_text + "\"", "an RFC 3339 date-time with an offset"));
    record.at = *instant;
    auto read_diagnosis = read_crash_diagnosis(*diagnosis);
    if (!read_diagnosis) return std::unexpected(read_diagnosis.error());
    record.diagnosis = std::move(*read_diagnosis);
    if (const Json* java = source->find("javaMajor", 2); java && !java->is_null()) {
        auto major = zr_json::read_u32(*java);
        if (!major) return std::unexpected(major.error());
        record.java_major = *major;
    }
    if (const Json* suspect = source->find("suspect", 3); suspect && !suspect->is_null()) {
        auto name = zr_json::read_string(*suspect);
        if (!name) return std::unexpected(name.error());
        record.suspect = std::move(*name);
    }
    if (const Json* resolved = source->find("resolved", 4)) {
        auto flag = zr_json::read_bool(*resolved);
        if (!flag) return std::unexpected(flag.error());
        record.resolved = *flag;
    }
    return record;
}

// " at line L column C" of byte `at` of the text.
std::string position_at(std::string_view text, std::size_t at) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') line++, column = 1;
        else column++;
    }
    return " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// The position of the value of the top-level member `key`, for a record the reader refused
// (the parser's own messages carry their position already).
std::string position_of_member(std::string_view text, std::string_view key) {
    std::string quoted = zr_json::dump_compact(Json(std::string(key)));
    auto at = text.find(quoted);
    if (at != std::string_view::npos) at = text.find(':', at + quoted.size());
    if (at != std::string_view::npos) at = text.find_first_not_of(" \t\r\n", at + 1);
    return at == std::string_view::npos ? std::string() : position_at(text, at);
}

// Crashes older than a week are no longer offered to the player.
bool drop_old(CrashStore& store, zr_mc::instance::Instant now) {
    constexpr std::int64_t week = 7 * 24 * 60 * 60;
    auto removed = std::erase_if(store, [&](const auto& entry) {
        return now.seconds - entry.second.at.seconds > week ||
               (now.seconds - entry.second.at.seconds == week && now.nanos > entry.second.at.nanos);
    });
    return removed > 0;
}

}  // namespace

void record_crash(CrashStore& store, const std::string& instance_id, StoredCrash crash, zr_mc::instance::Instant now) {
    crash.at = now;
    crash.resolved = false;
    store.insert_or_assign(instance_id, std::move(crash));
    drop_old(store, now);
}

bool resolve_crash(CrashStore& store, std::string_view instance_id, zr_mc::instance::Instant now) {
    bool changed = drop_old(store, now);
    if (auto found = store.find(std::string(instance_id)); found != store.end() && !found->second.resolved) {
        found->second.resolved = true;
        changed = true;
    }
    return changed;
}

fs::path crash_store_path(const fs::path& data_dir) { return data_dir / "meta" / "last-crashes.json"; }

std::expected<CrashStore, std::string> read_crash_store(std::string_view bytes) {
    zr_json::RepeatedKeyLog log;
    auto document = zr_json::parse_strict(bytes, {zr_json::RepeatedKeys::RefuseKnown, 128}, &log);
    if (!document) return std::unexpected(document.error().message);
    zr_json::RepeatedKeyScope scope(log);
    if (!document->is_object())
        return std::unexpected(zr_json::invalid_type(*document, "a map") + position_at(bytes, bytes.find_first_not_of(" \t\r\n")));
    CrashStore store;
    for (auto it = document->begin(); it != document->end(); ++it) {
        auto record = read_stored_crash(it.value());
        if (!record) return std::unexpected(record.error() + position_of_member(bytes, it.key()));
        store.insert_or_assign(it.key(), std::move(*record));
    }
    return store;
}

std::string write_crash_store(const CrashStore& store) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    for (const auto& [id, record] : store) {
        writer.key(id);
        writer.begin_object();
        writer.key("at");
        writer.string(zr_mc::instance::format_timestamp(record.at));
        writer.key("diagnosis");
        write_json(writer, record.diagnosis);
        writer.key("javaMajor");
        if (record.java_major) writer.number(*record.java_major);
        else writer.null();
        writer.key("suspect");
        if (record.suspect) writer.string(*record.suspect);
        else writer.null();
        writer.key("resolved");
        writer.boolean(record.resolved);
        writer.end_object();
    }
    writer.end_object();
    return std::move(writer).text();
}

CrashStore load_crash_store(const fs::path& data_dir) {
    auto bytes = zr_mc::text::read_file(crash_store_path(data_dir));
    if (!bytes) return {};
    auto store = read_crash_store(*bytes);
    if (!store) return {};
    return std::move(*store);
}

std::expected<void, Error> save_crash_store(const fs::path& data_dir, const CrashStore& store) {
    auto path = crash_store_path(data_dir);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    return zr_mc::paths::write_file_synced(path, write_crash_store(store));
}

std::optional<StoredCrash> latest_crash(const fs::path& data_dir, std::string_view instance_id) {
    auto store = load_crash_store(data_dir);
    auto found = store.find(std::string(instance_id));
    if (found == store.end()) return std::nullopt;
    return std::move(found->second);
}

}  // namespace zr_mc::launch::crash
