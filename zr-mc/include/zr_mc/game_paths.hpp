// What every game-file operation is handed: the data folder, the host it runs on, the shared
// HTTP client, the addresses of the game's servers (settings, so that tests point them at
// loopback stand-ins) and whether it runs as background work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace zr_net::client {
class HttpClient;
}

namespace zr_mc::loaders::listing {

// Where the mod loaders' version lists come from.
struct LoaderEndpoints {
    std::string fabric_meta = "https://meta.fabricmc.net/v2";
    std::string quilt_meta = "https://meta.quiltmc.org/v3";
    std::string forge_maven_metadata = "https://maven.minecraftforge.net/net/minecraftforge/forge/maven-metadata.xml";
    std::string forge_promotions = "https://files.minecraftforge.net/net/minecraftforge/forge/promotions_slim.json";
    std::string neoforge_maven_metadata = "https://maven.neoforged.net/releases/net/neoforged/neoforge/maven-metadata.xml";
    std::string neoforge_legacy_maven_metadata = "https://maven.neoforged.net/releases/net/neoforged/forge/maven-metadata.xml";
    // The repositories the installer jars are fetched from.
    std::string forge_maven = "https://maven.minecraftforge.net/";
    std::string neoforge_maven = "https://maven.neoforged.net/releases/";
    // Where old installers' library addresses pointed; rewritten to forge_maven.
    std::string forge_old_maven_http = "http://files.minecraftforge.net/maven";
    std::string forge_old_maven_https = "https://files.minecraftforge.net/maven";
};

}  // namespace zr_mc::loaders::listing

namespace zr_mc {

struct GameServers {
    std::string version_manifest = "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json";
    std::string asset_objects = "https://resources.download.minecraft.net";
    std::string libraries = "https://libraries.minecraft.net";
    std::string maven_central = "https://repo1.maven.org/maven2";
    std::string modrinth_api = "https://api.modrinth.com/v2";
    loaders::listing::LoaderEndpoints loaders;
};

}  // namespace zr_mc

namespace zr_mc::paths {

enum class OsKind : std::uint8_t { Windows, MacOs, Linux, Other };
enum class Arch : std::uint8_t { X86, X86_64, Arm, Aarch64, Other };

// The machine: what Java runtimes are chosen for and what version files' rules are judged
// against.
struct Platform {
    OsKind os = OsKind::Linux;
    Arch arch = Arch::X86_64;
    std::string text;        // the operating system's own description, shown in messages
    std::string os_version;  // on Linux the kernel release; empty when unknown

    // The same machine with another architecture (that of the Java chosen for the game).
    Platform with_arch(Arch other) const;
};

// "{os}-{arch} ({text})", e.g. "linux-x86_64 (Debian GNU/Linux 12)".
std::string to_string(const Platform& platform);

// The platform this build runs on: the architecture it is built for and the kernel's release.
Platform host_platform();

// The running kernel's release text: zero bytes skipped, bytes from 0x80 up read as Latin-1;
// empty when the system cannot be asked.
std::string kernel_release();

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
    GameServers servers;
};

}  // namespace zr_mc::paths
