// The page's message to the shell: a command and its arguments text, or the refusal text.
#include "fuzz_support.hpp"
#include "zr_json/json.hpp"
#include "zr_shell/page_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto message = zr_shell::read_page_message(zr_fuzz::text_of(data, size));
    if (!message) return 0;
    // An empty command name reads; the dispatcher answers it as an unknown command.
    // The arguments are handed on as written: always JSON text for the command's reader.
    ZR_FUZZ_CHECK(nlohmann::json::accept(message->args_json, true));
    return 0;
}
