// The Turkish title, explanation and fix buttons of each crash kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zr_api/types/zr_mc.launch.crash.hpp"
#include "zr_mc/launch/crash/analysis.hpp"

namespace zr_mc::launch::crash {

struct CrashTexts {
    std::string title_tr;
    std::string hint_tr;
    std::vector<SuggestedAction> suggested_actions;
};

// Reads only `java_major` and `max_memory_mb` of `input`.
CrashTexts crash_kind_texts(CrashKind kind, const std::vector<std::string>& mods, std::optional<std::uint32_t> java_hint,
                            const CrashInput& input);

}  // namespace zr_mc::launch::crash
