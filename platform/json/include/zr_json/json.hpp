// The full JSON document type, for .cpp files and precompiled headers only; public headers
// include <nlohmann/json_fwd.hpp>. basic_json<> is instantiated once, in this library.
#pragma once

#include <nlohmann/json.hpp>

extern template class nlohmann::basic_json<>;
