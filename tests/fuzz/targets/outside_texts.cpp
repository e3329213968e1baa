// Texts from outside that the troubleshooter and the support bundle read: a server's "Date"
// header, a mod name a crash points at, an instance's display name, and the system's release,
// processor and memory files.
#include "fuzz_support.hpp"
#include "zr_data/bundle.hpp"
#include "zr_data/troubleshoot.hpp"
#include "zr_net/probe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    if (auto seconds = zr_net::probe::parse_http_date(text)) ZR_FUZZ_CHECK(*seconds >= 0);
    if (auto name = zr_data::troubleshoot::safe_name(text)) {
        ZR_FUZZ_CHECK(!name->empty());
        ZR_FUZZ_CHECK(name->find('/') == std::string::npos && name->find('@') == std::string::npos);
    }
    const auto folder = zr_data::bundle::safe_folder_name(text);
    ZR_FUZZ_CHECK(!folder.empty() && folder.find('/') == std::string::npos);
    (void)zr_data::bundle::os_long_name(text, text);
    zr_data::bundle::SystemFacts facts;
    zr_data::bundle::read_cpuinfo(text, facts);
    zr_data::bundle::read_meminfo(text, facts);
    return 0;
}
