#include "model/record_io.hpp"

namespace zr_content::record_io {

zr_json::Read<std::size_t> read_catch_all_word(const nlohmann::json& value, std::span<const std::string_view> words,
                                               std::size_t fallback, std::string_view enum_name) {
    const nlohmann::json* word = &value;
    std::string key;
    if (value.is_object()) {
        if (value.size() != 1 || !value.begin().value().is_null())
            return std::unexpected(zr_json::invalid_type(value, "enum " + std::string(enum_name)));
        key = value.begin().key();
    } else if (value.is_string()) {
        key = word->get_ref<const std::string&>();
    } else {
        return std::unexpected(zr_json::invalid_type(value, "enum " + std::string(enum_name)));
    }
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == key) return i;
    return fallback;
}

}  // namespace zr_content::record_io
