// Headers most of the game library's files need, precompiled once for the target.
#include <zr_json/json.hpp>
#include <zr_rt/runtime.hpp>

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
