// Modrinth's version and file records and their readers (generated from the API schema), and
// the reading of a list of versions out of an answer whose keys are already in camelCase.
#pragma once

#include <expected>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zr_api/types/zr_mc.modrinth.models.hpp"

namespace zr_mc::modrinth::models {

// Every element read as one version; the first that does not read refuses the whole list.
std::expected<std::vector<ModrinthVersion>, std::string> read_version_list(const nlohmann::json& value);

}  // namespace zr_mc::modrinth::models
