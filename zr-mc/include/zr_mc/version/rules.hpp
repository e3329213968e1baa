// The machine and launch a version document's rules are judged against, and the judging.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/game_paths.hpp"
#include "zr_mc/version/model.hpp"

namespace zr_mc::version::rules {

// The machine is the game paths' platform.
using paths::Arch;
using paths::OsKind;
using paths::Platform;

std::string_view to_string(OsKind os);
std::string_view to_string(Arch arch);
bool is_64_bit(Arch arch);

// The launch features a rule may test; the library installation has all of them off.
struct RuleFeatures {
    bool is_demo_user = false;
    bool has_custom_resolution = false;
    bool has_quick_plays_support = false;
    bool is_quick_play_singleplayer = false;
    bool is_quick_play_multiplayer = false;
    bool is_quick_play_realms = false;
};

using paths::kernel_release;

// "x86_64", "AMD64 ", "aarch64", ... to an architecture; any other word is Other.
Arch normalize_arch(std::string_view word);

bool os_rule_matches(const model::OsRule& os, const Platform& platform);
bool rule_applies(const model::Rule& rule, const Platform& platform, const RuleFeatures& features);
// The last rule that applies decides; an empty list allows, a list where none applies does not.
bool rules_allow(const std::vector<model::Rule>& rules, const Platform& platform, const RuleFeatures& features);

}  // namespace zr_mc::version::rules
