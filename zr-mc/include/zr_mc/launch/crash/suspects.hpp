// Reading loader and crash report messages for the mods they name: the missing mods of a
// dependency error, and the suspected mods of a crash with the reason the text gives.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zr_mc.launch.crash.hpp"

namespace zr_mc::launch::crash {

// Absent: no missing dependency is reported. Present (maybe empty): one is, with the names
// that could be read, duplicates kept. `lower` is the lower-cased copy of `text`.
std::optional<std::vector<std::string>> missing_mods(std::string_view text, std::string_view lower);
// The game, Java and the loaders, which are never blamed.
bool is_platform_mod_id(std::string_view id);

// At most 16 suspects, strongest evidence first; empty for kinds no mod can cause.
std::vector<CrashSuspect> find_crash_suspects(std::string_view text, CrashKind kind);

bool same_suspect(const CrashSuspect& a, const CrashSuspect& b);
// Fills the kept record's absent fields from the later one; its reason stays.
void merge_suspect(CrashSuspect& kept, CrashSuspect later);
// Drops a platform id, merges into an equal suspect of the same reason, else appends.
void push_suspect(std::vector<CrashSuspect>& list, CrashSuspect suspect);
// The file name of a path as a log writes it (quotes, brackets and folders removed).
std::string mod_file_name(std::string_view text);

}  // namespace zr_mc::launch::crash
