// Every generated reader of a page type, as a plain function: true when the value read.
#pragma once

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

namespace zr_fuzz {
using ApiReader = bool (*)(const nlohmann::json& value);
extern const ApiReader api_readers[];
extern const std::size_t api_reader_count;
}  // namespace zr_fuzz
