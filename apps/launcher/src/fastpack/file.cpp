#include "fastpack/file.hpp"

#include <string>

#include "zr_mc/paths.hpp"

namespace zorvanta_launcher_lib::fastpack {

std::expected<void, zr_mc::Error> write_fast_packs_file(const std::filesystem::path& data_dir, bool enabled, bool flag) {
    const std::string text = std::string(R"({"enabled":)") + (enabled ? "true" : "false") + R"(,"flag":)" +
                             (flag ? "true" : "false") + "}";
    return zr_mc::paths::write_file_atomic(data_dir / "fast-packs.json", text);
}

}  // namespace zorvanta_launcher_lib::fastpack
