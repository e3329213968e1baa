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
        case HostArch::X86: arch = "x86"; break;
        case HostArch::X86_64: arch = "x86_64"; break;
        case HostArch::Arm: arch = "arm"; break;
        case HostArch::Aarch64: arch = "aarch64"; break;
        case HostArch::Other: arch = "other"; break;
    }
    return os + "-" + arch + " (" + platform.text + ")";
}

Platform host_platform() {
    Platform platform;
    platform.os = OsKind::Linux;
#if defined(__x86_64__)
    platform.arch = HostArch::X86_64;
#elif defined(__i386__)
    platform.arch = HostArch::X86;
#elif defined(__aarch64__)
    platform.arch = HostArch::Aarch64;
#elif defined(__arm__)
    platform.arch = HostArch::Arm;
#else
    platform.arch = HostArch::Other;
#endif
    struct utsname name {};
    if (uname(&name) == 0)
        platform.text = std::string(name.sysname) + " " + name.release;
    else
        platform.text = "Linux";
    return platform;
}

}  // namespace zr_mc::paths
