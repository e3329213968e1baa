#include "zr_mc/instance/version_switch.hpp"

#include <array>
#include <chrono>

#include <nlohmann/json.hpp>

#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_mc/loaders.hpp"
#include "zr_mc/paths.hpp"
#include "../text.hpp"

namespace zr_mc::instance::version_switch {

namespace {

namespace fs = std::filesystem;
using Ordered = nlohmann::ordered_json;
constexpr const char* switch_target = "zr_mc::instance::version_switch";
constexpr std::array<std::string_view, 4> step_words = {"park", "restore", "states", "finalize"};
constexpr std::array<std::string_view, 2> set_folders = {"mods", "config"};

struct Unreadable {
    std::string message;
};

const Ordered& member(const Ordered& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) throw Unreadable{std::string("missing field `") + key + "`"};
    return *found;
}

std::string text_of(const Ordered& object, const char* key) {
    const auto& value = member(object, key);
    if (!value.is_string()) throw Unreadable{std::string("invalid type for `") + key + "`"};
    return value.get<std::string>();
}

bool flag_of(const Ordered& value, const char* key) {
    if (!value.is_boolean()) throw Unreadable{std::string("invalid type for `") + key + "`"};
    return value.get<bool>();
}

// A nested record: an object kept as its text; null (where allowed) or missing gives none.
std::optional<std::string> record_of(const Ordered& object, const char* key, bool required) {
    auto found = object.find(key);
    if (found == object.end() || (!required && found->is_null())) {
        if (required) throw Unreadable{std::string("missing field `") + key + "`"};
        return std::nullopt;
    }
    if (!found->is_object()) throw Unreadable{std::string("invalid type for `") + key + "`"};
    return found->dump();
}

SwitchStep step_of(const Ordered& value) {
    std::string word;
    if (value.is_string()) {
        word = value.get<std::string>();
    } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        word = value.begin().key();
    } else {
        throw Unreadable{"invalid type for `step`"};
    }
    for (std::size_t i = 0; i < step_words.size(); ++i)
        if (step_words[i] == word) return static_cast<SwitchStep>(i);
    throw Unreadable{"unknown variant `" + word + "`, expected one of `park`, `restore`, `states`, `finalize`"};
}

bool exists_here(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

std::expected<void, Error> rename_path(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (error) return std::unexpected(Error::io(from, error));
    return {};
}

std::expected<void, Error> write_text(const fs::path& path, const std::string& text) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return std::unexpected(Error::io(path.parent_path(), error));
    return paths::write_file_synced(path, text);
}

std::expected<void, Error> remove_file(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error && error != std::errc::no_such_file_or_directory) return std::unexpected(Error::io(path, error));
    return {};
}

std::string pretty(const std::string& json_text) { return Ordered::parse(json_text).dump(2); }

std::expected<void, Error> park(const fs::path& game_dir, const fs::path& parked) {
    std::error_code error;
    fs::create_directories(parked, error);
    if (error) return std::unexpected(Error::io(parked, error));
    for (auto name : set_folders) {
        const auto active = game_dir / name;
        if (!exists_here(active)) continue;
        if (exists_here(parked / name)) {
            ZR_WARN(switch_target, "a parked folder and an active one both exist; leaving both", {"folder", name});
            continue;
        }
        if (auto moved = rename_path(active, parked / name); !moved) return moved;
    }
    return {};
}

