// The note an update leaves for the next start (`update-restart.json`).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_data/error.hpp"

namespace zr_data::restart {

struct RestartNote {
    std::int64_t saved_at = 0;  // milliseconds since 1970
    std::string version;
    std::optional<std::string> notes;
    std::vector<std::string> diz_accounts;
    bool window_visible = false;
    std::optional<std::string> route;
    bool operator==(const RestartNote&) const = default;
};

inline constexpr const char* note_file_name = "update-restart.json";

std::expected<void, Error> write_note(const std::filesystem::path& path, const RestartNote& note);
// Reads the note and deletes it, whatever its content: a note is used at most once.
std::optional<RestartNote> read_note(const std::filesystem::path& path);
void delete_note(const std::filesystem::path& path);

// An in-app route ("/play", at most 512 characters, no control characters), trimmed; else none.
std::optional<std::string> clean_route(std::string_view route);

std::optional<RestartNote> parse_note(std::string_view text, std::string* error = nullptr);
std::string write_note_text(const RestartNote& note);

// How the start judges a note: fresh when saved between 60 s ahead and 10 minutes ago;
// updated when its version is the running one.
struct Judgement {
    bool fresh = false;
    bool updated = false;
};
Judgement judge(const RestartNote& note, std::int64_t now_ms, std::string_view running_version);

}  // namespace zr_data::restart
