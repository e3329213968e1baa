// The game's command line for one start: the program, its arguments, the working folder, the
// environment and the secret values that must never reach a log; and the Java argument file
// that carries a command line longer than the kernel takes. Light on purpose: the process
// start, the masking and the ahead-of-time cache include this, not the builder's header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "zr_mc/error.hpp"

namespace zr_mc::launch::command {

struct GameCommand {
    std::string program;            // the Java executable, or the wrapper's first word
    std::vector<std::string> args;  // everything after the program
    std::filesystem::path working_dir;
    std::vector<std::string> secrets;  // values to mask wherever the command or its output goes
    std::map<std::string, std::string> env;
    // Indices into `args`, all counting the wrapper prefix: the JVM arguments begin at
    // `prefix_len`; the player's own run from `user_jvm_start` to `extra_jvm_start`; the main
    // class is at `main_class_index`.
    std::size_t prefix_len = 0;
    std::size_t main_class_index = 0;
    std::size_t user_jvm_start = 0;
    std::size_t extra_jvm_start = 0;
};

// The kernel's limits on what one start may pass: each argument and environment entry, and
// all of them with their pointers.
struct CommandLineLimits {
    std::size_t one_argument = 131'072;
    std::size_t all = 2'097'152;
    // The limits of this system (the total from sysconf, less room for the loader's own use).
    static CommandLineLimits of_system();
};

// Bytes that the launcher's environment plus `env` take against the total limit.
std::size_t environment_bytes(const std::map<std::string, std::string>& env);

// Whether the program and its arguments, with `environment` bytes of environment, can be passed.
bool command_line_fits(const GameCommand& command, std::size_t environment, const CommandLineLimits& limits);

// A command that does not fit: its JVM arguments move into the Java argument file at `file`,
// named on the command line as "@<file>"; JVM arguments holding a secret, the main class and
// the game arguments (which carry the session) stay on the command line, so the file holds no
// secret. Returns the command unchanged when it fits. Fails with the invalid-data kind when
// Java cannot read argument files (before Java 9) or when the rest still does not fit, and with
// the I/O kind when the file cannot be written.
std::expected<GameCommand, Error> carry_in_argument_file(GameCommand command, const std::filesystem::path& file,
                                                         std::uint32_t java_major, std::size_t environment,
                                                         const CommandLineLimits& limits);

// The Java argument file form: each argument in double quotes on its own line, with double
// quotes and backslashes escaped (and a line break as \n).
std::string java_argument_file_text(const std::vector<std::string>& arguments);

}  // namespace zr_mc::launch::command
