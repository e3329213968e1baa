#include "zr_mc/instance/version_switch.hpp"

#include <array>
#include <chrono>

#include <nlohmann/json.hpp>

#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles.hpp"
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

}  // namespace zr_mc::instance::version_switch
