// The reset request: text reading with a round trip, and the file reader, which deletes a
// damaged request.
#include "fuzz_support.hpp"
#include "zr_data/reset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    std::string error;
    if (auto request = zr_data::reset::parse_request(text, &error)) {
        auto again = zr_data::reset::parse_request(zr_data::reset::write_request_text(*request));
        ZR_FUZZ_CHECK(again.has_value());
        ZR_FUZZ_CHECK(*again == *request);
    }
    auto root = zr_fuzz::scratch_folder();
    zr_fuzz::input_file(zr_data::reset::request_file_name, text);
    auto request = zr_data::reset::read_request(root);
    ZR_FUZZ_CHECK(request.has_value() || !std::filesystem::exists(root / zr_data::reset::request_file_name));
    return 0;
}
