#include "zr_mc/launch/detached.hpp"

#include <boost/asio/this_coro.hpp>

#include <limits>

#include "../text.hpp"
#include "zr_desktop/process.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zr_mc::launch::detached {

namespace asio = boost::asio;

namespace {

constexpr std::string_view TARGET = "zr_mc::launch::detached";
constexpr std::string_view NOTE = "running-game.json";

std::int64_t milliseconds_of(process::WallTime time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return ms < 0 ? 0 : ms;
}

process::WallTime wall_time_of(std::int64_t ms) {
    return process::WallTime(std::chrono::duration_cast<process::WallTime::duration>(std::chrono::milliseconds(ms)));
}

asio::awaitable<void> wait_for_end(std::uint32_t pid, std::uint64_t started, std::chrono::milliseconds interval,
                                   zr_rt::CancelSignal ended) {
    try {
        auto wait = [=] { zr_desktop::wait_process_exit(pid, started, interval); };
        auto waiting = zr_rt::spawn_blocking(wait);
        co_await std::move(waiting);
    } catch (...) {
        // A failed wait counts as the end.
    }
    ended.fire();
}

}  // namespace

std::expected<void, Error> write_detached_game(const std::filesystem::path& data_dir, const DetachedGame& record) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    write_json(writer, record);
    return zr_mc::paths::write_file_synced(data_dir / NOTE, std::move(writer).text());
}

std::expected<void, Error> save_detached_games(const std::filesystem::path& data_dir,
                                               const std::vector<DetachedGame>& games) {
    if (games.empty()) {
        std::error_code ignored;
        std::filesystem::remove(data_dir / NOTE, ignored);
        return {};
    }
    DetachedGame first = games.front();
    first.more.clear();
    for (std::size_t i = 1; i < games.size(); ++i) {
        auto other = games[i];
        other.more.clear();
        first.more.push_back(std::move(other));
    }
    return write_detached_game(data_dir, first);
}

std::optional<DetachedGame> read_detached_note(const std::filesystem::path& data_dir) {
    const auto path = data_dir / NOTE;
    auto text = zr_mc::text::read_file(path);
    if (!text) return std::nullopt;
    std::error_code removed;
    std::filesystem::remove(path, removed);
    if (removed)
        ZR_WARN(TARGET, "the detached game's note stays", {"path", path}, {"error", removed.message()});
    auto record = parse_detached_game(*text);
    if (!record) {
        ZR_WARN(TARGET, "unreadable note of a detached game", {"error", record.error()});
        return std::nullopt;
    }
    return std::move(*record);
}

std::vector<DetachedGame> load_detached_games(const std::filesystem::path& data_dir) {
    auto note = read_detached_note(data_dir);
    if (!note) return {};
    std::vector<DetachedGame> games;
    auto more = std::move(note->more);
    note->more.clear();
    games.push_back(std::move(*note));
    for (auto& other : more) {
        other.more.clear();
        games.push_back(std::move(other));
    }
    return games;
}

std::optional<DetachedGame> note_running_game(const process::RunningGame& game, std::string instance_id,
                                              std::string game_dir, std::optional<GameAccount> account) {
    if (!game.pid) return std::nullopt;
    const auto started = zr_desktop::process_alive(*game.pid);
    if (!started) return std::nullopt;
    DetachedGame record;
    record.instance_id = std::move(instance_id);
    record.pid = *game.pid;
    record.process_started = *started;
    record.started_at_ms = milliseconds_of(game.output->started_at());
    if (auto shown = game.window_shown_at()) record.shown_at_ms = milliseconds_of(*shown);
    record.game_dir = std::move(game_dir);
    record.account = std::move(account);
    return record;
}

asio::awaitable<std::optional<process::RunningGame>> adopt_detached_game(DetachedGame record,
                                                                         std::chrono::milliseconds check_interval) {
    if (zr_desktop::process_alive(record.pid) != record.process_started) co_return std::nullopt;
    const auto wall_now = std::chrono::system_clock::now();
    const auto mono_now = std::chrono::steady_clock::now();
    const auto started_at = wall_time_of(record.started_at_ms);
    const auto age = std::max(process::WallTime::duration::zero(), wall_now - started_at);
    const auto start = mono_now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(age);
    const auto shown = record.shown_at_ms ? wall_time_of(*record.shown_at_ms) : wall_now;
    const auto shown_after = std::max(std::chrono::nanoseconds::zero(),
                                      std::chrono::duration_cast<std::chrono::nanoseconds>(shown - started_at));

    AdoptedInputs inputs;
    inputs.shown_after = shown_after;
    inputs.output = process::GameOutput::adopted(start, started_at, shown_after);
    inputs.pid = record.pid;
    inputs.process_started = record.process_started;
    inputs.check_interval = check_interval;
    auto [writer, reader] = process::make_exit_cell();
    process::RunningGame game{record.pid, inputs.stop, inputs.output, reader};
    auto executor = co_await asio::this_coro::executor;
    zr_rt::spawn(executor, watch_adopted_game(std::move(inputs), std::move(writer)), "adopted game watcher");
    co_return game;
}

asio::awaitable<void> watch_adopted_game(AdoptedInputs inputs, process::ExitWriter exit) {
    auto& output = *inputs.output;
    // The blocking wait runs as its own task so that a stop never waits for its next check.
    zr_rt::CancelSignal ended;
    auto executor = co_await asio::this_coro::executor;
    zr_rt::spawn(executor, wait_for_end(inputs.pid, inputs.process_started, inputs.check_interval, ended),
                 "adopted game end");
    bool killed = false;
    while (!ended.fired()) {
        if (!killed && inputs.stop.fired()) {
            killed = true;
            output.set_ended();
            if (!zr_desktop::kill_process(inputs.pid, inputs.process_started))
                ZR_WARN(TARGET, "could not close the adopted game", {"pid", inputs.pid});
            continue;
        }
        if (killed) {
            auto waiting = ended.wait();
            co_await std::move(waiting);
        } else {
            auto end = ended.wait();
            auto stop = inputs.stop.wait();
            auto racing = zr_rt::detail::race(std::move(end), std::move(stop));
            co_await std::move(racing);
        }
    }
    output.set_ended();
    auto runtime = std::chrono::steady_clock::now() - output.start();
    if (runtime < runtime.zero()) runtime = runtime.zero();
    const auto played = runtime > inputs.shown_after ? runtime - inputs.shown_after : runtime.zero();
    process::GameExit record;
    record.runtime_secs =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(runtime).count());
    record.played_secs = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(played).count());
    record.killed = killed;
    ZR_INFO(TARGET, "adopted game exited", {"code", "none"}, {"runtime_secs", record.runtime_secs});
    exit.write(std::move(record));
}

}  // namespace zr_mc::launch::detached
