#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>

#include <zr_rt/process.hpp>

#include "zr_desktop/process.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/launch/crash/analysis.hpp"
#include "zr_mc/launch/process.hpp"

namespace zr_mc::launch::process {

namespace asio = boost::asio;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view TARGET = "zr_mc::launch::process";

std::chrono::nanoseconds since(MonoTime start) {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed < 0ns ? 0ns : std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
}

std::uint64_t whole_seconds(std::chrono::nanoseconds duration) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

// The JVM among the processes of the game's group, when a wrapper started it.
std::optional<std::uint32_t> find_jvm(std::uint32_t group) {
    for (const auto& member : zr_desktop::process_group_members(group))
        if (member.pid != group && member.name == "java") return member.pid;
    return std::nullopt;
}

asio::awaitable<void> wait_child(zr_rt::Child* child, std::optional<zr_rt::ExitStatus>* status) {
    *status = co_await child->wait();
}

asio::awaitable<void> never() {
    zr_rt::CancelSignal signal;
    co_await signal.wait();
}

asio::awaitable<void> first_of(asio::awaitable<void> stop, std::optional<std::chrono::nanoseconds> sleep) {
    if (!sleep) co_return co_await std::move(stop);
    auto timer = zr_rt::sleep_for(*sleep);
    auto racing = zr_rt::detail::race(std::move(stop), std::move(timer));
    co_await std::move(racing);
}

zr_mc::instance::Instant instant_of(WallTime time) {
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    auto seconds = std::chrono::floor<std::chrono::seconds>(since_epoch);
    return {seconds.count(), static_cast<std::uint32_t>((since_epoch - seconds).count())};
}

// The kind as its variant is named ("OutOfMemory").
std::string kind_name(crash::CrashKind kind) {
    std::string name(crash::to_word(kind));
    if (!name.empty() && name.front() >= 'a' && name.front() <= 'z') name.front() = static_cast<char>(name.front() - 'a' + 'A');
    return name;
}

}  // namespace

bool end_needs_a_look(bool killed, std::optional<std::int32_t> code, std::uint64_t runtime_secs) {
    return !killed && !(code == 0 && runtime_secs >= 20);
}

EndJudgement judge_end(std::optional<std::int32_t> code, std::optional<std::chrono::nanoseconds> played,
                       bool report_found, const std::function<bool()>& orderly_stop) {
    if (code == 0 && !report_found) return EndJudgement::NotACrash;  // a quick clean exit without a report
    if (played && *played >= 60s && orderly_stop()) return EndJudgement::FailedWhileClosing;
    return EndJudgement::Crash;
}

