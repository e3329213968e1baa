#include "zr_mc/modrinth/models.hpp"

#include <nlohmann/json.hpp>

#include "zr_json/strict.hpp"

namespace zr_mc::modrinth::models {

std::expected<std::vector<ModrinthVersion>, std::string> read_version_list(const nlohmann::json& value) {
    if (!value.is_array()) return std::unexpected(zr_json::invalid_type(value, "a sequence"));
    std::vector<ModrinthVersion> out;
    out.reserve(value.size());
    for (const auto& element : value) {
        auto version = read_modrinth_version(element);
        if (!version) return std::unexpected(std::move(version.error()));
        out.push_back(std::move(*version));
    }
    return out;
}

}  // namespace zr_mc::modrinth::models
