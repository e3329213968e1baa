#include "zr_mc/game_paths.hpp"

#include <sys/utsname.h>

namespace zr_mc::paths {

std::string to_string(const Platform& platform) {
    std::string os;
    switch (platform.os) {
        case OsKind::Windows: os = "windows"; break;
        case OsKind::MacOs: os = "macos"; break;
        case OsKind::Linux: os = "linux"; break;
        case OsKind::Other: os = "other"; break;
    }
    std::string arch;
    switch (platform.arch) {
        case Arch::X86: arch = "x86"; break;
        case Arch::X86_64: arch = "x86_64"; break;
        case Arch::Arm: arch = "arm"; break;
        case Arch::Aarch64: arch = "aarch64"; break;
        case Arch::Other: arch = "other"; break;
    }
    return os + "-" + arch + " (" + platform.text + ")";
}

std::string kernel_release() {
    struct utsname names {};
    if (::uname(&names) != 0) return {};
    std::string out;
    for (char c : std::string_view(names.release, sizeof names.release)) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0) continue;
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

Platform host_platform() {
    Platform platform;
    platform.os = OsKind::Linux;
#if defined(__x86_64__)
    platform.arch = Arch::X86_64;
#elif defined(__i386__)
    platform.arch = Arch::X86;
#elif defined(__aarch64__)
    platform.arch = Arch::Aarch64;
#elif defined(__arm__)
    platform.arch = Arch::Arm;
#else
    platform.arch = Arch::Other;
#endif
    platform.os_version = kernel_release();
    platform.text = platform.os_version.empty() ? "Linux" : "Linux " + platform.os_version;
    return platform;
}

Platform Platform::with_arch(Arch other) const {
    Platform copy = *this;
    copy.arch = other;
    return copy;
}

}  // namespace zr_mc::paths
