// Names found in the logs folder (anything may lie there) and the time texts of stored
// records: a date that reads is the date the name is made from.
#include "fuzz_support.hpp"
#include "zr_auth/model.hpp"
#include "zr_data/identity.hpp"
#include "zr_data/logs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    if (auto date = zr_data::DailyLog::date_of(text)) {
        ZR_FUZZ_CHECK(date->ok());
        ZR_FUZZ_CHECK(zr_data::DailyLog::date_of(zr_data::DailyLog::file_name(*date)) == date);
    }
    if (text.find('\0') == std::string_view::npos) (void)zr_data::is_launcher_log_file(std::filesystem::path(text));
    if (auto time = zr_auth::model::parse_time(text)) {
        auto again = zr_auth::model::parse_time(zr_auth::model::format_time(*time));
        ZR_FUZZ_CHECK(again.has_value());
        ZR_FUZZ_CHECK(*again == *time);
    }
    return 0;
}
