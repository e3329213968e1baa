// What an item of the launcher's trash is, as its record `trash.json` names it under `kind`.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zr_mc::gamefiles::trash {

enum class TrashKind : std::uint8_t { World, Backup, Screenshot, ModSet, VersionSet, Instance };

inline constexpr std::array<std::string_view, 6> trash_kind_words = {"world",  "backup",     "screenshot",
                                                                     "modSet", "versionSet", "instance"};

// The word written under `kind`.
std::string_view word(TrashKind kind);
// The kind a word names, matched exactly (case and spaces count); any other text fails with
// the JSON reader's message for a word outside the enumeration.
std::expected<TrashKind, std::string> trash_kind_from_word(std::string_view word);

}  // namespace zr_mc::gamefiles::trash
