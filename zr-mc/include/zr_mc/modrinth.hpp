// What the launcher asks of Modrinth about an instance's mod loader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/loaders.hpp"

namespace zr_mc::modrinth {

// The Modrinth loader names whose files the loader runs: none for vanilla, "quilt" then
// "fabric" for Quilt, and "neoforge" then "forge" for NeoForge on exactly "1.20.1", whose
// NeoForge still ran Forge's mods.
std::vector<std::string> accepted_loaders(loaders::LoaderKind loader, std::string_view mc_version);

}  // namespace zr_mc::modrinth
