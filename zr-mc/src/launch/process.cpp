#include "zr_mc/launch/process.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <mutex>

#include <zr_rt/process.hpp>

#include "../text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/launch/game_command.hpp"
#include "zr_mc/mask.hpp"

extern char** environ;

namespace zr_mc::launch::process {

namespace asio = boost::asio;

namespace {

constexpr std::string_view TARGET = "zr_mc::launch::process";

// Unicode White_Space, read from UTF-8.
bool holds_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        std::size_t length = 1;
        if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size()) {
            code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if (c >= 0xE0 && c < 0xF0 && i + 2 < text.size()) {
            code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if (c >= 0xF0) {
            length = 4;
        }
        if ((code >= 0x09 && code <= 0x0D) || code == 0x20 || code == 0x85 || code == 0xA0 || code == 0x1680 ||
            (code >= 0x2000 && code <= 0x200A) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
            code == 0x205F || code == 0x3000)
            return true;
        i += length;
    }
    return false;
}

void replace_all(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// A program without a slash is looked up in the PATH the game gets when the command sets one;
// otherwise the system looks it up in the launcher's own.
std::string resolve_program(const command::GameCommand& command) {
    auto path = command.env.find("PATH");
    if (command.program.find('/') != std::string::npos || path == command.env.end()) return command.program;
    std::string_view rest = path->second;
    while (true) {
        const auto end = rest.find(':');
        const auto folder = rest.substr(0, end);
        const auto candidate = (folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder)) / command.program;
        if (::access(candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(candidate)) return candidate.string();
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return command.program;
}

// The launcher's environment with the command's variables set over it.
std::map<std::string, std::string> game_environment(const command::GameCommand& command) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    for (const auto& [name, value] : command.env) environment[name] = value;
    return environment;
}

}  // namespace

struct ExitReader::State {
    mutable std::mutex mutex;
    std::optional<GameExit> record;
    zr_rt::detail::Event settled;  // the record is written, or the writer went without one
};

std::pair<ExitWriter, ExitReader> make_exit_cell() {
    auto state = std::make_shared<ExitReader::State>();
    ExitWriter writer;
    writer.state_ = state;
    ExitReader reader;
    reader.state_ = std::move(state);
    return {std::move(writer), std::move(reader)};
}

ExitWriter& ExitWriter::operator=(ExitWriter&& other) noexcept {
    if (this != &other) {
        if (state_) state_->settled.set();
        state_ = std::move(other.state_);
    }
    return *this;
}

ExitWriter::~ExitWriter() {
    if (state_) state_->settled.set();
}

void ExitWriter::write(GameExit exit) {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->record = std::move(exit);
    }
    state_->settled.set();
}

std::optional<GameExit> ExitReader::current() const {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->record;
}

asio::awaitable<std::optional<GameExit>> ExitReader::wait() const {
    if (!state_) co_return std::nullopt;
    co_await state_->settled.wait();
    co_return current();
}

GameExit fallback_exit(const GameOutput& output) {
    GameExit exit;
    if (auto path = output.log_path()) exit.log_path = path->string();
    return exit;
}

asio::awaitable<GameExit> wait_for_exit(RunningGame game) {
    auto waiting = game.exit.wait();
    if (auto record = co_await std::move(waiting)) co_return std::move(*record);
    co_return fallback_exit(*game.output);
}

std::vector<std::string> masked_arguments(const command::GameCommand& command) {
    std::vector<std::string> masked;
    masked.reserve(command.args.size());
    for (std::size_t i = 0; i < command.args.size(); ++i) {
        if (i > 0 && (command.args[i - 1] == "--session" || command.args[i - 1] == "--accessToken")) {
            masked.emplace_back(zr_mc::mask::MASK);
            continue;
        }
        std::string argument = command.args[i];
        for (const auto& secret : command.secrets) replace_all(argument, secret, zr_mc::mask::MASK);
        if (argument.starts_with("-D")) {
            const auto equals = argument.find('=');
            if (equals != std::string::npos && equals > 2) {
                const auto name = argument.substr(2, equals - 2);
                const auto value = std::string_view(argument).substr(equals + 1);
                if (zr_mc::text::ascii_lower(name).ends_with(".token") && !value.empty() && value != zr_mc::mask::MASK)
                    argument = "-D" + name + "=" + std::string(zr_mc::mask::MASK);
            }
        }
        masked.push_back(std::move(argument));
    }
    return masked;
}

void quote_for_display(std::vector<std::string>& out, std::string_view text) {
    if (!holds_white_space(text) && text.find('"') == std::string_view::npos) {
        out.emplace_back(text);
        return;
    }
    std::string quoted(text);
    replace_all(quoted, "\"", "\\\"");
    out.push_back("\"" + quoted + "\"");
}

