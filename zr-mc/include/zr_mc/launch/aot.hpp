// Ahead-of-time class caches of game starts: the key that says which start a cache belongs to,
// the files of one instance and key in the cache folder, the plan for a start, the training
// files, giving up, and the recordings waiting to become caches.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"
#include "zr_mc/launch/game_command.hpp"

namespace zr_mc::launch::aot {

enum class PlanKind { Off, Use, Train };
std::string_view to_string(PlanKind kind);  // "off", "use", "train"

struct AotPlan {
    PlanKind kind = PlanKind::Off;
    std::filesystem::path path;  // Use: the `aot` cache; Train: the `aotconf` the game records
};

// The instance id with every character but ASCII letters, digits and "-" made "_".
std::string sanitize_instance_id(std::string_view instance_id);
// <folder>/<sanitized instance>.<key>.<suffix>
std::filesystem::path aot_file_path(const std::filesystem::path& folder, std::string_view instance_id,
                                    std::string_view key, std::string_view suffix);

inline constexpr std::string_view fabric_main_class = "net.fabricmc.loader.impl.launch.knot.KnotClient";

// The cache key (16 lowercase hex digits) of a start, or none when it cannot have a cache:
// Java older than 25, a wrapper, another main class, JVM options of its own for agents or class
// sharing, or a class path that does not end with the client jar. Reads the Java runtime's
// `release` and file sizes and times; never fails.
std::optional<std::string> aot_cache_key(const command::GameCommand& command, std::uint32_t java_major,
                                         const std::filesystem::path& java_home,
                                         const std::filesystem::path& client_jar);

// The parts of a class path between ":", empty ones dropped.
std::vector<std::string> split_classpath(std::string_view text);
// "<path> <size> <mtime in ns>", or "<path> -" when the file cannot be looked at.
std::string file_fingerprint(const std::filesystem::path& path);

// Removes the instance's files of other keys, then chooses the plan. Never fails.
AotPlan plan_aot_cache(const std::filesystem::path& folder, std::string_view instance_id, std::string_view key,
                       bool training_allowed);

struct Tries {
    bool usable = true;  // false once the cache was given up
    std::uint32_t count = 0;
};
// The content of a `tries` file.
Tries parse_tries(std::string_view content);
// A missing or unreadable `tries` file counts 0; "x" is not usable; a text that is no
// number counts 3, so that no more training starts.
Tries read_tries(const std::filesystem::path& folder, std::string_view instance_id, std::string_view key);

// The JVM arguments the creation step runs with: those that change from start to start or
// belong to the recording itself are left out.
std::vector<std::string> recorded_jvm_args(const std::vector<std::string>& jvm_args);

using command::java_argument_file_text;

// Writes `tries` (one more), `java` and `args`; stops at the first failure.
std::expected<void, Error> prepare_training_files(const std::filesystem::path& folder, std::string_view instance_id,
                                                  std::string_view key, const std::filesystem::path& java,
                                                  const std::vector<std::string>& jvm_args);

// Removes the cache and training files and marks the instance and key given up ("x").
void give_up_aot_cache(const std::filesystem::path& folder, std::string_view instance_id, std::string_view key);

struct PendingAotCache {
    std::string instance;  // the sanitized instance part of the file names
    std::string key;
    std::filesystem::path aotconf;
    std::filesystem::path args;
    std::filesystem::path aot;
    std::filesystem::path java;
};

// One entry for each recorded configuration with its argument file and Java and no cache yet.
std::vector<PendingAotCache> pending_cache_creations(const std::filesystem::path& folder);

// The JVM options of a start with a cache, and of a training start.
std::vector<std::string> aot_use_options(const std::filesystem::path& cache);
std::vector<std::string> aot_training_options(const std::filesystem::path& configuration,
                                              const std::filesystem::path& client_jar);

}  // namespace zr_mc::launch::aot
