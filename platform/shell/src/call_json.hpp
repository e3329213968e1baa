// JSON in and out of shell operations, the same way for the core operations and the plugins.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

#include "zr_shell/app.hpp"

namespace zr_shell::detail {

// The call's arguments as an object; arguments that are not a JSON object read as {}.
nlohmann::json call_args(const PluginCall& call);

// Compact text for the page; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string dump_json(const nlohmann::json& value);

}  // namespace zr_shell::detail
