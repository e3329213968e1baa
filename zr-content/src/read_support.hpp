// Small helpers of the content library's record readers over zr_json's checked readers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "zr_json/strict.hpp"

namespace zr_content::read_support {

// Reads the member into `out` when present; the reader's error otherwise. Absent: nothing
// happens and `present` stays false.
template <class T, class Reader>
std::optional<std::string> member(const zr_json::RecordSource& source, std::string_view key, std::size_t index,
                                  Reader reader, T& out, bool* present = nullptr) {
    const zr_json::Json* value = source.find(key, index);
    if (!value) return std::nullopt;
    if (present) *present = true;
    auto read = reader(*value);
    if (!read) return read.error();
    out = std::move(*read);
    return std::nullopt;
}

// The same for a member whose `null` means absent.
template <class T, class Reader>
std::optional<std::string> optional_member(const zr_json::RecordSource& source, std::string_view key,
                                           std::size_t index, Reader reader, std::optional<T>& out) {
    const zr_json::Json* value = source.find(key, index);
    if (!value || value->is_null()) return std::nullopt;
    auto read = reader(*value);
    if (!read) return read.error();
    out = std::move(*read);
    return std::nullopt;
}

}  // namespace zr_content::read_support
