// The journal of a Minecraft version switch (`.zorvanta/version-switch.json` in the game folder)
// and its steps: the active set's `mods/` and `config/` are parked under `.zorvanta/versions/`,
// the target's parked set comes back, and the state files follow. Every step is written to the
// journal before the next one runs, so a switch cut short is carried on from the step it names.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_mc::instance::version_switch {

enum class SwitchStep : std::uint8_t { Park, Restore, States, Finalize };

// The nested records (pack states, mod set states, set records, the command's context) are kept
// as their JSON text and written back as they were read.
struct SwitchJournal {
    std::string from;
    std::string to;
    SwitchStep step = SwitchStep::Park;
    bool first_visit = false;
    bool prepared = false;
    std::optional<std::string> parked_state;
    std::optional<std::string> active_state;
    std::optional<std::string> parked_mod_sets;
    std::optional<std::string> active_mod_sets;
    std::string parked_info = "{}";
    std::string active_info = "{}";
    std::vector<std::string> moved_aside;
    std::string context = "null";
    std::string started_at;
    bool operator==(const SwitchJournal&) const = default;
};

// The folder name of a version id: ASCII letters, digits, "-", "." and "_" kept, every other
// character one "_"; a name that is no safe folder name becomes "_" and the id's bytes in hex.
std::string version_dir(std::string_view id);
// <game folder>/.zorvanta/versions/<version_dir of the id>.
std::filesystem::path versions_dir(const std::filesystem::path& game_dir, std::string_view id);

std::expected<SwitchJournal, std::string> parse_journal(std::string_view text);
std::string write_journal(const SwitchJournal& journal);

std::filesystem::path journal_path(const std::filesystem::path& game_dir);
// None without a journal. A journal that does not read is set aside as
// "version-switch.corrupt-<seconds>" and counts as none. Blocking.
std::expected<std::optional<SwitchJournal>, Error> read_journal(const std::filesystem::path& game_dir);
// Reads the journal and changes nothing: none without a journal; a journal that does not read
// is an error (invalid JSON naming "version-switch.json"). For those that only look. Blocking.
std::expected<std::optional<SwitchJournal>, Error> peek_journal(const std::filesystem::path& game_dir);
std::expected<void, Error> save_journal(const std::filesystem::path& game_dir, const SwitchJournal& journal);

// Runs the journal's step and each one after it, writing the journal after each, up to
// "finalize"; gives the journal back with what was moved aside. Blocking.
std::expected<SwitchJournal, Error> run_switch(const std::filesystem::path& game_dir, SwitchJournal journal);

// Keeps the add-on index of the version left as `.launcher/sets/<from>.addons.json` and brings
// back the one kept for the target (none: the target starts without one). Blocking.
std::expected<void, Error> swap_addon_indexes(const std::filesystem::path& instance_dir, const SwitchJournal& journal);

// Removes the journal: the switch is over. A missing journal is fine. Blocking.
std::expected<void, Error> remove_journal(const std::filesystem::path& game_dir);

// The record of one set (`set.json`): which version, loader and pack it belongs to, when it was
// last played and parked, its size when parked, and whether it was prepared ahead of a first
// visit.
struct SetInfo {
    std::string minecraft{};
    std::string loader{};  // "fabric", "quilt", "forge", "neoforge"; empty for none
    std::string loader_version{};
    std::string pack_id{};
    std::optional<Instant> last_played_at{};
    std::optional<Instant> parked_at{};
    std::uint64_t size_bytes = 0;
    bool seeded = false;
    bool operator==(const SetInfo&) const = default;
};

// Every key optional, unknown keys skipped; a repeated key, a wrong type or a null where none
// is allowed does not read. The reason on failure.
std::expected<SetInfo, std::string> parse_set_info(std::string_view text);
// Pretty, two spaces; empty texts, missing times and `seeded` false are left out.
std::string write_set_info(const SetInfo& info);
// The word a set record keeps for a loader: empty for vanilla.
std::string set_loader_word(loaders::LoaderKind kind);

// None for a missing file; an unreadable record is none too, with a warning. Blocking.
std::expected<std::optional<SetInfo>, Error> read_set_file(const std::filesystem::path& path);
// Atomic, the parent folders made when missing. Blocking.
std::expected<void, Error> write_set_record(const std::filesystem::path& path, const SetInfo& info);
// The parked set of a version: its record, else a bare record when the parked folder holds
// `mods` or `config`, else none. Blocking.
std::expected<std::optional<SetInfo>, Error> parked_set_for_version(const std::filesystem::path& game_dir,
                                                                    std::string_view minecraft);
// Every parked set under `.zorvanta/versions/`, in listing order; a folder without a record
// but with `mods` or `config` is named by its folder. Blocking.
std::expected<std::vector<SetInfo>, Error> scan_parked_sets(const std::filesystem::path& game_dir);

// Moves `folder` into `parked` as "<name>.aside-<seconds>" (then "-2", "-3" ...); gives the new
// place relative to the game folder with "/" separators. Blocking.
std::expected<std::string, Error> move_aside(const std::filesystem::path& game_dir, const std::filesystem::path& folder,
                                             const std::filesystem::path& parked, std::int64_t seconds);

// The refusal of a switch between two versions, trimmed: none when it may go on.
std::optional<std::string> switch_refusal(std::string_view from, std::string_view to);

// What an instance brings to a new switch, and what it takes with it.
struct SwitchStart {
    std::string from;
    std::string to;
    SetInfo leaving;            // loader, loader version and pack before the switch; its last play
    SetInfo arriving;           // the same after it
    std::string context = "null";  // JSON text the finish applies to the instance
    Instant now;
};

// A switch ready to run: the refusals (an unfinished switch, a version missing, the same
// version), then leftovers in the parked folder of `from` moved aside, then the journal filled
// and written at "park". A refusal is an invalid-data error whose text is the refusal. Blocking.
std::expected<SwitchJournal, Error> begin_switch(const std::filesystem::path& game_dir, const SwitchStart& start);

// The pack state (JSON text) the instance would have on `to`: the one parked with `to`, else on
// a first visit the current state's choices with nothing installed; none when there is neither.
// The journal's `activeState` is this. Blocking.
std::expected<std::optional<std::string>, Error> arriving_pack_state(const std::filesystem::path& game_dir,
                                                                    std::string_view to, bool first_visit);

// What a switch would put aside and bring back, counted from the folders. Blocking.
struct SwitchCounts {
    bool first_visit = true;
    std::uint32_t parked_mods = 0;
    std::uint64_t parked_bytes = 0;
    bool has_config = false;
    std::uint32_t restored_mods = 0;
    std::optional<Instant> restored_last_played_at;
    std::uint32_t own_mods = 0;  // not the pack's, a mod set's or the overlay's
    std::optional<SetInfo> target;  // the parked set of the target
};
std::expected<SwitchCounts, Error> count_switch(const std::filesystem::path& game_dir, std::string_view to);

}  // namespace zr_mc::instance::version_switch
