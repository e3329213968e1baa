#include "zr_mc/gamefiles/trash.hpp"

#include <zr_json/strict.hpp>

namespace zr_mc::gamefiles::trash {


std::expected<TrashKind, std::string> trash_kind_from_word(std::string_view text) {
    for (std::size_t i = 0; i < trash_kind_words.size(); ++i)
        if (trash_kind_words[i] == text)
            return static_cast<TrashKind>(i);
    return std::unexpected(zr_json::unknown_variant(text, trash_kind_words));
}

}  // namespace zr_mc::gamefiles::trash
