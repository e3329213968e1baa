// The data folder pointer `location.json`, which names the folder the data was moved to.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace zr_data::relocate {

struct Pointer {
    std::filesystem::path root;
    std::vector<std::filesystem::path> previous;
};

// None when the file is missing, unreadable or damaged (the last with a warning) or when
// its root is not an absolute path.
std::optional<Pointer> read_pointer(const std::filesystem::path& pointer_path);

// The pointer's root when it is an existing folder; a missing one is logged and gives none.
std::optional<std::filesystem::path> resolve_moved_root(const std::filesystem::path& pointer_path);

}  // namespace zr_data::relocate
