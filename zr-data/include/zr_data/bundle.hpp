// The support bundle: one ZIP archive for the support team with a summary of the machine and
// of every instance, the launcher's recent logs, the newest game logs and recent crash files.
// Every text that goes in, generated or copied, is masked first; account files, DIZ data and
// the keyring are never read. Calling order: collect_entries, unique_path, write_zip.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "zr_data/error.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/java/detect.hpp"

namespace zr_data::bundle {

enum class BundleFolder : std::uint8_t { Downloads, Desktop, Home };
// "downloads", "desktop" or "home".
std::string_view to_word(BundleFolder folder);

// The XDG download folder, else the desktop folder, else the home folder: the first that is a
// folder.
std::optional<std::pair<std::filesystem::path, BundleFolder>> target_dir();

// What the caller knows and the machine cannot tell; all of it goes into "sistem.txt".
struct BundleFacts {
    std::string created;  // local time, "%Y-%m-%d %H:%M (%:z)"
    std::string version;
    bool developer_build = false;
    std::filesystem::path data_dir;
    std::vector<std::string> java_lines;  // already worded by the caller
    bool keyring_ok = true;
};

// The Java lines: "Mojang {folder}: Java {version} ({arch}), {path}" for the launcher's runtimes
// and "Sistem: Java {version}{ vendor} ({arch}), {path}" for the computer's; the architecture
// as "X86", "X86_64", "Arm", "Aarch64" or "Other".
std::string managed_java_line(std::string_view folder, std::string_view version, std::optional<zr_mc::java::Arch> arch,
                              const std::filesystem::path& java);
std::string system_java_line(const zr_mc::java::JavaInstall& java);
// Stands in for the system lines when the scan of the computer's Javas ran out of time.
inline constexpr std::string_view java_scan_too_slow = "Sistemdeki Java'lar zamanında taranamadı.";

// The caller's "%Y-%m-%d %H:%M (%:z)" of a moment, in local time.
std::string created_stamp(std::chrono::system_clock::time_point when);

struct InstanceInfo {
    zr_mc::instance::Instance instance;
    std::filesystem::path game_dir;  // the "minecraft" folder inside the instance's folder
};

struct EntrySource {
    enum class Kind : std::uint8_t { Text, File };
    Kind kind = Kind::Text;
    std::string text;            // Text
    std::filesystem::path path;  // File
};

struct BundleEntry {
    EntrySource source;
    std::string name;  // the member's path inside the archive, "/" as separator
};

// ---- summaries ---------------------------------------------------------------------------

struct SystemFacts {
    std::optional<std::uint64_t> physical_cores;
    std::string os;
    std::string kernel;
    std::string arch;
    std::string cpu;
    std::uint64_t threads = 0;
    std::uint64_t memory_total = 0;
    std::uint64_t memory_available = 0;
};

SystemFacts system_facts();

// The readers behind system_facts, over the files' texts, for tests.
std::string os_long_name(std::optional<std::string_view> os_release, std::optional<std::string_view> lsb_release);
void read_cpuinfo(std::string_view cpuinfo, SystemFacts& facts);
void read_meminfo(std::string_view meminfo, SystemFacts& facts);

// "512 B", "1,5 KB", "15,0 GB": one decimal, a decimal comma, at most TB.
std::string human_size(std::uint64_t bytes);

struct ModFile {
    std::string file_name;
    bool enabled = true;
};

// The ".jar" and ".jar.disabled" regular files of the game folder's "mods" folder, sorted by
// their lower-case names.
std::vector<ModFile> mod_files(const std::filesystem::path& game_dir);

struct InstanceSummary {
    std::string name;
    std::string id;
    std::string game_version;
    std::string loader;
    std::string java;
    std::string memory;
    std::string jvm_args;
    std::vector<ModFile> mods;
    std::optional<std::string> pack;
};

InstanceSummary summarize(const InstanceInfo& info);

// The texts of "sistem.txt" and "kurulumlar.txt", unmasked.
std::string system_summary(const BundleFacts& facts, const SystemFacts& system,
                           std::optional<std::uint64_t> available_space);
std::string instances_summary(const std::vector<InstanceSummary>& instances);

// ---- files and the archive ---------------------------------------------------------------

inline constexpr std::uint64_t file_cap = 8388608;  // 8 MiB of each copied file
inline constexpr std::chrono::seconds launcher_log_age{259200};
inline constexpr std::chrono::seconds crash_file_age{1209600};

std::vector<std::filesystem::path> recent_launcher_logs(const std::filesystem::path& logs,
                                                        std::chrono::system_clock::time_point now,
                                                        std::chrono::seconds max_age);
std::vector<std::filesystem::path> newest_game_logs(const std::filesystem::path& logs, std::size_t count);
// (display name, game folder) of every instance; gives (display name, file) newest first.
std::vector<std::pair<std::string, std::filesystem::path>> recent_crash_files(
    const std::vector<std::pair<std::string, std::filesystem::path>>& instances,
    std::chrono::system_clock::time_point now, std::chrono::seconds max_age, std::size_t count);
// An instance's display name as a folder name inside the archive.
std::string safe_folder_name(std::string_view name);

// Gathers the facts, builds both summaries and lists the files to copy. Member names are made
// unique: a second member of the same name gets "-2" before its extension, and so on.
std::vector<BundleEntry> collect_entries(const std::filesystem::path& data_dir, const BundleFacts& facts,
                                         const std::vector<InstanceInfo>& instances);

// The folder joined with the name, or with "-2", "-3", ... before the extension: the first
// that does not exist.
std::filesystem::path unique_path(const std::filesystem::path& folder, std::string_view name);

// One file's content as text, masked; past `cap` bytes only its first lines (up to 1 MiB) and
// its last lines are kept, with a marker line between them.
std::expected<std::string, std::error_code> read_capped_masked(const std::filesystem::path& path, std::uint64_t cap);

// Writes the archive through "<target>.part", renamed into place when whole; gives the number
// of members written. On failure nothing is left at the target or at the ".part" path.
std::expected<std::size_t, Error> write_zip(const std::filesystem::path& target, const std::vector<BundleEntry>& entries);

}  // namespace zr_data::bundle
