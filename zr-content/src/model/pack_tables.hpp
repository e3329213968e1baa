// The member tables of the pack records, for the records that hold them (manifest, states).
#pragma once

#include "zr_json/record_table.hpp"

namespace zr_content::model::pack::tables {

extern const zr_json::table::Codec optional_string_codec;  // std::optional<std::string>
extern const zr_json::table::Codec string_list_codec;      // std::vector<std::string>
extern const zr_json::table::Codec policy_codec;           // FilePolicy
extern const zr_json::table::Codec file_codec;             // PackFile
extern const zr_json::table::Codec dependency_codec;       // PackDependencies
extern const zr_json::table::Codec item_codec;             // PackItem
extern const zr_json::table::Codec file_list_codec;        // std::vector<PackFile>
extern const zr_json::table::Codec item_list_codec;        // std::vector<PackItem>

}  // namespace zr_content::model::pack::tables
