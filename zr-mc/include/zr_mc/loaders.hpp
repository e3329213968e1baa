// The mod loaders an instance or a loader profile may name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// LoaderKind is a page type: declared, with to_word and its reader, by the command schema.
#include "zr_api/types/zr_mc.loaders.hpp"

namespace zr_mc::loaders {

// The words written in JSON, in the order of the kinds.
inline constexpr std::array<std::string_view, 5> loader_kind_words = {"vanilla", "fabric", "quilt", "forge",
                                                                      "neoForge"};

}  // namespace zr_mc::loaders
