#include "startup/setup_support.hpp"

#include <nlohmann/json.hpp>
#include <sys/random.h>

#include <fstream>
#include <mutex>

#include "zr_json/strict.hpp"
#include "zr_data/files.hpp"
#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib {
namespace fs = std::filesystem;
namespace {

std::string new_uuid() {
    std::uint8_t bytes[16] = {};
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        auto got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0) continue;
        filled += static_cast<std::size_t>(got);
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

std::mutex restart_mutex;
std::optional<commands::updates::RestartInfo> kept_restart;

}  // namespace

std::string install_id(const fs::path& data_dir) {
    auto path = data_dir / "install-id";
    if (auto text = zr_data::read_text(path)) {
        std::string_view id = *text;
        auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
        while (!id.empty() && is_space(id.front())) id.remove_prefix(1);
        while (!id.empty() && is_space(id.back())) id.remove_suffix(1);
        if (!id.empty()) return std::string(id);
    }
    auto id = new_uuid();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << id;
    return id;
}

namespace prepare {
std::expected<PrepareSettings, std::string> parse_prepare(std::string_view text) {
    // Strict: a repeated key is damage too, not a last-one-wins read.
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    if (!document->is_object()) return std::unexpected(zr_json::invalid_type(*document, "struct PrepareFile"));
    auto enabled = document->find("enabled");
    if (enabled == document->end()) return std::unexpected(zr_json::missing_field("enabled"));
    auto flag = zr_json::read_bool(*enabled);
    if (!flag) return std::unexpected(flag.error());
    PrepareSettings settings;
    settings.enabled = *flag;
    if (auto instance = document->find("instanceId"); instance != document->end() && !instance->is_null()) {
        auto id = zr_json::read_string(*instance);
        if (!id) return std::unexpected(id.error());
        settings.instance_id = std::move(*id);
    }
    return settings;
}

PrepareSettings read_prepare(const fs::path& path) {
    auto text = zr_data::read_text(path);
    if (!text) return {};
    return parse_prepare(*text).value_or(PrepareSettings{});
}
}  // namespace prepare

namespace commands::updates {
RestartPlan plan_restart(const zr_data::restart::RestartNote& note, std::int64_t now_ms, std::string_view running_version) {
    auto judged = zr_data::restart::judge(note, now_ms, running_version);
    ZR_INFO("zorvanta_launcher_lib::commands::updates", "started after an update", {"version", note.version}, {"updated", judged.updated},
            {"fresh", judged.fresh}, {"diz", note.diz_accounts.size()});
    RestartPlan plan;
    plan.show_window = judged.fresh && note.window_visible;
    RestartInfo info{note.version, judged.updated ? note.notes : std::nullopt, judged.fresh ? note.route : std::nullopt};
    plan.info = std::move(info);
    if (judged.fresh) plan.diz_accounts = note.diz_accounts;
    return plan;
}

void keep_restart_info(std::optional<RestartInfo> info) {
    std::lock_guard lock(restart_mutex);
    kept_restart = std::move(info);
}

std::optional<RestartInfo> restart_info() {
    std::lock_guard lock(restart_mutex);
    return kept_restart;
}
}  // namespace commands::updates

}  // namespace zorvanta_launcher_lib