std::expected<void, Error> restore(const fs::path& game_dir, const fs::path& parked, const fs::path& target,
                                   SwitchJournal& journal) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (auto name : set_folders) {
        const auto active = game_dir / name;
        if (name == "config" && journal.first_visit) {
            // A first visit takes the configuration of the version left, as a copy.
            if (exists_here(active) || !exists_here(parked / "config")) continue;
            const auto copy = game_dir / "config.switch-copy";
            std::error_code error;
            fs::remove_all(copy, error);  // a copy an earlier attempt left unfinished
            fs::create_directories(copy, error);
            if (error) return std::unexpected(Error::io(copy, error));
            if (auto copied = gamefiles::copy_dir_skipping_links(parked / "config", copy); !copied) return copied;
            if (auto moved = rename_path(copy, active); !moved) return moved;
            continue;
        }
        if (exists_here(target / name)) {
            if (exists_here(active)) {
                auto aside = move_aside(game_dir, active, parked, seconds);
                if (!aside) return std::unexpected(aside.error());
                journal.moved_aside.push_back(std::move(*aside));
            }
            if (auto moved = rename_path(target / name, active); !moved) return moved;
        } else if (name == "mods" && !exists_here(active)) {
            std::error_code error;
            fs::create_directories(active, error);
            if (error) return std::unexpected(Error::io(active, error));
        }
    }
    return {};
}

std::expected<void, Error> write_states(const fs::path& game_dir, const fs::path& parked, const fs::path& target,
                                        const SwitchJournal& journal) {
    const auto hidden = game_dir / ".zorvanta";
    auto put_or_remove = [](const fs::path& path, const std::optional<std::string>& record) {
        return record ? write_text(path, pretty(*record)) : remove_file(path);
    };
    if (auto done = put_or_remove(parked / "pack-state.json", journal.parked_state); !done) return done;
    const std::uint64_t size = gamefiles::dir_size(parked / "mods") + gamefiles::dir_size(parked / "config");
    auto parked_info = Ordered::parse(journal.parked_info);
    parked_info["sizeBytes"] = size;
    if (auto done = write_text(parked / "set.json", parked_info.dump(2)); !done) return done;
    if (auto done = put_or_remove(hidden / "pack-state.json", journal.active_state); !done) return done;
    if (auto done = write_text(parked / "mod-sets.json", pretty(journal.parked_mod_sets.value_or("{}"))); !done) return done;
    if (auto done = write_text(hidden / "mod-sets.json", pretty(journal.active_mod_sets.value_or("{}"))); !done) return done;
    if (auto done = write_text(hidden / "set.json", pretty(journal.active_info)); !done) return done;
    for (auto name : {"pack-state.json", "mod-sets.json", "set.json"})
        if (auto done = remove_file(target / name); !done) return done;
    std::error_code ignored;
    fs::remove(target, ignored);  // only when empty: what did not come back stays
    return {};
}

}  // namespace

std::string version_dir(std::string_view id) {
    const auto trimmed = text::trim(id);
    std::string name;
    for (std::size_t at = 0; at < trimmed.size();) {
        const auto [code, length] = text::decode(trimmed, at);
        at += length;
        const bool kept = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') ||
                          code == '-' || code == '.' || code == '_';
        name.push_back(kept ? static_cast<char>(code) : '_');
    }
    auto safe = [](const std::string& candidate) {
        if (candidate.empty() || candidate.size() > 512 || candidate == "." || candidate == ".." || candidate.back() == '.')
            return false;
        const auto lower = text::ascii_lower(candidate);
        if (lower == ".zorvanta") return false;
        const auto stem = lower.substr(0, lower.find('.'));
        for (std::string_view device : {"con", "prn", "aux", "nul"})
            if (stem == device) return false;
        if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' && stem[3] <= '9')
            return false;
        return true;
    };
    if (safe(name)) return name;
    static constexpr char hex[] = "0123456789abcdef";
    std::string coded = "_";
    for (const char c : id) {
        coded.push_back(hex[(static_cast<unsigned char>(c) >> 4) & 0xf]);
        coded.push_back(hex[static_cast<unsigned char>(c) & 0xf]);
    }
    return coded;
}

fs::path versions_dir(const fs::path& game_dir, std::string_view id) {
    return game_dir / ".zorvanta" / "versions" / version_dir(id);
}