std::string display_command(const command::GameCommand& command, std::string_view program) {
    std::vector<std::string> parts;
    quote_for_display(parts, program);
    for (const auto& argument : masked_arguments(command)) quote_for_display(parts, argument);
    std::string line;
    for (const auto& part : parts) {
        if (!line.empty()) line.push_back(' ');
        line += part;
    }
    return line;
}

asio::awaitable<std::expected<RunningGame, Error>> spawn_game(SpawnRequest request, const command::GameCommand& command) {
    const auto working_dir = command.working_dir;
    // Named before it is awaited: g++ 12 destroys a capturing lambda written inside co_await twice.
    auto make_folder = [working_dir] {
        std::error_code error;
        std::filesystem::create_directories(working_dir, error);
        return error;
    };
    auto making = zr_rt::spawn_blocking(make_folder);
    auto made = co_await std::move(making);
    if (made) co_return std::unexpected(Error::io(working_dir, made));

    // A command line past the kernel's limits carries its JVM arguments in a Java argument file
    // (a game with hundreds of mods can pass the limit of one argument with its class path);
    // any other is passed as it is.
    const auto argument_file = request.logs_dir.parent_path() / "cache" / "launch" /
                               (zr_mc::check_component(request.instance_id).has_value() ? request.instance_id + ".args" : "game.args");
    auto carry = [command, argument_file, java_major = request.java_major.value_or(0)] {
        return command::carry_in_argument_file(command, argument_file, java_major,
                                               command::environment_bytes(command.env),
                                               command::CommandLineLimits::of_system());
    };
    auto carrying = zr_rt::spawn_blocking(carry);
    auto fitted = co_await std::move(carrying);
    if (!fitted) co_return std::unexpected(fitted.error());

    zr_rt::ProcessOptions options;
    options.program = resolve_program(command);
    options.args = std::move(fitted->args);
    options.working_dir = command.working_dir;
    options.environment = game_environment(command);
    options.stdin_mode = zr_rt::Stdio::Null;
    options.stdout_mode = zr_rt::Stdio::Pipe;
    options.stderr_mode = zr_rt::Stdio::Pipe;
    // A group of its own, so that a stop ends whatever the game started too (a wrapper and the
    // JVM under it).
    options.new_process_group = true;

    const auto display = display_command(command, command.program);
    const auto header = "# Zorvanta Launcher game log\n# command: " + zr_mc::mask::mask_with_patterns(display);
    auto log_file = log::open_game_log(request.logs_dir, request.instance_id, header);

    const auto start = std::chrono::steady_clock::now();
    const auto started_at = std::chrono::system_clock::now();
    auto executor = co_await asio::this_coro::executor;
    auto spawned = zr_rt::spawn_process(executor, std::move(options));
    if (!spawned)
        co_return std::unexpected(Error::process("cannot start " + command.program + ": " + spawned.error().message()));
    auto child = std::move(*spawned);
    const auto pid = child.pid() > 0 ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(child.pid())) : std::nullopt;
    if (pid)
        ZR_INFO(TARGET, "game started", {"pid", *pid}, {"command", display});
    else
        ZR_INFO(TARGET, "game started", {"command", display});

    const bool probe_active = request.window_probe && pid;
    auto output = std::make_shared<GameOutput>(start, started_at, std::move(request.sink), std::move(log_file),
                                               probe_active, command.secrets);
    output->send(Started{pid});

    WatchInputs inputs;
    for (auto stream : {zr_rt::Stream::Stdout, zr_rt::Stream::Stderr}) {
        auto pipe = child.take_stream(stream);
        if (!pipe) continue;
        auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
        auto reader = zr_rt::spawn(executor, pump_game_output(std::move(*pipe), counter, output), "game output reader");
        inputs.readers.emplace_back(std::move(reader), std::move(counter));
    }
    zr_rt::CancelSignal stop;
    auto [writer, reader] = make_exit_cell();

    inputs.stop = stop;
    inputs.output = output;
    inputs.game_dir = command.working_dir;
    if (command.user_jvm_start <= command.extra_jvm_start && command.extra_jvm_start <= command.args.size())
        inputs.jvm_args.assign(command.args.begin() + static_cast<std::ptrdiff_t>(command.user_jvm_start),
                               command.args.begin() + static_cast<std::ptrdiff_t>(command.extra_jvm_start));
    inputs.java_major = request.java_major;
    inputs.required_java_major = request.required_java_major;
    inputs.max_memory_mb = request.max_memory_mb;
    inputs.shared_flag = request.shared_flag;
    inputs.window_probe = std::move(request.window_probe);
    inputs.reader_timeout = request.reader_timeout;
    inputs.window_give_up = request.window_give_up;
    inputs.wrapped = command.prefix_len > 0;
    zr_rt::spawn(executor, watch_game(std::move(child), std::move(inputs), std::move(writer)), "game watcher");
    co_return RunningGame{pid, stop, output, reader};
}

}  // namespace zr_mc::launch::process
