// `zorvanta://` links: their grammar (action words in English and Turkish), the start link
// the page collects once, and links arriving while the launcher runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Declared only: the full type comes with the whole generated declarations header (from
// "zr_desktop/link.hpp"), which the files that wire commands and start-up do not need.
namespace zr_desktop::link {
struct DeepLink;
}

namespace zorvanta_launcher_lib {

// home/open, play/join/oyna, diz; play|oyna <instance>, news|haber <id>, instance|kurulum
// <instance>, friend|arkadas <friend code>, crew|ekip <invite code>. Anything else: none.
std::optional<zr_desktop::link::DeepLink> parse_deep_link(std::string_view text);

namespace deep_link {

// The link the process was started with, kept until the page asks for it.
void set_pending(std::optional<zr_desktop::link::DeepLink> link);
std::optional<zr_desktop::link::DeepLink> take_pending();

// The first start argument that parses becomes the pending link.
void remember_start_link(const std::vector<std::string>& arguments);

// `deep_link_pending`: the pending link's JSON, or null; a second call gives null.
std::string pending_command();

// What a link arriving while the launcher runs reaches.
struct Delivery {
    // Offers a URL to a waiting social sign-in; true when it was taken. Empty until the
    // social service exists.
    std::function<bool(std::string_view url)> social_sign_in;
    std::function<void()> bring_forward;
    // Emits "deep-link" with the link's JSON to the page.
    std::function<void(std::string_view event, std::string json)> emit;
};

// The listener of "deep-link://new-url": `payload` is a JSON array of URLs.
void on_new_urls(std::string_view payload, const Delivery& delivery);

}  // namespace deep_link
}  // namespace zorvanta_launcher_lib
