// The `zorvanta://` link grammar, from a start argument and from the payload of links that
// arrive while the launcher runs.
#include "fuzz_support.hpp"
#include "startup/deep_link.hpp"
#include "zr_desktop/link.hpp"
#include "zr_json/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    if (auto link = zorvanta_launcher_lib::parse_deep_link(text)) {
        auto json = zr_desktop::link::to_json_text(*link);
        ZR_FUZZ_CHECK(nlohmann::json::accept(json));
    }
    zorvanta_launcher_lib::deep_link::Delivery delivery;
    delivery.social_sign_in = [](std::string_view) { return false; };
    delivery.bring_forward = [] {};
    delivery.emit = [](std::string_view, std::string json) { ZR_FUZZ_CHECK(nlohmann::json::accept(json)); };
    zorvanta_launcher_lib::deep_link::on_new_urls(text, delivery);
    return 0;
}
