// The mod check before a start: what in a mods folder would stop the game or keep a mod from
// working. For now it finds files that are no readable jar and mods installed more than once;
// each duplicate comes with the copies a repair turns off.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_api/types/zr_mc.mods.check.hpp"
#include "zr_mc/mods/scan.hpp"

namespace zr_mc::mods::check {

// One mod an issue is about.
struct IssueMod {
    std::string file_name;
    std::string name;  // the display name, else the id, else the file name
    std::optional<std::string> id;
    std::optional<std::string> version;
    bool operator==(const IssueMod&) const = default;
};

struct Issue {
    IssueKind kind = IssueKind::Corrupt;
    Severity severity = Severity::Warning;
    std::vector<IssueMod> mods;
    std::optional<std::string> target_id;
    // The copy a repair keeps and the files it turns off (duplicates only).
    std::optional<std::string> keep_file;
    std::vector<std::string> disable_files;
    bool fixed = false;
    bool operator==(const Issue&) const = default;
};

struct ModCheck {
    std::uint32_t files = 0;  // files checked
    std::vector<Issue> issues;  // blocking first, then warnings, then the rest, each in finding order
};

// Checks the switched-on jars of a scan for the given loader. A vanilla instance has nothing
// to check.
ModCheck check_mods(const scan::ModFolderScan& scan, zr_mc::loaders::LoaderKind loader);

// -1, 0 or 1 for two version texts by their numeric parts; none when either has no digits.
std::optional<int> compare_loader_versions(std::string_view a, std::string_view b);

// The issue's stable key: the kind's name, its file names joined by "," and its target id.
std::string issue_key(const Issue& issue);

// A copy the duplicate pick turns off, with the copy kept.
struct TurnOff {
    std::string file;
    std::string kept;
    bool operator==(const TurnOff&) const = default;
};
// For each duplicate issue not yet fixed that has at least two files, the copies its planned
// repair turns off; each file once.
std::vector<TurnOff> pick_duplicate_copies(const ModCheck& check);

// A 64-bit hash of a list of issue keys: the count, then each key's bytes followed by 0xFF.
std::uint64_t warning_list_hash(std::span<const std::string> keys);

}  // namespace zr_mc::mods::check
