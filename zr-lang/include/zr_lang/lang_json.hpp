// The JSON form of a language: the string "tr" or "en", for command arguments and answers.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "zr_json/strict.hpp"
#include "zr_lang/lang.hpp"

namespace zr_lang {

// Only the strings "tr" and "en"; any other value is refused with the reader's message.
zr_json::Read<Lang> read_lang(const nlohmann::json& value);
void write_json(zr_json::Writer& writer, const Lang& value);

}  // namespace zr_lang
