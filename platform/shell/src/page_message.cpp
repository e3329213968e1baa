#include "zr_shell/page_message.hpp"

#include "zr_json/json.hpp"

namespace zr_shell {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_space(std::string_view text, std::size_t at) {
    while (at < text.size() && is_space(text[at]))
        ++at;
    return at;
}

// The end of the string that opens at `at` (one past its closing quote).
std::size_t string_end(std::string_view text, std::size_t at) {
    for (++at; at < text.size(); ++at) {
        if (text[at] == '\\')
            ++at;
        else if (text[at] == '"')
            return at + 1;
    }
    return text.size();
}

// The end of the value that starts at `at`. The text is known to be valid JSON, so only the
// value's extent is found here; nesting is counted without recursion.
std::size_t value_end(std::string_view text, std::size_t at) {
    if (text[at] == '"')
        return string_end(text, at);
    if (text[at] == '{' || text[at] == '[') {
        std::size_t depth = 0;
        while (at < text.size()) {
            const char c = text[at];
            if (c == '"') {
                at = string_end(text, at);
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return at + 1;
            ++at;
        }
        return text.size();
    }
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' && !is_space(text[at]))
        ++at;
    return at;
}

std::string decode_key(std::string_view quoted) {
    if (quoted.find('\\') == std::string_view::npos)
        return std::string(quoted.substr(1, quoted.size() - 2));
    return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace

std::expected<PageMessage, std::string> read_page_message(std::string_view text) {
    const std::string no_command = "the page's message names no command";
    if (!nlohmann::json::accept(text))
        return std::unexpected(no_command);
    std::size_t at = skip_space(text, 0);
    if (text[at] != '{')
        return std::unexpected(no_command);
    at = skip_space(text, at + 1);
    std::string_view command_text;
    std::string_view args_text;
    bool have_command = false;
    bool have_args = false;
    while (text[at] != '}') {
        const std::size_t key_end = string_end(text, at);
        const std::string key = decode_key(text.substr(at, key_end - at));
        at = skip_space(text, skip_space(text, key_end) + 1);  // past the colon
        const std::size_t end = value_end(text, at);
        const std::string_view value = text.substr(at, end - at);
        if (key == "cmd" || key == "args") {
            bool& seen = key == "cmd" ? have_command : have_args;
            if (seen)
                return std::unexpected("the page's message repeats `" + key + "`");
            seen = true;
            (key == "cmd" ? command_text : args_text) = value;
        }
        at = skip_space(text, end);
        if (text[at] == ',')
            at = skip_space(text, at + 1);
    }
    if (!have_command || command_text.front() != '"')
        return std::unexpected(no_command);
    PageMessage message;
    message.command = nlohmann::json::parse(command_text).get<std::string>();
    message.args_json = !have_args || args_text == "null" ? std::string("{}") : std::string(args_text);
    return message;
}

}  // namespace zr_shell