asio::awaitable<void> watch_game(zr_rt::Child child, WatchInputs inputs, ExitWriter exit) {
    auto& output = *inputs.output;
    const auto pid = child.pid() > 0 ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(child.pid()))
                                     : std::nullopt;
    const auto now = std::chrono::steady_clock::now();
    MonoTime probe_at = now + 250ms;
    MonoTime give_up_at = now + inputs.window_give_up;
    // With a wrapper the JVM is looked for among the group until it is found.
    std::optional<MonoTime> jvm_scan_at;
    std::optional<std::uint32_t> jvm_pid;
    if (inputs.wrapped && pid) jvm_scan_at = now + 250ms;
    bool killed = false;
    std::optional<zr_rt::ExitStatus> status;
    std::minstd_rand random(std::random_device{}());

    while (!status) {
        const bool timers = !killed && !output.window_shown();
        const bool probing = timers && inputs.window_probe && pid;
        const bool stop_enabled = !killed;
        const bool scanning = jvm_scan_at && !killed;

        // Branches that are already ready, checked from a random one so that none starves.
        enum Branch { Process, Stop, Probe, GiveUp, JvmScan };
        Branch order[] = {Process, Stop, Probe, GiveUp, JvmScan};
        std::rotate(order, order + random() % 5, order + 5);
        std::optional<Branch> ready;
        const auto current = std::chrono::steady_clock::now();
        for (auto branch : order) {
            switch (branch) {
            case Process:
                if (child.try_wait()) ready = Process;
                break;
            case Stop:
                if (stop_enabled && inputs.stop.fired()) ready = Stop;
                break;
            case Probe:
                if (probing && current >= probe_at) ready = Probe;
                break;
            case GiveUp:
                if (timers && current >= give_up_at) ready = GiveUp;
                break;
            case JvmScan:
                if (scanning && current >= *jvm_scan_at) ready = JvmScan;
                break;
            }
            if (ready) break;
        }
        if (!ready) {
            std::optional<MonoTime> deadline;
            auto earliest = [&](MonoTime at) { deadline = deadline ? std::min(*deadline, at) : at; };
            if (probing) earliest(probe_at);
            if (timers) earliest(give_up_at);
            if (scanning) earliest(*jvm_scan_at);
            std::optional<std::chrono::nanoseconds> sleep;
            if (deadline)
                sleep = std::max<std::chrono::nanoseconds>(0ns, *deadline - std::chrono::steady_clock::now());
            auto stop_wait = stop_enabled ? inputs.stop.wait() : never();
            auto child_end = wait_child(&child, &status);
            auto other = first_of(std::move(stop_wait), sleep);
            auto racing = zr_rt::detail::race(std::move(child_end), std::move(other));
            co_await std::move(racing);
            continue;
        }
        switch (*ready) {
        case Process:
            status = child.try_wait();
            break;
        case Stop:
            killed = true;
            output.set_ended();
            if (!child.try_wait() && !child.kill_group(SIGKILL))
                ZR_WARN(TARGET, "could not kill the game", {"error", std::strerror(errno)});
            break;
        case Probe:
            if (!output.window_shown() && inputs.window_probe(*pid)) {
                output.mark_window_shown(WindowSignal::Probe);
            } else {
                const auto elapsed = std::chrono::steady_clock::now() - output.start();
                probe_at = std::chrono::steady_clock::now() + (elapsed < 60s ? 250ms : 1s);
            }
            break;
        case GiveUp:
            output.mark_window_shown(WindowSignal::GaveUp);
            break;
        case JvmScan:
            jvm_pid = find_jvm(*pid);
            jvm_scan_at = jvm_pid ? std::nullopt : std::optional<MonoTime>(std::chrono::steady_clock::now() + 1s);
            break;
        }
    }

    // The end: never interrupted by a stop from here on.
    output.set_ended();
    const auto runtime = since(output.start());
    const auto runtime_secs = whole_seconds(runtime);
    std::optional<std::chrono::nanoseconds> played;
    if (auto window = output.window_after(); window && *window <= runtime) played = runtime - *window;

    for (auto& [reader, bytes] : inputs.readers) {
        auto joining = zr_rt::timeout(inputs.reader_timeout, reader.join());
        if (!co_await std::move(joining)) reader.cancel();
        bytes.reset();
    }

    std::optional<std::int32_t> code;
    if (!status->code && !status->signal)
        ZR_WARN(TARGET, "waiting for the game failed", {"error", "the exit status was collected elsewhere"});
    else if (status->code)
        code = *status->code;

    output.close_log();
    const auto log_path = output.log_path();
    ZR_INFO(TARGET, "game exited", {"code", code ? std::to_string(*code) : std::string("none")},
            {"runtime_secs", runtime_secs}, {"killed", killed});
    output.send(Exited{code, runtime_secs});

    GameExit record;
    record.played_secs = played ? std::optional<std::uint64_t>(whole_seconds(*played)) : std::nullopt;
    if (log_path) record.log_path = log_path->string();
    record.code = code;
    record.runtime_secs = runtime_secs;
    record.killed = killed;

    if (end_needs_a_look(killed, code, runtime_secs)) {
        const auto tail = output.tail_text();
        const bool folder_shared = inputs.shared_flag && inputs.shared_flag->load();
        const auto started_at = instant_of(output.started_at());
        auto report = crash::find_crash_report(inputs.game_dir, started_at, tail, folder_shared);
        // Behind a wrapper, the JVM's own id names its fatal error file.
        auto fatal = crash::find_fatal_error_file(inputs.game_dir, started_at, jvm_pid ? jvm_pid : pid, folder_shared);
        const auto judgement =
            judge_end(code, played, report.has_value(), [&] { return crash::scan_log_tail(tail); });
        const auto code_text = code ? std::to_string(*code) : std::string("none");
        switch (judgement) {
        case EndJudgement::NotACrash:
            break;
        case EndJudgement::FailedWhileClosing:
            ZR_INFO(TARGET, "the game failed while closing after the player quit; not shown as a crash",
                    {"code", code_text}, {"report", report ? report->string() : std::string()});
            break;
        case EndJudgement::Crash: {
            const auto crash_file = report ? report : fatal;
            const auto crash_text = crash_file ? crash::read_crash_file(*crash_file) : std::nullopt;
            crash::CrashInput input;
            input.exit_code = code;
            input.java_major = inputs.java_major;
            input.required_java_major = inputs.required_java_major;
            input.max_memory_mb = inputs.max_memory_mb;
            input.runtime = runtime;
            input.log_tail = tail;
            input.jvm_args = inputs.jvm_args;
            if (crash_text) input.crash_text = *crash_text;
            input.window_shown = played.has_value();
            auto analysis = crash::analyse_crash(input);
            auto diagnosis = std::move(analysis.diagnosis);
            record.trace = std::move(analysis.trace);
            if (crash_file) diagnosis.crash_report = crash_file->string();
            diagnosis.log_file = record.log_path;
            ZR_WARN(TARGET, "game crashed", {"kind", kind_name(diagnosis.kind)}, {"code", code_text});
            output.send(Crashed{diagnosis});
            record.diagnosis = std::move(diagnosis);
            break;
        }
        }
    }
    exit.write(std::move(record));
}

}  // namespace zr_mc::launch::process
