// The window state file.
#include "fuzz_support.hpp"
#include "zr_shell/plugins/window_state.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto path = zr_fuzz::input_file("window-state.json", zr_fuzz::text_of(data, size));
    zr_shell::plugins::WindowStateKeeper keeper(path, path.parent_path(), 0xFFFFFFFF, {});
    (void)keeper.read();
    return 0;
}
