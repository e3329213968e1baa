// What every game-file operation is handed: the data folder, the host it runs on, the shared
// HTTP client and whether it runs as background work.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace zr_net::client {
class HttpClient;
}

namespace zr_mc::paths {

enum class OsKind { Windows, MacOs, Linux, Other };
enum class HostArch { X86, X86_64, Arm, Aarch64, Other };

struct Platform {
    OsKind os = OsKind::Linux;
    HostArch arch = HostArch::X86_64;
    std::string text;  // the operating system's own description, shown in messages
};

// "{os}-{arch} ({text})", e.g. "linux-x86_64 (Debian GNU/Linux 12)".
std::string to_string(const Platform& platform);

// The platform this build runs on, with the kernel's release text.
Platform host_platform();

// Where Mojang's metadata lives; tests point these at a loopback stand-in.
inline constexpr const char* default_java_runtime_index_url =
    "https://launchermeta.mojang.com/v1/products/java-runtime/2ec0cc96c44e5a76b9c8b7c39df7210883d12871/all.json";

struct GamePaths {
    std::filesystem::path data_dir;
    Platform platform;
    std::shared_ptr<const zr_net::client::HttpClient> client;
    // Set on the copy that the background preparation of a launch works with.
    bool background = false;
    std::string java_runtime_index_url = default_java_runtime_index_url;
};

}  // namespace zr_mc::paths
