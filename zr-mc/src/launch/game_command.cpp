#include "zr_mc/launch/game_command.hpp"

#include "text.hpp"
#include "zr_mc/paths.hpp"

#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace zr_mc::launch::command {

namespace fs = std::filesystem;

namespace {

// What one argv or envp entry takes of the kernel's room: its bytes, its NUL and its pointer.
std::size_t entry_bytes(std::string_view text) { return text.size() + 1 + sizeof(char*); }

std::string path_text(const fs::path& path) { return text::replace_invalid_utf8(path.native()); }

}  // namespace

CommandLineLimits CommandLineLimits::of_system() {
    CommandLineLimits limits;
    auto total = ::sysconf(_SC_ARG_MAX);
    // The dynamic loader and the program name take a little of the same room.
    constexpr std::size_t headroom = 4096;
    if (total > 0 && static_cast<std::size_t>(total) > 2 * headroom)
        limits.all = static_cast<std::size_t>(total) - headroom;
    return limits;
}

std::size_t environment_bytes(const std::map<std::string, std::string>& env) {
    std::size_t bytes = 0;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto name = text.substr(0, text.find('='));
        if (!env.contains(std::string(name)))
            bytes += entry_bytes(text);
    }
    for (const auto& [name, value] : env)
        bytes += entry_bytes(name) + 1 + value.size();
    return bytes;
}

bool command_line_fits(const GameCommand& command, std::size_t environment, const CommandLineLimits& limits) {
    std::size_t total = environment + entry_bytes(command.program);
    if (command.program.size() >= limits.one_argument)
        return false;
    for (const auto& argument : command.args) {
        if (argument.size() >= limits.one_argument)
            return false;
        total += entry_bytes(argument);
    }
    return total <= limits.all;
}

std::string java_argument_file_text(const std::vector<std::string>& arguments) {
    std::string out;
    for (const auto& argument : arguments) {
        out += '"';
        for (char c : argument) {
            // A line break inside quotes would end the argument; the Java reader undoes "\n".
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += "\"\n";
    }
    return out;
}

std::expected<GameCommand, Error> carry_in_argument_file(GameCommand command, const fs::path& file,
                                                         std::uint32_t java_major, std::size_t environment,
                                                         const CommandLineLimits& limits) {
    if (command_line_fits(command, environment, limits))
        return command;
    if (java_major < 9)
        return std::unexpected(Error::invalid_data(
            "the game's command line is longer than the system allows, and Java " + std::to_string(java_major) +
            " cannot read it from a file"));
    auto holds_secret = [&](const std::string& argument) {
        return std::any_of(command.secrets.begin(), command.secrets.end(),
                           [&](const std::string& secret) { return argument.find(secret) != std::string::npos; });
    };
    const auto jvm_begin = command.args.begin() + static_cast<std::ptrdiff_t>(command.prefix_len);
    const auto main_class = command.args.begin() + static_cast<std::ptrdiff_t>(command.main_class_index);

    // First the JVM arguments without secrets; the rest of the line stays as it was.
    std::vector<std::string> in_file;
    std::vector<std::string> kept_jvm;
    for (auto it = jvm_begin; it != main_class; ++it)
        (holds_secret(*it) ? kept_jvm : in_file).push_back(*it);
    GameCommand carried = command;
    carried.args.assign(command.args.begin(), jvm_begin);
    carried.args.push_back("@" + path_text(file));
    carried.args.insert(carried.args.end(), kept_jvm.begin(), kept_jvm.end());
    carried.main_class_index = carried.args.size();
    carried.args.insert(carried.args.end(), main_class, command.args.end());
    // The game arguments hold the session: they never go to a file.
    if (!command_line_fits(carried, environment, limits))
        return std::unexpected(Error::invalid_data("the game's command line is longer than the system allows"));
    // The player's and the launcher's own JVM arguments are now inside the file.
    carried.user_jvm_start = carried.extra_jvm_start = command.prefix_len;
    auto text = java_argument_file_text(in_file);
    if (auto written = paths::write_file_atomic(file, text); !written)
        return std::unexpected(written.error());
    return carried;
}

}  // namespace zr_mc::launch::command
