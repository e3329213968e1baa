// The payload of the in-game overlay's `host-stop` message: why the player stopped hosting.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "zr_json/strict.hpp"

namespace zorvanta_launcher_lib::overlay {

struct HostStop {
    std::string reason;  // empty when the message gives none
    bool operator==(const HostStop&) const = default;
};

// The members beside the message's tag: an object with an optional string `reason` (other
// keys skipped, a repeated `reason` refused), or an array of at most that one value.
zr_json::Read<HostStop> read_host_stop(const nlohmann::json& payload);

}  // namespace zorvanta_launcher_lib::overlay
