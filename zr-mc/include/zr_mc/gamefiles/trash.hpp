// What an item of the launcher's trash is, as its record `trash.json` names it under `kind`.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// TrashKind is a page type: declared, with its words, by the command schema.
#include "zr_api/types.hpp"

namespace zr_mc::gamefiles::trash {

inline constexpr std::array<std::string_view, 6> trash_kind_words = {"world",  "backup",     "screenshot",
                                                                     "modSet", "versionSet", "instance"};

// The kind a word names, matched exactly (case and spaces count); any other text fails with
// the JSON reader's message for a word outside the enumeration.
std::expected<TrashKind, std::string> trash_kind_from_word(std::string_view word);

// The record of one item of the launcher trash, kept as "trash.json" in the item's folder
// (named after `id`) beside the folder "item" that holds the trashed file or folder.
struct TrashEntry {
    std::string id;
    TrashKind kind = TrashKind::World;
    std::string name;       // what the player called it
    std::string file_name;  // its name inside "item"
    std::filesystem::path original_path;
    std::optional<std::string> relative_path;  // relative to the data folder, when it lay inside
    std::int64_t deleted_at_ms = 0;            // since the Unix epoch
    std::uint64_t size = 0;
};

}  // namespace zr_mc::gamefiles::trash
