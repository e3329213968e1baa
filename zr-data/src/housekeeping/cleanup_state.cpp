#include "zr_data/housekeeping/cleanup_state.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zr_data::housekeeping {

namespace fs = std::filesystem;

namespace {

constexpr const char* housekeeping_target = "zr_data::housekeeping";

// A state record is a few kilobytes; anything far larger is not one.
constexpr std::size_t largest_record = 16u << 20;

// The whole file, or the system's error (no_such_file_or_directory for a missing one).
std::expected<std::string, std::error_code> read_record_file(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
    std::string text;
    char buffer[8192];
    for (;;) {
        auto got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            std::error_code error(errno, std::system_category());
            ::close(fd);
            return std::unexpected(error);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > largest_record) {
            ::close(fd);
            return std::unexpected(std::make_error_code(std::errc::file_too_large));
        }
    }
    ::close(fd);
    return text;
}

std::expected<std::map<std::string, std::int64_t>, std::string> read_times(const zr_json::Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "a map"));
    std::map<std::string, std::int64_t> times;
    for (const auto& [key, time] : value.items()) {
        auto read = zr_json::read_i64(time);
        if (!read) return std::unexpected(read.error());
        times.emplace(key, *read);
    }
    return times;
}

void write_times(zr_json::Writer& writer, const std::map<std::string, std::int64_t>& times) {
    writer.begin_object();
    for (const auto& [key, time] : times) {
        writer.key(key);
        writer.number(time);
    }
    writer.end_object();
}

// An object of one text-to-time map under `key`; the key may be missing.
std::expected<std::map<std::string, std::int64_t>, std::string> times_member(const zr_json::Json& document,
                                                                             std::string_view key) {
    auto found = document.find(std::string(key));
    if (found == document.end()) return std::map<std::string, std::int64_t>{};
    auto times = read_times(*found);
    if (!times) return std::unexpected(times.error() + " at `" + std::string(key) + "`");
    return times;
}

}  // namespace

std::string CleanupState::serialize() const {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("auto");
    writer.boolean(auto_cleanup);
    writer.key("lastRoundMs");
    writer.number(last_round_ms);
    writer.key("used");
    write_times(writer, used);
    writer.key("unused");
    write_times(writer, unused);
    writer.end_object();
    return std::move(writer).text();
}

CleanupState broken_cleanup_state() {
    CleanupState record;
    record.auto_cleanup = false;
    return record;
}

std::expected<CleanupState, std::string> parse_cleanup_state(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    if (!document->is_object()) return std::unexpected(zr_json::invalid_type(*document, "struct CleanupState"));
    CleanupState record;
    if (auto found = document->find("auto"); found != document->end()) {
        auto on = zr_json::read_bool(*found);
        if (!on) return std::unexpected(on.error() + " at `auto`");
        record.auto_cleanup = *on;
    }
    if (auto found = document->find("lastRoundMs"); found != document->end()) {
        auto last = zr_json::read_i64(*found);
        if (!last) return std::unexpected(last.error() + " at `lastRoundMs`");
        record.last_round_ms = *last;
    }
    auto used = times_member(*document, "used");
    if (!used) return std::unexpected(used.error());
    record.used = std::move(*used);
    auto unused = times_member(*document, "unused");
    if (!unused) return std::unexpected(unused.error());
    record.unused = std::move(*unused);
    return record;
}

std::expected<CleanupState, std::error_code> load_cleanup_state(const fs::path& data_dir) {
    auto text = read_record_file(data_dir / cleanup_state_file_name);
    if (!text) {
        if (text.error() == std::errc::no_such_file_or_directory) return CleanupState{};
        return std::unexpected(text.error());
    }
    auto record = parse_cleanup_state(*text);
    if (!record) {
        ZR_WARN(housekeeping_target, "the cleanup record is broken; automatic cleanup is off", {"error", record.error()});
        return broken_cleanup_state();
    }
    return std::move(*record);
}

void mark_used(CleanupState& record, std::string_view version, const std::optional<std::string>& runtime,
               std::int64_t now_ms) {
    std::erase_if(record.used, [now_ms](const auto& entry) {
        // now minus the mark, saturating; a mark in the future has a negative age and stays.
        std::int64_t age = 0;
        if (__builtin_sub_overflow(now_ms, entry.second, &age))
            age = entry.second < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
        return age >= used_memory_ms;
    });
    auto blank = [](std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; };
    if (!blank(version)) record.used["version:" + std::string(version)] = now_ms;
    if (runtime && !blank(*runtime)) record.used["runtime:" + *runtime] = now_ms;
}

void take_unused(CleanupState& fresh, const CleanupState& round) { fresh.unused = round.unused; }

std::string KeptSets::serialize() const {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("sets");
    write_times(writer, sets);
    writer.end_object();
    return std::move(writer).text();
}

std::expected<KeptSets, std::string> parse_kept_sets(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    if (!document->is_object()) return std::unexpected(zr_json::invalid_type(*document, "struct KeptSets"));
    auto sets = times_member(*document, "sets");
    if (!sets) return std::unexpected(sets.error());
    return KeptSets{std::move(*sets)};
}

KeptSets load_kept_sets(const fs::path& data_dir) {
    auto text = read_record_file(data_dir / kept_sets_file_name);
    if (!text) return {};
    auto kept = parse_kept_sets(*text);
    return kept ? std::move(*kept) : KeptSets{};
}

std::expected<void, zr_mc::Error> save_kept_sets(const KeptSets& kept, const fs::path& data_dir) {
    return zr_mc::paths::write_file_synced(data_dir / kept_sets_file_name, kept.serialize());
}

}  // namespace zr_data::housekeeping
