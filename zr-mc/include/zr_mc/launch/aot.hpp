// Ahead-of-time class caches of game setups: the key that says which setup a cache belongs
// to, the files of one setup in the AOT folder, and the plan for a start.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_mc/error.hpp"

namespace zr_mc::launch::aot {

enum class PlanKind { Off, Use, Train };
std::string_view to_string(PlanKind kind);  // "off", "use", "train"

struct AotPlan {
    PlanKind kind = PlanKind::Off;
    std::filesystem::path path;  // Use: the cache; Train: the configuration the game records
};

// The instance id with every character but ASCII letters, digits and "-" made "_".
std::string setup_name(std::string_view instance_id);
// <folder>/<setup>.<key>.<extension>
std::filesystem::path setup_file(const std::filesystem::path& folder, std::string_view setup, std::string_view key,
                                 std::string_view extension);

inline constexpr std::string_view fabric_main_class = "net.fabricmc.loader.impl.launch.knot.KnotClient";

// The setup's key, or none when this start cannot have a cache (Java older than 25, another
// main class, JVM options of its own for agents or class sharing, or a class path that does
// not end with the game jar). `arguments` holds the JVM arguments, then the main class at
// `main_class_index`. Reads files; never writes.
std::optional<std::string> aot_key(const std::vector<std::string>& arguments, std::size_t main_class_index,
                                   std::uint32_t java_major, const std::filesystem::path& java,
                                   const std::filesystem::path& java_home, const std::filesystem::path& game_jar);

// Removes the setup's files of other keys, then chooses the plan. Never fails.
AotPlan tidy_aot_cache(const std::filesystem::path& folder, std::string_view instance_id, std::string_view key,
                       bool enough_space);

// Writes `tries` (one more), `java` and `args` (a Java argument file); stops at the first failure.
std::expected<void, Error> write_training_files(const std::filesystem::path& folder, std::string_view setup,
                                                std::string_view key, const std::filesystem::path& java,
                                                const std::vector<std::string>& arguments);

// Removes the setup's cache and training files and marks it given up ("x" in `tries`).
void give_up_setup(const std::filesystem::path& folder, std::string_view setup, std::string_view key);

struct AotJob {
    std::string setup;
    std::string key;
    std::filesystem::path aotconf;
    std::filesystem::path args;
    std::filesystem::path aot;
    std::filesystem::path java;
};

// One job for each recorded configuration with its argument file and Java and no cache yet.
std::vector<AotJob> pending_trainings(const std::filesystem::path& folder);

// A Java argument file: one quoted argument per line.
std::string argument_file(const std::vector<std::string>& arguments);

}  // namespace zr_mc::launch::aot
