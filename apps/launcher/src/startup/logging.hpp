// The process-wide log sink: a filter, the terminal and the day files in the data folder's
// "logs" folder.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::logging {

// The variable a player or developer sets to choose what is logged, e.g. ZR_LOG=trace.
inline constexpr const char* filter_variable = "ZR_LOG";
inline constexpr std::string_view default_filter = "info,zorvanta_launcher_lib=debug,zr_=debug";
// The WebSocket client's per-frame targets never log below info.
inline constexpr std::string_view websocket_targets[] = {"zr_net::websocket::protocol", "zr_net::websocket::stream"};

// The variable's directives when it is set, valid UTF-8 and every directive reads; else the
// default filter. The WebSocket targets are held at info either way.
zr_log::Filter choose_filter(std::optional<std::string_view> variable);

// One line of the day file: "2026-03-01 14:05:09.123  INFO target: message key=value\n" in
// local time, without colour codes.
std::string file_line(const zr_log::Record& record, std::chrono::system_clock::time_point when);

// Start-up step: builds the filter, creates the log folder (reporting on standard error and
// going on with the terminal alone when it cannot), installs the sink and routes GLib's
// messages into it. A second call changes nothing.
void install(const std::filesystem::path& data_dir);

// Panic reporting: a task that panics (and an exception that would end the main thread) is
// logged as "the launcher panicked" and handed to `record` (the telemetry crash record)
// before the usual message on standard error.
void install_panic_hook(std::function<void(std::string_view what)> record = {});

}  // namespace zorvanta_launcher_lib::logging
