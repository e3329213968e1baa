#include "dispatch/guard.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::dispatch {

namespace {

constexpr std::string_view voice_window_commands[] = {"voice_page_attach", "voice_page_report"};

constexpr std::string_view share_window_commands[] = {
    "voice_state",        "share_watch",      "share_unwatch",      "share_popout",
    "share_popout_audio", "share_popout_on_top", "share_fullscreen", "share_view_prefs",
    "share_stream_volume", "share_watch_layer", "share_watch_still", "share_watch_attach",
    "share_watch_report", "share_watch_visible",
};

struct FeatureRow {
    std::string_view command;
    std::uint8_t category;
};

constexpr FeatureRow feature_rows[] = {
    {"content_install", 0},          {"content_update", 0},
    {"modpack_install", 1},          {"modpack_import", 1},
    {"mod_set_apply", 2},            {"instance_create_from_set", 2},
    {"import_start", 3},             {"legacy_import", 3},
    {"skin_upload", 4},              {"skin_set_cape", 4},
    {"skin_history_wear", 4},        {"zorvanta_skin_save", 4},
    {"diz_connect", 5},              {"diz_connect_all", 5},
    {"cloud_diz_start", 6},          {"cloud_diz_restart", 6},
    {"social_sign_in", 7},           {"social_send_request", 7},
    {"social_accept", 7},            {"social_chat_send", 8},
    {"social_chat_sticker", 8},      {"social_chat_reply", 8},
    {"social_team_create", 9},       {"social_team_join", 9},
    {"social_team_join_link", 9},    {"social_team_accept", 9},
    {"host_open", 10},               {"host_join", 10},
    {"voice_call", 11},              {"voice_accept", 11},
    {"voice_join_crew", 11},         {"mods_repair", 12},
    {"mods_reinstall", 12},          {"troubleshoot_run", 12},
    {"data_support_bundle", 13},     {"game_log_share", 13},
    {"instance_set_graphics", 14},   {"instance_switch_graphics", 14},
    {"instance_set_shader", 14},     {"instance_switch_version", 15},
    {"world_backup", 16},            {"world_restore", 16},
    {"cleanup_remove_sets", 17},     {"cleanup_delete_shared", 17},
    {"cleanup_clean_leftovers", 17}, {"cleanup_empty_trash", 17},
};

constexpr std::string_view feature_keys[] = {
    "modrinth", "modpack", "modset", "import",  "skin",   "diz",     "cloudDiz", "friends",  "chat",
    "crew",     "worlds",  "voice",  "repair",  "support", "graphics", "versions", "backup", "cleanup",
};

std::atomic<FeatureMarkSink> mark_sink{nullptr};

bool listed(std::span<const std::string_view> names, std::string_view command) {
    return std::find(names.begin(), names.end(), command) != names.end();
}

}  // namespace

bool window_may_call(std::string_view window_label, std::string_view command) {
    if (window_label == "voice") return listed(voice_window_commands, command);
    if (window_label == "share") return listed(share_window_commands, command);
    return !listed(voice_window_commands, command);
}

std::optional<std::uint8_t> feature_category(std::string_view command) {
    for (const auto& row : feature_rows)
        if (row.command == command) return row.category;
    return std::nullopt;
}

std::string_view feature_key(std::uint8_t category) {
    return category < std::size(feature_keys) ? feature_keys[category] : std::string_view{};
}

void set_feature_mark_sink(FeatureMarkSink sink) { mark_sink.store(sink, std::memory_order_release); }

std::int64_t unix_millis_now() {
    auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    if (nanos <= 0) return 0;
    // Whole seconds times 1,000 plus the milliseconds of the fraction; the nanosecond count of
    // a signed 64-bit clock cannot overflow this sum.
    std::int64_t seconds = nanos / 1'000'000'000;
    std::int64_t fraction = nanos % 1'000'000'000;
    if (seconds > (std::numeric_limits<std::int64_t>::max() - 999) / 1000)
        return std::numeric_limits<std::int64_t>::max();
    return seconds * 1000 + fraction / 1'000'000;
}

InvokeGuard::InvokeGuard(std::shared_ptr<const Dispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {}

bool InvokeGuard::guarded_invoke(Call call) const {
    std::string_view command = call->command();
    std::string window(call->window_label());
    if (!window_may_call(window, command)) {
        ZR_WARN("zorvanta_launcher_lib", "a window called a command it may not", {"window", window},
                {"command", command});
        call->reject("\"not allowed\"");
        return true;
    }
    if (auto category = feature_category(command)) {
        if (auto sink = mark_sink.load(std::memory_order_acquire)) sink(*category, unix_millis_now());
    }
    return dispatcher_->invoke_handler(std::move(call));
}

zr_shell::InvokeHandler shell_handler(std::shared_ptr<const InvokeGuard> guard) {
    return [guard = std::move(guard)](std::shared_ptr<zr_shell::Invoke> call) {
        std::string name(call->command());
        if (!guard->guarded_invoke(call)) {
            // Commands whose bodies have not landed yet answer this; the line shows which
            // ones the page still reaches for.
            ZR_DEBUG("zorvanta_launcher_lib", "the page called a command without a body", {"command", name},
                     {"window", call->window_label()});
            call->reject(unknown_command_answer(name));
        }
    };
}

zr_shell::InvokeHandler make_invoke_handler(boost::asio::any_io_executor executor,
                                            std::span<const CommandHandler> handlers) {
    auto dispatcher = std::make_shared<const Dispatcher>(handlers, std::move(executor));
    return shell_handler(std::make_shared<const InvokeGuard>(std::move(dispatcher)));
}

}  // namespace zorvanta_launcher_lib::dispatch