std::expected<SwitchJournal, std::string> parse_journal(std::string_view text) {
    // The strict parse refuses repeated keys and trailing text; the ordered one keeps the nested
    // records' key order for writing them back.
    auto checked = zr_json::parse_strict(text);
    if (!checked) return std::unexpected(checked.error().message);
    try {
        const auto document = Ordered::parse(text);
        if (!document.is_object()) throw Unreadable{"invalid type: expected struct SwitchJournal"};
        SwitchJournal journal;
        journal.from = text_of(document, "from");
        journal.to = text_of(document, "to");
        journal.step = step_of(member(document, "step"));
        journal.first_visit = flag_of(member(document, "firstVisit"), "firstVisit");
        if (auto found = document.find("prepared"); found != document.end()) journal.prepared = flag_of(*found, "prepared");
        journal.parked_state = record_of(document, "parkedState", false);
        journal.active_state = record_of(document, "activeState", false);
        journal.parked_mod_sets = record_of(document, "parkedModSets", false);
        journal.active_mod_sets = record_of(document, "activeModSets", false);
        journal.parked_info = *record_of(document, "parkedInfo", true);
        journal.active_info = *record_of(document, "activeInfo", true);
        if (auto found = document.find("movedAside"); found != document.end()) {
            if (!found->is_array()) throw Unreadable{"invalid type for `movedAside`"};
            for (const auto& entry : *found) {
                if (!entry.is_string()) throw Unreadable{"invalid type in `movedAside`"};
                journal.moved_aside.push_back(entry.get<std::string>());
            }
        }
        if (auto found = document.find("context"); found != document.end()) journal.context = found->dump();
        journal.started_at = text_of(document, "startedAt");
        return journal;
    } catch (const Unreadable& unreadable) {
        return std::unexpected(unreadable.message);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

std::string write_journal(const SwitchJournal& journal) {
    Ordered out = Ordered::object();
    out["from"] = journal.from;
    out["to"] = journal.to;
    out["step"] = std::string(step_words[static_cast<std::size_t>(journal.step)]);
    out["firstVisit"] = journal.first_visit;
    out["prepared"] = journal.prepared;
    if (journal.parked_state) out["parkedState"] = Ordered::parse(*journal.parked_state);
    if (journal.active_state) out["activeState"] = Ordered::parse(*journal.active_state);
    if (journal.parked_mod_sets) out["parkedModSets"] = Ordered::parse(*journal.parked_mod_sets);
    if (journal.active_mod_sets) out["activeModSets"] = Ordered::parse(*journal.active_mod_sets);
    out["parkedInfo"] = Ordered::parse(journal.parked_info);
    out["activeInfo"] = Ordered::parse(journal.active_info);
    if (!journal.moved_aside.empty()) out["movedAside"] = journal.moved_aside;
    out["context"] = Ordered::parse(journal.context);
    out["startedAt"] = journal.started_at;
    return out.dump(2);
}

fs::path journal_path(const fs::path& game_dir) { return game_dir / ".zorvanta" / "version-switch.json"; }

namespace {

// The journal's text, none without a journal.
std::expected<std::optional<std::string>, Error> journal_text(const fs::path& path) {
    auto text = text::read_file(path);
    if (!text) {
        if (text.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>{};
        return std::unexpected(Error::io(path, text.error()));
    }
    return std::optional<std::string>(std::move(*text));
}

}  // namespace

std::expected<std::optional<SwitchJournal>, Error> peek_journal(const fs::path& game_dir) {
    auto text = journal_text(journal_path(game_dir));
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) return std::optional<SwitchJournal>{};
    auto journal = parse_journal(**text);
    if (!journal) return std::unexpected(Error::invalid_json("version-switch.json", journal.error()));
    return std::optional<SwitchJournal>(std::move(*journal));
}

std::expected<std::optional<SwitchJournal>, Error> read_journal(const fs::path& game_dir) {
    const auto path = journal_path(game_dir);
    auto text = journal_text(path);
    if (!text) return std::unexpected(std::move(text.error()));
    if (!*text) return std::optional<SwitchJournal>{};
    auto journal = parse_journal(**text);
    if (journal) return std::optional<SwitchJournal>(std::move(*journal));
    ZR_WARN(switch_target, "setting aside an unreadable version switch journal", {"path", path}, {"error", journal.error()});
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    if (auto moved = rename_path(path, path.parent_path() / ("version-switch.corrupt-" + std::to_string(seconds))); !moved)
        return std::unexpected(Error::io(path, moved.error().code));
    return std::optional<SwitchJournal>{};
}

std::expected<void, Error> save_journal(const fs::path& game_dir, const SwitchJournal& journal) {
    return write_text(journal_path(game_dir), write_journal(journal));
}

std::expected<SwitchJournal, Error> run_switch(const fs::path& game_dir, SwitchJournal journal) {
    const auto parked = versions_dir(game_dir, journal.from);
    const auto target = versions_dir(game_dir, journal.to);
    while (journal.step != SwitchStep::Finalize) {
        std::expected<void, Error> done;
        switch (journal.step) {
            case SwitchStep::Park: done = park(game_dir, parked); break;
            case SwitchStep::Restore: done = restore(game_dir, parked, target, journal); break;
            case SwitchStep::States: done = write_states(game_dir, parked, target, journal); break;
            case SwitchStep::Finalize: break;
        }
        if (!done) return std::unexpected(done.error());
        journal.step = static_cast<SwitchStep>(static_cast<int>(journal.step) + 1);
        if (auto saved = save_journal(game_dir, journal); !saved) return std::unexpected(saved.error());
    }
    return journal;
}

std::expected<void, Error> swap_addon_indexes(const fs::path& instance_dir, const SwitchJournal& journal) {
    const auto launcher = instance_dir / ".launcher";
    const auto active = launcher / "addons.json";
    const auto kept_from = launcher / "sets" / (version_dir(journal.from) + ".addons.json");
    const auto kept_to = launcher / "sets" / (version_dir(journal.to) + ".addons.json");
    // Each half runs only while its place is free, so a finish carried out again moves nothing twice.
    if (exists_here(active) && !exists_here(kept_from)) {
        std::error_code error;
        fs::create_directories(kept_from.parent_path(), error);
        if (error) return std::unexpected(Error::io(kept_from.parent_path(), error));
        if (auto moved = rename_path(active, kept_from); !moved) return moved;
    }
    if (exists_here(kept_to) && !exists_here(active))
        if (auto moved = rename_path(kept_to, active); !moved) return moved;
    return {};
}

std::expected<void, Error> remove_journal(const fs::path& game_dir) { return remove_file(journal_path(game_dir)); }

// Moves `folder` into `parked` under "<name>.aside-<seconds>" (then "-2", "-3" ...); gives the
// new place relative to the game folder.
std::expected<std::string, Error> move_aside(const fs::path& game_dir, const fs::path& folder, const fs::path& parked,
                                             std::int64_t seconds) {
    const auto base = folder.filename().string() + ".aside-" + std::to_string(seconds);
    auto candidate = parked / base;
    for (int n = 2; exists_here(candidate); ++n) candidate = parked / (base + "-" + std::to_string(n));
    ZR_WARN(switch_target, "moving a folder that is in the way aside", {"from", folder}, {"to", candidate});
    if (auto moved = rename_path(folder, candidate); !moved) return std::unexpected(moved.error());
    auto relative = candidate.lexically_relative(game_dir).generic_string();
    return relative.empty() || relative.starts_with("..") ? candidate.generic_string() : relative;
}

namespace {

std::string set_text(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return {};
    if (!found->is_string()) throw Unreadable{std::string("invalid type for `") + key + "`"};
    return found->get<std::string>();
}

std::optional<Instant> set_time(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw Unreadable{std::string("invalid type for `") + key + "`"};
    auto instant = parse_timestamp(found->get<std::string>());
    if (!instant) throw Unreadable{std::string("invalid timestamp for `") + key + "`"};
    return instant;
}

// A JSON object's text from a file, none for a missing file or one that is not an object.
std::expected<std::optional<std::string>, Error> object_file(const fs::path& path, const char* warning) {
    auto text = text::read_file(path);
    if (!text) {
        if (text.error() == std::errc::no_such_file_or_directory) return std::optional<std::string>{};
        return std::unexpected(Error::io(path, text.error()));
    }
    auto parsed = zr_json::parse_strict(*text);
    if (!parsed || !parsed->is_object()) {
        ZR_WARN(switch_target, warning, {"path", path});
        return std::optional<std::string>{};
    }
    return std::optional<std::string>(Ordered::parse(*text).dump());
}

// The choices of the set left, carried to a version visited the first time: nothing of it is
// installed there yet.
std::string carried_state(const std::string& state) {
    auto carried = Ordered::parse(state);
    carried["files"] = Ordered::object();
    carried["versionId"] = "";
    for (const char* key : {"minecraft", "manual", "itemMods"}) carried.erase(key);
    return carried.dump();
}

// The pack state the instance takes on the target: the one parked with it, else on a first
// visit the current one's choices.
std::optional<std::string> arriving_state(const std::optional<std::string>& current, const std::optional<std::string>& target,
                                          bool first_visit) {
    if (target) return target;
    if (first_visit && current) return carried_state(*current);
    return std::nullopt;
}

bool is_mod_file(const fs::path& path) {
    auto name = text::ascii_lower(path.filename().string());
    if (name.ends_with(".disabled")) name.resize(name.size() - 9);
    return name.ends_with(".jar");
}

std::vector<std::string> mod_files(const fs::path& mods) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(mods, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        if (it->is_regular_file(status_error) && is_mod_file(it->path())) names.push_back(it->path().filename().string());
    }
    return names;
}

}  // namespace

std::expected<SetInfo, std::string> parse_set_info(std::string_view text) {
    auto parsed = zr_json::parse_strict(text);
    if (!parsed) return std::unexpected(parsed.error().message);
    try {
        const auto& object = *parsed;
        if (!object.is_object()) throw Unreadable{"invalid type: expected struct SetInfo"};
        SetInfo info;
        info.minecraft = set_text(object, "minecraft");
        info.loader = set_text(object, "loader");
        info.loader_version = set_text(object, "loaderVersion");
        info.pack_id = set_text(object, "packId");
        info.last_played_at = set_time(object, "lastPlayedAt");
        info.parked_at = set_time(object, "parkedAt");
        if (auto found = object.find("sizeBytes"); found != object.end()) {
            if (!found->is_number_unsigned()) throw Unreadable{"invalid type for `sizeBytes`"};
            info.size_bytes = found->get<std::uint64_t>();
        }
        if (auto found = object.find("seeded"); found != object.end()) info.seeded = flag_of(*found, "seeded");
        return info;
    } catch (const Unreadable& unreadable) {
        return std::unexpected(unreadable.message);
    }
}

std::string write_set_info(const SetInfo& info) {
    Ordered out = Ordered::object();
    out["minecraft"] = info.minecraft;
    if (!info.loader.empty()) out["loader"] = info.loader;
    if (!info.loader_version.empty()) out["loaderVersion"] = info.loader_version;
    if (!info.pack_id.empty()) out["packId"] = info.pack_id;
    if (info.last_played_at) out["lastPlayedAt"] = format_timestamp(*info.last_played_at);
    if (info.parked_at) out["parkedAt"] = format_timestamp(*info.parked_at);
    out["sizeBytes"] = info.size_bytes;
    if (info.seeded) out["seeded"] = true;
    return out.dump(2);
}

std::string set_loader_word(loaders::LoaderKind kind) {
    if (kind == loaders::LoaderKind::Vanilla) return {};
    return text::ascii_lower(std::string(loaders::loader_kind_words[static_cast<std::size_t>(kind)]));
}

std::expected<std::optional<SetInfo>, Error> read_set_file(const fs::path& path) {
    auto text = text::read_file(path);
    if (!text) {
        if (text.error() == std::errc::no_such_file_or_directory) return std::optional<SetInfo>{};
        return std::unexpected(Error::io(path, text.error()));
    }
    auto info = parse_set_info(*text);
    if (!info) {
        ZR_WARN(switch_target, "ignoring unreadable set metadata", {"path", path}, {"error", info.error()});
        return std::optional<SetInfo>{};
    }
    return std::optional<SetInfo>(std::move(*info));
}

std::expected<void, Error> write_set_record(const fs::path& path, const SetInfo& info) {
    return write_text(path, write_set_info(info));
}

std::expected<std::optional<SetInfo>, Error> parked_set_for_version(const fs::path& game_dir, std::string_view minecraft) {
    const auto parked = versions_dir(game_dir, minecraft);
    auto record = read_set_file(parked / "set.json");
    if (!record || *record) return record;
    if (!exists_here(parked / "mods") && !exists_here(parked / "config")) return std::optional<SetInfo>{};
    SetInfo bare;
    bare.minecraft = std::string(minecraft);
    return std::optional<SetInfo>(std::move(bare));
}

std::expected<std::vector<SetInfo>, Error> scan_parked_sets(const fs::path& game_dir) {
    const auto root = game_dir / ".zorvanta" / "versions";
    std::vector<SetInfo> sets;
    std::error_code error;
    fs::directory_iterator listing(root, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory) return sets;
        return std::unexpected(Error::io(root, error));
    }
    for (fs::directory_iterator end; listing != end; listing.increment(error)) {
        if (error) return std::unexpected(Error::io(root, error));
        std::error_code status_error;
        if (!listing->is_directory(status_error)) continue;
        const auto folder = listing->path();
        auto record = read_set_file(folder / "set.json");
        if (!record) return std::unexpected(record.error());
        if (*record && !(*record)->minecraft.empty()) {
            sets.push_back(std::move(**record));
        } else if (exists_here(folder / "mods") || exists_here(folder / "config")) {
            SetInfo bare;
            bare.minecraft = folder.filename().string();
            sets.push_back(std::move(bare));
        }
    }
    return sets;
}

