#ifndef ZR_JSON_READ_INTO_HPP
#define ZR_JSON_READ_INTO_HPP

// The checked readers of plain values, writing into a member in place: the error, or nothing
// (the member is then set). Generated readers call these rather than unwrapping a Read<T> per
// member, which keeps each reader small to compile.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zr_json/strict.hpp"

namespace zr_json {

std::optional<std::string> read_bool_into(const Json& value, bool& out);
std::optional<std::string> read_string_into(const Json& value, std::string& out);
std::optional<std::string> read_u8_into(const Json& value, std::uint8_t& out);
std::optional<std::string> read_u16_into(const Json& value, std::uint16_t& out);
std::optional<std::string> read_u32_into(const Json& value, std::uint32_t& out);
std::optional<std::string> read_u64_into(const Json& value, std::uint64_t& out);
std::optional<std::string> read_i32_into(const Json& value, std::int32_t& out);
std::optional<std::string> read_i64_into(const Json& value, std::int64_t& out);
std::optional<std::string> read_f64_into(const Json& value, double& out);

// The error for the required member `key` of `source` found absent: "invalid length" (against
// `shape`, e.g. "struct X with 3 elements") for an array, else "missing field `key`".
std::string missing_member(const RecordSource& source, std::string_view key, std::string_view shape);

}  // namespace zr_json

#endif  // ZR_JSON_READ_INTO_HPP
