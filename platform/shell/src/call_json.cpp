#include "call_json.hpp"

#include "zr_json/json.hpp"

namespace zr_shell::detail {

nlohmann::json call_args(const PluginCall& call) {
    try {
        auto value = nlohmann::json::parse(call.args_json());
        return value.is_object() ? value : nlohmann::json::object();
    } catch (const std::exception&) {
        return nlohmann::json::object();
    }
}

std::string dump_json(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zr_shell::detail
