// What the shell tells the page about files dragged onto a window: the dragged files' local
// paths and where the pointer is, in the window's page coordinates.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {

struct DragPayload {
    std::vector<std::string> paths;
    std::string json;  // {"paths":[...],"position":{"x":..,"y":..}}
};

// The local paths of a drag's URI list. Only file URIs of this machine count (no host, or
// "localhost"); anything else in the list (web links, other hosts' files, broken URIs) is
// skipped. Nothing when no entry is a local file.
std::optional<DragPayload> drag_payload(std::span<const std::string> uris, int x, int y);

// The pointer's position alone, for a drag moving over the window.
std::string drag_position_json(int x, int y);

}  // namespace zr_shell
