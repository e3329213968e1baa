// Answer headers the downloader acts on: Retry-After (seconds or an HTTP date) and
// Content-Range of a resumed download. Any text gives an answer, never a crash.
#include "fuzz_support.hpp"
#include "zr_net/client.hpp"
#include "zr_net/download.hpp"

#include <chrono>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1741356330));
    for (std::uint16_t status : {429, 503}) {
        if (auto wait = zr_net::client::parse_retry_after(status, text, now)) ZR_FUZZ_CHECK(wait->count() >= 0);
    }
    for (std::uint64_t offset : {0ull, 1024ull, ~0ull}) (void)zr_net::download::accepts_resume(206, text, offset);
    return 0;
}
