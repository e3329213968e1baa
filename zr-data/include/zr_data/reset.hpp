// The reset request (`reset-request.json`) and the reset itself: accounts, per-feature
// settings and logs go, instances and game files stay.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

#include "zr_mc/error.hpp"

namespace zr_data::reset {

struct AskedBy {
    std::uint32_t pid = 0;
    std::uint64_t start_time = 0;  // seconds since 1970, as the process table reports it
    bool operator==(const AskedBy&) const = default;
};

struct Request {
    std::int64_t at_ms = 0;
    std::optional<AskedBy> asked_by;
    bool operator==(const Request&) const = default;
};

struct ResetReport {
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;
    std::uint64_t kept = 0;
};

inline constexpr const char* request_file_name = "reset-request.json";

std::expected<void, zr_mc::Error> write_request(const std::filesystem::path& root, const Request& request);
// None when there is no request; an unreadable one is logged, deleted and gives none.
std::optional<Request> read_request(const std::filesystem::path& root);
// Deletes the request; returns false (after a warning) when it could not.
bool drop_request(const std::filesystem::path& root);
// Removes the accounts, settings and logs; never fails as a whole.
ResetReport apply_reset(const std::filesystem::path& root);

// A request that could not be dropped after its reset is remembered by its stamp, so that
// later starts do not reset again (removing what was made since).
bool was_applied(const std::filesystem::path& root, const Request& request);
std::expected<void, zr_mc::Error> mark_applied(const std::filesystem::path& root, const Request& request);
void clear_applied_mark(const std::filesystem::path& root);

// Reader and writer of the request's JSON text (compact, "atMs" then "askedBy").
std::optional<Request> parse_request(std::string_view text, std::string* error = nullptr);
std::string write_request_text(const Request& request);

}  // namespace zr_data::reset
