// The Forge and NeoForge installer's readers: any bytes as an install profile (the same bytes
// as the version JSON it names; an old one planned), as a loader marker, as a jar manifest and as an argument
// pattern give a value or an error, never a crash; a marker that reads is written back the same.
#include "fuzz_support.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/loaders/forge/install.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace forge = zr_mc::loaders::forge;
    const auto text = zr_fuzz::text_of(data, size);
    auto profile = forge::read_install_profile(
        text, [&](const std::string&) -> std::expected<std::optional<std::string>, zr_mc::Error> {
            return std::optional<std::string>(std::string(text));
        });
    if (profile)
        if (const auto* modern = std::get_if<forge::ModernInstall>(&*profile)) {
            auto entries = forge::parse_data_entries(modern->profile.data, "/r/libraries");
            if (entries) {
                std::map<std::string, std::filesystem::path> extracted;
                for (const auto& [key, value] : *entries)
                    if (const auto* file = std::get_if<forge::InstallerFileValue>(&value))
                        extracted[file->name] = std::filesystem::path("/w") / file->name;
                auto map = forge::build_data_map(*entries, extracted, {"/r/c.jar", "1.21.1", std::nullopt, "/r", "/r/i.jar", "/r/libraries"});
                ZR_FUZZ_CHECK(map.has_value());
                for (const auto& processor : modern->profile.processors) {
                    forge::prepare_processor(processor, *map, "/r/libraries");
                    forge::processor_label(processor);
                }
            }
        }
    if (profile)
        if (const auto* legacy = std::get_if<forge::LegacyProfile>(&*profile)) {
            auto plan = forge::run_legacy_forge_installer(legacy->install, legacy->version_info, "1.7.10-forge-1", "1.7.10", {});
            if (plan) {
                ZR_FUZZ_CHECK(plan->forge_index < plan->profile.at("libraries").size());
                for (const auto& checked : plan->checked_libraries)
                    ZR_FUZZ_CHECK(checked.index < plan->profile.at("libraries").size());
            }
        }
    if (auto marker = forge::parse_marker(text)) {
        auto again = forge::parse_marker(forge::marker_text(*marker));
        ZR_FUZZ_CHECK(again && forge::marker_text(*again) == forge::marker_text(*marker));
    }
    if (auto main_class = forge::read_main_class(text)) ZR_FUZZ_CHECK(!main_class->empty());
    forge::expand_pattern(text, {{"ROOT", "/r"}, {"SIDE", "client"}});
    ZR_FUZZ_CHECK(forge::output_tail(text, "").size() <= 4000 * 4);
    return 0;
}
