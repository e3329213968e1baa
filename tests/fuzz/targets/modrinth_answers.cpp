// Modrinth's answers: any text is read whole or refused, never a crash; the version chosen for
// an instance is one of the answer's and fits it; a file name that passes the check stays one
// plain name in its folder; a rate-limit header always gives a wait from 1 to 60 seconds.
#include "fuzz_support.hpp"
#include "zr_mc/addons/install.hpp"
#include "zr_mc/modrinth/client.hpp"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    const auto wait = zr_mc::modrinth::modrinth_rate_limit(
        [&](std::string_view) { return std::optional<std::string>(text.substr(0, 64)); });
    ZR_FUZZ_CHECK(wait >= std::chrono::seconds(1) && wait <= std::chrono::seconds(60));
    nlohmann::json answer;
    try {
        answer = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
    zr_mc::modrinth::camel_case_keys(answer);
    auto versions = zr_mc::modrinth::models::read_version_list(answer);
    if (!versions) return 0;
    const zr_mc::modrinth::ModrinthResolveTarget target{{"fabric"}, {"1.20.1"}};
    if (const auto* best = zr_mc::modrinth::best_compatible_version(*versions, target)) {
        ZR_FUZZ_CHECK(best >= versions->data() && best < versions->data() + versions->size());
        ZR_FUZZ_CHECK(target.accepts(*best));
    }
    for (const auto& version : *versions)
        for (const auto& file : version.files) {
            if (zr_mc::addons::install::unsafe_file_name(file.filename)) continue;
            ZR_FUZZ_CHECK(file.filename.find('/') == std::string::npos && file.filename != "..");
            if (auto digest = zr_mc::addons::install::expected_hash(file)) ZR_FUZZ_CHECK(!digest->hex.empty());
        }
    return 0;
}