std::optional<std::string> switch_refusal(std::string_view from, std::string_view to) {
    const auto current = text::trim(from);
    const auto wanted = text::trim(to);
    if (current.empty() || wanted.empty()) return "a version switch needs both versions";
    if (current == wanted || version_dir(current) == version_dir(wanted))
        return std::string(current) + " is already the active version";
    return std::nullopt;
}

std::expected<SwitchJournal, Error> begin_switch(const fs::path& game_dir, const SwitchStart& start) {
    auto pending = read_journal(game_dir);
    if (!pending) return std::unexpected(pending.error());
    if (*pending)
        return std::unexpected(Error::invalid_data("the version switch from " + (*pending)->from + " to " + (*pending)->to +
                                                   " is not finished"));
    if (auto refused = switch_refusal(start.from, start.to)) return std::unexpected(Error::invalid_data(*refused));

    SwitchJournal journal;
    journal.from = std::string(text::trim(start.from));
    journal.to = std::string(text::trim(start.to));
    const auto parked = versions_dir(game_dir, journal.from);
    const auto target = versions_dir(game_dir, journal.to);
    // Folders an earlier switch left in the parked place of the version left would stop it
    // from parking the active ones.
    for (auto name : set_folders) {
        if (!exists_here(parked / name)) continue;
        auto aside = move_aside(game_dir, parked / name, parked, start.now.seconds);
        if (!aside) return std::unexpected(aside.error());
        journal.moved_aside.push_back(std::move(*aside));
    }

    auto coming = parked_set_for_version(game_dir, journal.to);
    if (!coming) return std::unexpected(coming.error());
    journal.first_visit = !*coming || (*coming)->seeded;
    journal.prepared = *coming && (*coming)->seeded;

    auto active_record = read_set_file(game_dir / ".zorvanta" / "set.json");
    if (!active_record) return std::unexpected(active_record.error());
    SetInfo leaving = start.leaving;
    leaving.minecraft = journal.from;
    leaving.parked_at = start.now;
    if (!leaving.last_played_at && *active_record) leaving.last_played_at = (*active_record)->last_played_at;
    leaving.size_bytes = 0;
    leaving.seeded = false;
    SetInfo arriving = start.arriving;
    arriving.minecraft = journal.to;
    arriving.parked_at.reset();
    arriving.last_played_at = *coming && !(*coming)->seeded ? (*coming)->last_played_at : std::nullopt;
    arriving.size_bytes = 0;
    arriving.seeded = false;
    // Kept compact, as the journal's reader keeps nested records.
    journal.parked_info = Ordered::parse(write_set_info(leaving)).dump();
    journal.active_info = Ordered::parse(write_set_info(arriving)).dump();

    const auto hidden = game_dir / ".zorvanta";
    auto current_state = object_file(hidden / "pack-state.json", "ignoring a corrupt pack state");
    if (!current_state) return std::unexpected(current_state.error());
    auto target_state = object_file(target / "pack-state.json", "ignoring a corrupt pack state");
    if (!target_state) return std::unexpected(target_state.error());
    journal.parked_state = *current_state;
    journal.active_state = arriving_state(*current_state, *target_state, journal.first_visit);
    auto current_sets = object_file(hidden / "mod-sets.json", "ignoring corrupt mod set states");
    if (!current_sets) return std::unexpected(current_sets.error());
    auto target_sets = object_file(target / "mod-sets.json", "ignoring corrupt mod set states");
    if (!target_sets) return std::unexpected(target_sets.error());
    journal.parked_mod_sets = *current_sets;
    journal.active_mod_sets = *target_sets;

    journal.context = start.context;
    journal.started_at = format_timestamp(start.now);
    journal.step = SwitchStep::Park;
    if (auto saved = save_journal(game_dir, journal); !saved) return std::unexpected(saved.error());
    return journal;
}

