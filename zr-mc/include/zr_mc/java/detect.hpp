// Javas on the computer: the probe that runs a Java once and reads what it says about itself,
// the search of the usual places, the `release` file of a Java home, and the vendor names and
// problem codes shown to the player.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zr_mc/error.hpp"

namespace zr_mc::java {

enum class Arch { X86, X86_64, Arm, Aarch64 };

// "x86", "x86_64", "arm", "aarch64".
std::string_view to_string(Arch arch);

// The architecture names Javas and release files use, in any letter case; none for others.
std::optional<Arch> normalize_arch(std::string_view text);

// The architecture this launcher was built for.
Arch host_arch();

// One usable Java.
struct JavaInstall {
    std::filesystem::path path;
    std::string version;
    std::optional<std::string> vendor;
    std::uint32_t major = 0;
    std::optional<Arch> arch;
    // Component and platform key of a runtime the launcher installed.
    std::optional<std::pair<std::string, std::string>> managed;
};

// The verdict on an instance's Java before a launch.
struct JavaProblem {
    enum class Kind { Fine, Missing, Broken, TooOld, TooNew };
    Kind kind = Kind::Fine;
    std::uint32_t have = 0;
    std::uint32_t limit = 0;  // TooOld: the need; TooNew: the highest major accepted

    static JavaProblem fine() { return {}; }
    static JavaProblem missing() { return {Kind::Missing, 0, 0}; }
    static JavaProblem broken() { return {Kind::Broken, 0, 0}; }
    static JavaProblem too_old(std::uint32_t have, std::uint32_t need) { return {Kind::TooOld, have, need}; }
    static JavaProblem too_new(std::uint32_t have, std::uint32_t max) { return {Kind::TooNew, have, max}; }
};

// "fine", "missing", "broken", "old-{have}-{need}", "new-{have}-{max}".
std::string java_problem_code(const JavaProblem& problem);

// The problems the player chose to try anyway, as "{instance}\n{path}\n{code}"; the caller
// holds the set's lock around both calls.
using AnsweredProblems = std::set<std::string>;
bool problem_answered(const AnsweredProblems& answered, std::string_view instance_id,
                      const std::filesystem::path& java, const JavaProblem& problem);
void remember_problem_answer(AnsweredProblems& answered, std::string_view instance_id,
                             const std::filesystem::path& java, const JavaProblem& problem);

}  // namespace zr_mc::java

namespace zr_mc::java::detect {

// What one probe learns.
struct JavaInfo {
    std::string version;
    std::optional<std::string> vendor;
    std::uint32_t major = 0;
    std::optional<Arch> arch;
};

inline constexpr std::uint32_t probe_limit_seconds = 15;

// Runs the Java with "-XshowSettings:properties -version" under a time limit (15 s unless a
// test shortens it) and reads its answer. The child is killed when the limit passes or the
// probe is dropped. Errors are the Java kind.
boost::asio::awaitable<std::expected<JavaInfo, Error>> probe_java(std::filesystem::path java);
boost::asio::awaitable<std::expected<JavaInfo, Error>> probe_java(std::filesystem::path java,
                                                                  std::chrono::milliseconds limit);

// javaw.exe -> java.exe beside it, when that exists; and the other way round.
std::filesystem::path console_java(const std::filesystem::path& path);
std::filesystem::path windowed_java(const std::filesystem::path& path);

// Reads the output of the probe (standard error, a line feed, then standard output).
std::optional<JavaInfo> parse_java_properties(std::string_view output);

// "21.0.2" -> 21, "1.8.0_392" -> 8, "\"17\"" -> 17; none without leading digits.
std::optional<std::uint32_t> parse_major_version(std::string_view version);

// Candidate executables in search order, without duplicates; blocking, never fails.
std::vector<std::filesystem::path> find_java_installs();
void push_home_candidates(std::string_view exe_name, const std::filesystem::path& home,
                          std::vector<std::filesystem::path>& out);
// The entries of a folder that are folders (following links), in listing order.
std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);

boost::asio::awaitable<std::optional<JavaInstall>> probe_path_candidate(std::filesystem::path candidate);
boost::asio::awaitable<std::vector<JavaInstall>> probe_all();
boost::asio::awaitable<std::optional<JavaInstall>> best_system_java(std::uint32_t required);
std::optional<JavaInstall> pick_system_java(std::vector<JavaInstall> installs, std::uint32_t required);

// What a Java home's `release` file says.
struct ReleaseInfo {
    std::string java_version;
    std::optional<std::string> runtime_version;
    std::optional<std::string> implementor;
    std::optional<Arch> arch;
};

struct JavaCandidate {
    std::filesystem::path path;
    std::optional<ReleaseInfo> release;
};

using ReleaseEntries = std::map<std::string, std::string, std::less<>>;

// The folder above a `bin` folder holding the executable; pure path work.
std::optional<std::filesystem::path> java_home_of(const std::filesystem::path& executable);
// Blocking: <home>/release, or for a jre home the JDK's release above it.
std::optional<ReleaseInfo> read_release_info(const std::filesystem::path& executable);
std::optional<ReleaseInfo> parse_release_file(std::string_view text);
// A value that counts: not missing, not empty, not "n/a".
std::optional<std::string> release_value(const ReleaseEntries& entries, std::string_view key);
// The release file's facts when they are enough, else a probe; none when it fails.
boost::asio::awaitable<std::optional<JavaInstall>> probe_candidate(JavaCandidate candidate);

// The distribution name of a raw vendor text ("Eclipse Adoptium" -> "Eclipse Temurin").
std::optional<std::string> java_vendor_name(std::string_view vendor);
std::string strip_company_suffix(std::string_view text);

// The Java executable inside a folder the player picked; the path itself otherwise.
std::filesystem::path java_executable(const std::filesystem::path& path, bool not_windows = true);

}  // namespace zr_mc::java::detect
