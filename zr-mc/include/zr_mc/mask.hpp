// One masker for every text that may carry a secret (game output, command lines, stored logs,
// support bundles): tokens, passwords, keys and the user's name in home paths become
// "********" and the text around them stays readable.
#pragma once

#include <string>
#include <string_view>

namespace zr_mc::mask {

// Exactly eight asterisks: what every masked secret reads as.
inline constexpr std::string_view MASK = "********";

// The text with its secrets masked. A text without secrets comes back as it was given (moved,
// never copied), so a caller that moves its line in pays nothing on the common path.
std::string mask_with_patterns(std::string text);

}  // namespace zr_mc::mask
