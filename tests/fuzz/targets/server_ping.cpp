// The Server List Ping's readers of a server's bytes: a packet body, a status response's text
// and document, a legacy kick text and the favicon. Never a crash, whatever a server sends.
#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "zr_mc/server/ping.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ping = zr_mc::server::ping;
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto packet = ping::split_packet(bytes)) {
        if (auto text = ping::read_status_text(packet->payload)) {
            if (auto document = ping::parse_status_document(*text))
                (void)ping::parse_ping_status("q", "127.0.0.1:25565", *document, 1);
        }
    }
    auto text = zr_fuzz::text_of(data, size);
    if (auto document = ping::parse_status_document(text)) (void)ping::parse_ping_status("q", "a", *document, 0);
    (void)ping::parse_legacy_response(ping::decode_utf16_be(bytes));
    (void)ping::parse_legacy_response(text);
    (void)ping::decode_favicon(text);
    (void)ping::parse_server_address(text);
    return 0;
}
