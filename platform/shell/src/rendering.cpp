#include "zr_shell/rendering.hpp"

#include <string_view>

namespace zr_shell {

bool gpu_present(const std::filesystem::path& devices) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end; it.increment(error)) {
        const auto name = it->path().filename().string();
        if (std::string_view(name).starts_with("renderD") || std::string_view(name).starts_with("card"))
            return true;
    }
    return false;
}

}  // namespace zr_shell
