// The mod loaders an instance or a loader profile may name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zr_mc::loaders {

enum class LoaderKind : std::uint8_t { Vanilla, Fabric, Quilt, Forge, NeoForge };

// The words written in JSON, in the order of the kinds.
inline constexpr std::array<std::string_view, 5> loader_kind_words = {"vanilla", "fabric", "quilt", "forge",
                                                                      "neoForge"};

inline std::string_view word(LoaderKind kind) { return loader_kind_words[static_cast<std::size_t>(kind)]; }

}  // namespace zr_mc::loaders
