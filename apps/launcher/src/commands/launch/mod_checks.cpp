#include "commands/launch/mod_checks.hpp"

#include <algorithm>
#include <chrono>

#include "commands/modhealth/duplicates.hpp"
#include "commands/modhealth/keys.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::launch {

namespace fs = std::filesystem;
namespace check = zr_mc::mods::check;
namespace asio = boost::asio;

namespace {

constexpr const char* mods_target = "zorvanta_launcher_lib::commands::launch";

modhealth::ModHealthIssueView issue_view(const check::Issue& issue) {
    modhealth::ModHealthIssueView view;
    view.key = check::issue_key(issue);
    view.severity = issue.severity;
    view.kind = issue.kind;
    for (const auto& mod : issue.mods) {
        view.mods.push_back(mod.name);
        if (issue.kind != check::IssueKind::KeyClash) view.files.push_back(mod.file_name);
    }
    view.target = issue.target_id;
    if (issue.kind == check::IssueKind::Duplicate && !issue.disable_files.empty())
        view.offer = modhealth::FixOfferView{modhealth::FixLabel::DisableOld, std::nullopt,
                                             static_cast<std::uint32_t>(issue.disable_files.size())};
    return view;
}

std::string display_name_of(const check::ModCheck& report, const std::string& file) {
    for (const auto& issue : report.issues)
        for (const auto& mod : issue.mods)
            if (mod.file_name == file) return mod.name;
    return file;
}

}  // namespace

HealthReport run_health_check(const zr_mc::instance::Instance& instance, const fs::path& game_folder) {
    HealthReport report;
    report.check = check::check_mods(zr_mc::mods::scan::scan_mods_folder(game_folder / "mods"), instance.loader.kind);
    if (modhealth::keys_in_scope(instance, game_folder))
        report.keys = zr_mc::instance::inspect_key_clashes_blocking(game_folder);
    return report;
}

modhealth::ModCheckView pre_launch_assessment(const zr_mc::instance::Instance& instance, const HealthReport& report) {
    modhealth::ModCheckView view;
    view.instance_id = instance.id;
    view.minecraft = instance.mc_version;
    view.loader = instance.loader.kind;
    view.checked_files = report.check.files;
    view.has_mods = report.check.files > 0;
    for (const auto& issue : report.check.issues) {
        if (issue.severity == check::Severity::Info || issue.fixed) continue;
        if (issue.severity == check::Severity::Blocking) ++view.blocking;
        if (!issue.disable_files.empty()) view.repairable = true;
        view.issues.push_back(issue_view(issue));
    }
    std::ranges::stable_sort(view.issues, {}, [](const auto& i) { return static_cast<int>(i.severity); });
    if (auto clash = modhealth::key_clash_issue(report.keys)) view.issues.push_back(std::move(*clash));
    return view;
}

asio::awaitable<std::optional<modhealth::AutoFixView>> auto_fix_mods(modhealth::ModHealth& health,
                                                                    const zr_mc::instance::Instance& instance,
                                                                    fs::path game_folder) {
    const auto mods = game_folder / "mods";
    auto put_backs = health.take_put_backs(instance.id);
    if (!put_backs.empty()) co_await zr_rt::spawn_blocking([&] { modhealth::put_back_copies(mods, put_backs); });

    const zr_mc::instance::Instance& inst = instance;
    auto report = co_await zr_rt::spawn_blocking([&] { return run_health_check(inst, game_folder); });
    modhealth::AutoFixView fixed;
    const auto undone = health.undone_copies(instance.id);
    for (const auto& copy : check::pick_duplicate_copies(report.check)) {
        if (undone.contains(copy.file)) continue;
        const auto path = mods / copy.file;
        auto off = co_await zr_rt::spawn_blocking([&] { return zr_mc::gamefiles::fsops::set_mod_file_enabled(path, false); });
        if (!off) {
            ZR_WARN(mods_target, "duplicate mod copy not turned off", {"error", zr_mc::to_string(off.error())},
                    {"file", copy.file});
            continue;
        }
        ZR_INFO(mods_target, "duplicate mod copy turned off before the launch", {"instance", instance.id},
                {"file", copy.file}, {"kept", copy.kept});
        fixed.turned_off.push_back(modhealth::TurnedOffView{display_name_of(report.check, copy.file), copy.file});
    }
    if (fixed.turned_off.empty() && fixed.upgraded.empty()) co_return std::nullopt;
    co_return fixed;
}

StartVerdict start_verdict(modhealth::ModHealth& health, const std::string& instance_id,
                           const modhealth::ModCheckView& summary, bool ignore_mod_issues) {
    if (summary.blocking > 0 && !ignore_mod_issues) return StartVerdict::Blocked;
    for (const auto& issue : summary.issues) {
        if (issue.kind != check::IssueKind::KeyClash) continue;
        if (!ignore_mod_issues && health.answered_key_clash(instance_id) != issue.key) return StartVerdict::KeyClash;
        break;
    }
    std::vector<std::string> warnings;
    for (const auto& issue : summary.issues)
        if (issue.severity == check::Severity::Warning && issue.kind != check::IssueKind::KeyClash)
            warnings.push_back(issue.key);
    if (warnings.empty()) {
        health.forget_warned(instance_id);
        return StartVerdict::None;
    }
    return health.warned_before(instance_id, check::warning_list_hash(warnings)) ? StartVerdict::None
                                                                                 : StartVerdict::Warning;
}

asio::awaitable<ModVerdict> check_mods_before_start(modhealth::ModHealth& health,
                                                    const zr_mc::instance::Instance& instance, fs::path game_folder,
                                                    bool ignore_mod_issues) {
    const auto started = std::chrono::steady_clock::now();
    const zr_mc::instance::Instance& inst = instance;
    auto report = co_await zr_rt::spawn_blocking([&] { return run_health_check(inst, game_folder); });
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    const std::uint64_t issues = report.check.issues.size() + (report.keys.clashes.empty() ? 0 : 1);
    ZR_INFO(mods_target, "pre-launch mod check", {"files", report.check.files}, {"issues", issues},
            {"ms", static_cast<std::uint64_t>(ms.count())});
    ModVerdict out;
    out.summary = pre_launch_assessment(instance, report);
    out.verdict = start_verdict(health, instance.id, out.summary, ignore_mod_issues);
    // Asked once: the player fixes the keys or starts anyway, and this clash holds no later start.
    if (out.verdict == StartVerdict::KeyClash)
        for (const auto& issue : out.summary.issues)
            if (issue.kind == check::IssueKind::KeyClash) {
                health.answer_key_clash(instance.id, issue.key);
                break;
            }
    co_return out;
}

}  // namespace zorvanta_launcher_lib::commands::launch
