// Parsing Mojang's runtime documents, where a repeated key means different things at
// different depths: kept (last wins), the enclosing record dropped, or the whole document
// refused.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"

namespace zr_mc::java::json_read {

enum class Repeats { KeepLast, DropRecord, Fail };

// `rule` gets the nesting depth of the object holding the repeated key (1 for the outermost
// object, counting arrays as levels too).
std::expected<zr_json::Json, std::string> parse(std::string_view text,
                                                const std::function<Repeats(std::size_t depth)>& rule);

}  // namespace zr_mc::java::json_read
