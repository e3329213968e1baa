// The mod loader kinds an instance can carry, with their exact words.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zr_mc::loaders {

enum class LoaderKind : std::uint8_t { Vanilla, Fabric, Quilt, Forge, NeoForge };

// In enumerator order; case matters ("neoforge" is no loader word).
inline constexpr std::array<std::string_view, 5> loader_kind_words{"vanilla", "fabric", "quilt", "forge", "neoForge"};

constexpr std::string_view to_word(LoaderKind kind) { return loader_kind_words[static_cast<std::size_t>(kind)]; }

}  // namespace zr_mc::loaders
