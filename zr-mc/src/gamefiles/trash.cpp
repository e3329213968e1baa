#include "zr_mc/gamefiles/trash.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/paths.hpp"
#include "../text.hpp"

namespace zr_mc::gamefiles::trash {

namespace fs = std::filesystem;

namespace {

constexpr const char* log_target = "zr_mc::gamefiles::trash";
constexpr std::uintmax_t largest_entry = 1 << 20;

// "<local date>-<local time>-<8 random hex digits>": sortable by time, unique by the random part.
std::string new_slot_id(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    static thread_local std::mt19937 random{std::random_device{}()};
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(random()));
    return std::string(stamp) + "-" + hex;
}

std::optional<fs::path> relative_to_parent(const fs::path& trash, const fs::path& thing) {
    auto base = trash.parent_path();
    if (base.empty()) return std::nullopt;
    auto thing_part = thing.begin();
    for (auto part = base.begin(); part != base.end(); ++part, ++thing_part)
        if (thing_part == thing.end() || *part != *thing_part) return std::nullopt;
    fs::path relative;
    for (; thing_part != thing.end(); ++thing_part) relative /= *thing_part;
    return relative;
}

}  // namespace

fs::path TrashEntry::item_path(const fs::path& trash) const { return trash / id / "item" / file_name; }

std::string write_trash_entry(const TrashEntry& entry) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("id");
    writer.string(entry.id);
    writer.key("kind");
    writer.string(trash_kind_words[static_cast<std::size_t>(entry.kind)]);
    writer.key("instanceId");
    writer.string(entry.instance_id);
    writer.key("name");
    writer.string(entry.name);
    writer.key("fileName");
    writer.string(entry.file_name);
    writer.key("originalPath");
    writer.string(entry.original_path.string());
    writer.key("relativePath");
    if (entry.relative_path)
        writer.string(*entry.relative_path);
    else
        writer.null();
    writer.key("deletedAtMs");
    writer.number(entry.deleted_at_ms);
    writer.key("size");
    writer.number(entry.size);
    writer.end_object();
    return std::move(writer).text();
}

std::expected<TrashEntry, std::string> parse_trash_entry(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    auto source = zr_json::RecordSource::open(*document, "struct TrashEntry", 9);
    if (!source) return std::unexpected(source.error());
    const zr_json::Json* member = nullptr;
    auto need = [&](std::string_view key, std::size_t index) -> bool {
        member = source->find(key, index);
        return member != nullptr;
    };
    TrashEntry entry;
    auto text_of = [&](std::string_view key, std::size_t index, std::string& out) -> std::optional<std::string> {
        if (!need(key, index)) return zr_json::missing_field(key);
        auto value = zr_json::read_string(*member);
        if (!value) return value.error();
        out = std::move(*value);
        return std::nullopt;
    };
    if (auto failed = text_of("id", 0, entry.id)) return std::unexpected(*failed);
    if (!need("kind", 1)) return std::unexpected(zr_json::missing_field("kind"));
    auto kind = zr_json::read_word(*member, trash_kind_words);
    if (!kind) return std::unexpected(kind.error());
    entry.kind = static_cast<TrashKind>(*kind);
    if (auto failed = text_of("instanceId", 2, entry.instance_id)) return std::unexpected(*failed);
    if (auto failed = text_of("name", 3, entry.name)) return std::unexpected(*failed);
    if (auto failed = text_of("fileName", 4, entry.file_name)) return std::unexpected(*failed);
    std::string original;
    if (auto failed = text_of("originalPath", 5, original)) return std::unexpected(*failed);
    entry.original_path = original;
    if (need("relativePath", 6) && !member->is_null()) {
        auto relative = zr_json::read_string(*member);
        if (!relative) return std::unexpected(relative.error());
        entry.relative_path = std::move(*relative);
    }
    if (!need("deletedAtMs", 7)) return std::unexpected(zr_json::missing_field("deletedAtMs"));
    auto deleted = zr_json::read_i64(*member);
    if (!deleted) return std::unexpected(deleted.error());
    entry.deleted_at_ms = *deleted;
    if (!need("size", 8)) return std::unexpected(zr_json::missing_field("size"));
    auto size = zr_json::read_u64(*member);
    if (!size) return std::unexpected(size.error());
    entry.size = *size;
    return entry;
}

std::optional<TrashEntry> read_trash_entry(const fs::path& slot) {
    std::error_code error;
    auto file = slot / "trash.json";
    auto length = fs::file_size(file, error);
    if (error || length > largest_entry) return std::nullopt;
    auto bytes = text::read_file(file);
    if (!bytes) return std::nullopt;
    auto entry = parse_trash_entry(*bytes);
    if (!entry) return std::nullopt;
    // The file name comes from the file: it must not lead the item path out of the slot.
    if (!check_component(entry->file_name)) return std::nullopt;
    if (!fs::exists(fs::symlink_status(entry->item_path(slot.parent_path()), error))) return std::nullopt;
    if (slot.filename().string() != entry->id) return std::nullopt;
    return std::move(*entry);
}

