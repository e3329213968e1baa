// A native library jar: any bytes unpack or give an error, never a crash, and nothing lands
// outside the target folder. The first byte picks the flat layout.
#include "fuzz_support.hpp"
#include "zr_mc/install/natives.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    namespace fs = std::filesystem;
    const auto& scratch = zr_fuzz::scratch_folder();
    auto target = scratch / "out";
    std::error_code ignored;
    fs::remove_all(target, ignored);
    zr_mc::install::natives::NativeJar jar{zr_fuzz::input_file("natives.jar", zr_fuzz::text_of(data + 1, size - 1)),
                                           {"META-INF/"}, (data[0] & 1) != 0};
    (void)zr_mc::install::natives::extract_natives(jar, target);
    for (const auto& entry : fs::directory_iterator(scratch))
        ZR_FUZZ_CHECK(entry.path() == target || entry.path() == jar.path);
    return 0;
}
