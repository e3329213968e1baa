// The message the page's bridge posts for a call: {"cmd": <name>, "args": <value>}.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace zr_shell {

struct PageMessage {
    std::string command;
    // The arguments exactly as the page wrote them (repeated keys and key order kept), so that
    // the command's own strict reader judges them; "{}" when the page sent none or null.
    std::string args_json;
};

// Reads the page's message. Fails with the text the page is answered with: a message that is
// no JSON object or names no command, or one that repeats "cmd" or "args".
std::expected<PageMessage, std::string> read_page_message(std::string_view text);

}  // namespace zr_shell
