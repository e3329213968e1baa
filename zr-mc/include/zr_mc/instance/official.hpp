// The player's decision about the official instance: once deleted, it is not made again.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_mc::instance::official {

struct OfficialChoice {
    std::optional<Instant> removed_at;
    bool operator==(const OfficialChoice&) const = default;
};

// Never fails: a missing, oversized or damaged official.json reads as never deleted.
OfficialChoice read_official_choice(const std::filesystem::path& data_dir);
std::expected<void, Error> write_official_choice(const std::filesystem::path& data_dir, const OfficialChoice& choice);

// Reads the file's text; exposed for the fuzz harness. Gives the reader's message on failure.
std::expected<OfficialChoice, std::string> parse_official_choice(std::string_view text);

// The official pack's instance: the first passing `test`; without one, the first named
// "Zorvanta" (trimmed, any ASCII case), else the first with a managed pack.
const Instance* find_official_instance(std::span<const Instance> instances,
                                       const std::function<bool(const Instance&)>& test = {});

}  // namespace zr_mc::instance::official
