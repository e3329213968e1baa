// The records an instance's screens read from its folders (the add-on index, the pack state,
// the mod set states, the overlay record, the version switch journal and the set record): any text reads or is
// refused, never a crash, and a record read is whole.
#include "fuzz_support.hpp"
#include "zr_mc/addons/index.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_mc/instance/version_switch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto text = zr_fuzz::text_of(data, size);
    auto index = zr_mc::addons::index::parse_index(text, "addons.json");
    for (const auto& [key, record] : index.files) {
        // A record asked for by its own key, size and time is its own.
        const auto slash = key.find('/');
        if (slash == std::string::npos || key.ends_with(".disabled")) continue;
        ZR_FUZZ_CHECK(index.fresh_record(key.substr(0, slash), key.substr(slash + 1), record.size, record.modified_ms) ==
                      record.source);
    }
    // An index that reads is written back to a text that reads the same.
    if (!index.files.empty() || index.modpack)
        ZR_FUZZ_CHECK(zr_mc::addons::index::parse_index(zr_mc::addons::index::write_index_text(index), "addons.json") ==
                      index);
    (void)zr_mc::instance::content_state::parse_pack_files(text);
    if (auto jars = zr_mc::instance::content_state::parse_overlay_record(text))
        for (const auto& name : *jars)
            if (!name.ends_with(".disabled")) ZR_FUZZ_CHECK(zr_mc::instance::content_state::is_overlay_jar(*jars, name));
    if (auto sets = zr_mc::instance::content_state::parse_set_states(text))
        for (const auto& [id, set] : *sets) ZR_FUZZ_CHECK(!set.purpose.empty());
    // A version switch journal that reads is written back to a text that reads the same.
    if (auto journal = zr_mc::instance::version_switch::parse_journal(text)) {
        auto again = zr_mc::instance::version_switch::parse_journal(zr_mc::instance::version_switch::write_journal(*journal));
        ZR_FUZZ_CHECK(again && *again == *journal);
    }
    // So does a set record.
    if (auto info = zr_mc::instance::version_switch::parse_set_info(text)) {
        auto again = zr_mc::instance::version_switch::parse_set_info(zr_mc::instance::version_switch::write_set_info(*info));
        ZR_FUZZ_CHECK(again && *again == *info);
    }
    return 0;
}
