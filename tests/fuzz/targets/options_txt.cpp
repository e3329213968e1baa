// options.txt and iris.properties text edits: any bytes give a text, never a crash. The first
// byte picks the game version and preset, the rest is the file.
#include "fuzz_support.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/instance/options.hpp"
#include "zr_mc/instance/packs.hpp"

namespace {
namespace instance = zr_mc::instance;

// Versions on both sides of the presets and quoted-text floors, and one that is not a version.
constexpr std::string_view versions[] = {"1.21.4", "1.13.2", "1.12.2", "24w14a", "b1.7.3", ""};
constexpr instance::options::GraphicsPreset presets[] = {instance::options::GraphicsPreset::Smooth, instance::options::GraphicsPreset::Balanced,
                                              instance::options::GraphicsPreset::Quality};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    auto version = versions[data[0] % std::size(versions)];
    auto preset = presets[(data[0] / std::size(versions)) % std::size(presets)];
    auto text = zr_fuzz::text_of(data + 1, size - 1);

    auto switched = instance::options::apply_preset_to_options(text, version, preset);
    (void)instance::options::matching_preset(text, version);
    (void)instance::options::matching_preset(switched, version);
    (void)instance::options::undo_graphics_switch(text, switched, version);

    instance::keys::KeyFix fix{instance::keys::find_key_clashes(text), instance::keys::find_unbound_keys(text)};
    auto fixed = instance::keys::apply_key_fix(text, fix);
    (void)instance::keys::undo_key_fix(text, fixed);
    (void)instance::keys::apply_key_fix(text, instance::keys::plan_key_fix(text));

    const std::vector<std::string> packs{"file/Zorvanta.zip", "vanilla", "file/a\"b.zip"};
    (void)instance::packs::enable_resource_packs(text, packs);
    (void)instance::packs::remove_resource_packs(text, packs);
    (void)instance::shaders::read_shader_files(text);
    return 0;
}