std::expected<std::optional<std::string>, Error> arriving_pack_state(const fs::path& game_dir, std::string_view to,
                                                                    bool first_visit) {
    auto current_state = object_file(game_dir / ".zorvanta" / "pack-state.json", "ignoring a corrupt pack state");
    if (!current_state) return std::unexpected(current_state.error());
    auto target_state = object_file(versions_dir(game_dir, text::trim(to)) / "pack-state.json", "ignoring a corrupt pack state");
    if (!target_state) return std::unexpected(target_state.error());
    return arriving_state(*current_state, *target_state, first_visit);
}

std::expected<SwitchCounts, Error> count_switch(const fs::path& game_dir, std::string_view to) {
    SwitchCounts counts;
    auto coming = parked_set_for_version(game_dir, text::trim(to));
    if (!coming) return std::unexpected(coming.error());
    counts.target = *coming;
    counts.first_visit = !*coming || (*coming)->seeded;
    if (*coming && !(*coming)->seeded) counts.restored_last_played_at = (*coming)->last_played_at;
    const auto mods = mod_files(game_dir / "mods");
    counts.parked_mods = static_cast<std::uint32_t>(mods.size());
    counts.parked_bytes = gamefiles::dir_size(game_dir / "mods") + gamefiles::dir_size(game_dir / "config");
    std::error_code error;
    counts.has_config = fs::is_directory(game_dir / "config", error);
    counts.restored_mods = static_cast<std::uint32_t>(mod_files(versions_dir(game_dir, text::trim(to)) / "mods").size());

    // The player's own: not installed by the pack, by a mod set or as the launcher's overlay.
    const auto pack = content_state::load_pack_files(game_dir).value_or(content_state::PackFiles{});
    const auto sets = content_state::load_set_states(game_dir);
    const auto overlay = content_state::recorded_overlay_jars(game_dir);
    auto installed = [&](const std::string& name) {
        auto enabled = name;
        if (text::ascii_lower(enabled).ends_with(".disabled")) enabled.resize(enabled.size() - 9);
        for (const auto& key : {"mods/" + name, "mods/" + enabled}) {
            if (pack.contains(key)) return true;
            for (const auto& [id, set] : sets)
                if (set.files.contains(key)) return true;
        }
        return content_state::is_overlay_jar(overlay, name);
    };
    for (const auto& name : mods)
        if (!installed(name)) ++counts.own_mods;
    return counts;
}

}  // namespace zr_mc::instance::version_switch
