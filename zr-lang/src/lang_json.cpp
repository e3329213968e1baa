#include "zr_lang/lang_json.hpp"

#include <nlohmann/json.hpp>

namespace zr_lang {
namespace {
constexpr std::string_view words[] = {"tr", "en"};
}  // namespace

zr_json::Read<Lang> read_lang(const nlohmann::json& value) {
    // The one-key object form that other word types take is no language.
    if (!value.is_string()) return std::unexpected(zr_json::invalid_type(value, "a string"));
    auto index = zr_json::read_word(value, words);
    if (!index) return std::unexpected(std::move(index).error());
    return static_cast<Lang>(*index);
}

void write_json(zr_json::Writer& writer, const Lang& value) { writer.string(to_string(value)); }

}  // namespace zr_lang
