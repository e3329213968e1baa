// The URI list another program hands over with a drag onto a window: one URI a line.
#include <sstream>

#include "fuzz_support.hpp"
#include "zr_json/json.hpp"
#include "zr_shell/drag.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> uris;
    std::istringstream lines{std::string(zr_fuzz::text_of(data, size))};
    for (std::string line; std::getline(lines, line);)
        uris.push_back(line);
    auto payload = zr_shell::drag_payload(uris, 5, 9);
    if (!payload) return 0;
    ZR_FUZZ_CHECK(!payload->paths.empty() && payload->paths.size() <= uris.size());
    // whatever the bytes, the page gets JSON text holding every path
    const auto json = nlohmann::json::parse(payload->json);
    ZR_FUZZ_CHECK(json.at("paths").size() == payload->paths.size());
    return 0;
}
