// Shared helpers of the content records' readers: words with a catch-all value and whole
// documents parsed under the content record rules.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "zr_json/json.hpp"
#include "zr_json/record_table.hpp"
#include "zr_json/strict.hpp"

namespace zr_content::record_io {

// The deepest nesting a content document may have; deeper texts are refused before reading.
inline constexpr std::size_t max_document_depth = 128;

// A published word: a string, or an object whose only key is the word and whose value is null.
// A word not in `words` gives `fallback` (the catch-all) instead of failing.
zr_json::Read<std::size_t> read_catch_all_word(const nlohmann::json& value, std::span<const std::string_view> words,
                                               std::size_t fallback, std::string_view enum_name);

// Parses `text` (repeated keys kept and noted) and hands the document to `reader` with the
// notes in force, so that a record refuses a known key given twice and skips an unknown one,
// while a map keeps the later value of a repeated key.
template <class F>
auto read_document(std::string_view text, F reader) -> decltype(reader(std::declval<const nlohmann::json&>())) {
    zr_json::RepeatedKeyLog repeated;
    auto document = zr_json::parse_strict(
        text, zr_json::ParseOptions{zr_json::RepeatedKeys::RefuseKnown, max_document_depth}, &repeated);
    if (!document) return std::unexpected(std::move(document.error().message));
    zr_json::RepeatedKeyScope scope(repeated);
    return reader(*document);
}

}  // namespace zr_content::record_io
