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

}  // namespace zr_mc::instance::version_switch
