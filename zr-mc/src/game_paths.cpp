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
    struct utsname name {};
    if (uname(&name) == 0) {
        platform.text = std::string(name.sysname) + " " + name.release;
        platform.os_version = name.release;
    } else {
        platform.text = "Linux";
    }
    return platform;
}

Platform Platform::with_arch(Arch other) const {
    Platform copy = *this;
    copy.arch = other;
    return copy;
}

}  // namespace zr_mc::paths