std::expected<TrashEntry, Error> move_to_trash(const fs::path& trash, const fs::path& thing, TrashKind kind,
                                               std::string instance_id, std::string name) {
    std::error_code error;
    auto status = fs::symlink_status(thing, error);
    if (error || !fs::exists(status))
        return std::unexpected(Error::io(thing, error ? error : std::make_error_code(std::errc::no_such_file_or_directory)));
    auto file_name = thing.filename().string();
    if (file_name.empty() || file_name == "." || file_name == "..")
        return std::unexpected(Error::invalid_data(thing.string() + " has no file name"));

    TrashEntry entry;
    entry.kind = kind;
    entry.instance_id = std::move(instance_id);
    entry.name = std::move(name);
    entry.file_name = file_name;
    entry.original_path = thing;
    if (fs::is_directory(status)) {
        entry.size = dir_size(thing);
    } else if (fs::is_regular_file(status)) {
        entry.size = fs::file_size(thing, error);
        if (error) entry.size = 0;
    }
    const auto now = std::chrono::system_clock::now();
    entry.deleted_at_ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    entry.id = new_slot_id(std::chrono::system_clock::to_time_t(now));
    if (auto relative = relative_to_parent(trash, thing)) entry.relative_path = relative->string();

    auto slot = trash / entry.id;
    // A slot of that id already (the random part repeated within one second) must come to no harm.
    if (fs::exists(fs::symlink_status(slot, error)))
        return std::unexpected(Error::already_exists(slot));
    fs::create_directories(slot / "item", error);
    if (error) return std::unexpected(Error::io(slot / "item", error));
    auto written = paths::write_file_synced(slot / "trash.json", write_trash_entry(entry));
    if (written) written = move_dir(thing, entry.item_path(trash));
    if (!written) {
        fs::remove_all(slot, error);
        return std::unexpected(written.error());
    }
    return entry;
}

std::expected<TrashEntry, Error> find_trash_entry(const fs::path& trash, std::string_view id) {
    if (check_component(id)) {
        if (auto entry = read_trash_entry(trash / std::string(id))) return *entry;
    }
    return std::unexpected(Error::not_found("trash item " + std::string(id)));
}

std::expected<void, Error> move_from_trash(const fs::path& trash, std::string_view id, const fs::path& target) {
    auto entry = find_trash_entry(trash, id);
    if (!entry) return std::unexpected(entry.error());
    std::error_code error;
    // The empty folder that held the target's name goes; anything with content stays and
    // makes the move fail.
    if (fs::is_directory(fs::symlink_status(target, error)) && fs::is_empty(target, error)) fs::remove(target, error);
    if (auto moved = move_dir(entry->item_path(trash), target); !moved) return moved;
    auto slot = trash / entry->id;
    fs::remove_all(slot, error);
    if (error) ZR_WARN(log_target, "a restored trash slot could not be removed", {"slot", slot}, {"error", error.message()});
    return {};
}

std::expected<TrashKind, std::string> trash_kind_from_word(std::string_view text) {
    for (std::size_t i = 0; i < trash_kind_words.size(); ++i)
        if (trash_kind_words[i] == text)
            return static_cast<TrashKind>(i);
    return std::unexpected(zr_json::unknown_variant(text, trash_kind_words));
}

}  // namespace zr_mc::gamefiles::trash

namespace zr_mc::gamefiles {

std::string restore_target(std::string_view name, std::span<const std::string> taken) {
    auto key = [](std::string_view text) { return instance::store::lower_case(text::trim(text)); };
    std::vector<std::string> keys;
    keys.reserve(taken.size());
    for (const auto& other : taken) keys.push_back(key(other));
    auto free = [&](const std::string& candidate) {
        return std::find(keys.begin(), keys.end(), key(candidate)) == keys.end();
    };
    std::string plain(name);
    if (free(plain)) return plain;
    for (int n = 2; n <= 9999; ++n) {
        auto candidate = plain + " (" + std::to_string(n) + ")";
        if (free(candidate)) return candidate;
    }
    return plain;
}

std::expected<void, Error> move_dir(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) return std::unexpected(Error::already_exists(to));
    fs::rename(from, to, error);
    if (!error) return {};
    if (error != std::errc::cross_device_link) return std::unexpected(Error::io(from, error));

    std::expected<void, Error> copied;
    if (fs::is_directory(from, error)) {
        fs::create_directories(to, error);
        copied = error ? std::unexpected(Error::io(to, error)) : copy_dir_skipping_links(from, to);
    } else {
        fs::copy_file(from, to, error);
        if (error) copied = std::unexpected(Error::io(to, error));
    }
    if (!copied) {
        fs::remove_all(to, error);
        return copied;
    }
    fs::remove_all(from, error);
    if (error)
        ZR_WARN("zr_mc::gamefiles", "moved by copying; part of the original could not be removed", {"from", from},
                {"error", error.message()});
    return {};
}

}  // namespace zr_mc::gamefiles
