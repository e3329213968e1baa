#include "overlay/host_stop.hpp"

#include <array>

#include <nlohmann/json.hpp>

namespace zorvanta_launcher_lib::overlay {

zr_json::Read<HostStop> read_host_stop(const nlohmann::json& payload) {
    auto source = zr_json::RecordSource::open(payload, "HostStop", 1);
    if (!source)
        return std::unexpected(source.error());
    static constexpr std::array<std::string_view, 1> keys{"reason"};
    if (auto repeated = source->repeated(keys))
        return std::unexpected(*repeated);
    HostStop stop;
    if (const auto* reason = source->find("reason", 0)) {
        auto text = zr_json::read_string(*reason);
        if (!text)
            return std::unexpected(text.error());
        stop.reason = std::move(*text);
    }
    return stop;
}

}  // namespace zorvanta_launcher_lib::overlay
