// The overlay bridge's host-stop payload from the game: a reason or a refusal, never a crash.
#include "fuzz_support.hpp"
#include "overlay/host_stop.hpp"
#include "zr_json/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zr_json::RepeatedKeyLog log;
    auto parsed = zr_json::parse_strict(zr_fuzz::text_of(data, size), {zr_json::RepeatedKeys::RefuseKnown, 64}, &log);
    if (!parsed)
        return 0;
    zr_json::RepeatedKeyScope scope(log);
    (void)zorvanta_launcher_lib::overlay::read_host_stop(*parsed);
    return 0;
}
