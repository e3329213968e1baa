// What an item of the launcher's trash is, as its record `trash.json` names it under `kind`.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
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

}  // namespace zr_mc::gamefiles::trash
