#include "zr_shell/drag.hpp"

#include <glib.h>

#include "zr_json/json.hpp"

namespace zr_shell {
namespace {

nlohmann::json drag_point(int x, int y) {
    return {{"x", x}, {"y", y}};
}

std::string drag_dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::optional<DragPayload> drag_payload(std::span<const std::string> uris, int x, int y) {
    DragPayload payload;
    nlohmann::json paths = nlohmann::json::array();
    for (const auto& uri : uris) {
        gchar* host = nullptr;
        gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
        const bool local = path && (!host || *host == '\0' || g_ascii_strcasecmp(host, "localhost") == 0);
        if (local) {
            payload.paths.emplace_back(path);
            paths.push_back(path);
        }
        g_free(path);
        g_free(host);
    }
    if (payload.paths.empty())
        return std::nullopt;
    payload.json = drag_dump({{"paths", std::move(paths)}, {"position", drag_point(x, y)}});
    return payload;
}

std::string drag_position_json(int x, int y) {
    return drag_dump({{"position", drag_point(x, y)}});
}

}  // namespace zr_shell
