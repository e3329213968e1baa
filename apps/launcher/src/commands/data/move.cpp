#include "commands/data/move.hpp"

#include <cstdlib>
#include <mutex>

#include "commands/data/jobs.hpp"
#include "startup/identity.hpp"
#include "startup/shell.hpp"
#include "state/app_state.hpp"
#include "zr_data/relocate.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::data {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace relocate = zr_data::relocate;
using error::CmdError;

namespace {

constexpr const char* data_log_target = "zorvanta_launcher_lib::commands::data";

std::expected<std::shared_ptr<state::AppState>, CmdError> data_app_state() {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    return state;
}

bool data_folder_pinned() {
    const char* value = std::getenv("ZORVANTA_LAUNCHER_DATA_DIR");
    return value != nullptr && value[0] != '\0';
}

std::optional<fs::path> current_pointer_path() { return pointer_path(identity::current().identifier); }

CmdError refusal(const char* code, std::string_view english, std::string_view turkish, const char* details) {
    return CmdError::make(code, error::pick(english, turkish), details);
}

std::mutex restart_mutex;
std::function<void()> restart_override;

MoveProgressView progress_view(const relocate::MoveProgress& progress) {
    MoveProgressView view;
    view.stage = std::string(relocate::to_string(progress.stage));
    view.done_bytes = progress.done_bytes;
    view.total_bytes = progress.total_bytes;
    view.done_files = progress.done_files;
    view.total_files = progress.total_files;
    return view;
}

asio::awaitable<void> discard_copy(fs::path target, bool created) {
    auto removal = [target, created] { relocate::remove_partial_copy(target, created); };
    try {
        auto job = zr_rt::spawn_blocking(removal);
        co_await std::move(job);
    } catch (const std::exception& failure) {
        ZR_WARN(data_log_target, "could not remove the partial copy", {"target", target}, {"error", failure.what()});
    }
}

}  // namespace

std::expected<void, CmdError> check_move_allowed(state::AppState& state) {
    if (data_folder_pinned())
        return std::unexpected(refusal("TASI-SABIT", "This install keeps the data folder in a fixed place, so it can't be moved from here.",
                                       "Bu kurulumda veri klasörünün yeri sabit, buradan taşınamaz.",
                                       "ZORVANTA_LAUNCHER_DATA_DIR is set"));
    bool game = false;
    {
        std::lock_guard lock(state.running_games_mutex);
        game = !state.running_games.empty();
    }
    if (game)
        return std::unexpected(refusal("TASI-OYUN", "You can't move the data folder while the game is open. Close the game first.",
                                       "Oyun açıkken veri klasörü taşınamaz. Önce oyunu kapat.", "a game is running"));
    bool preparing = false;
    {
        std::lock_guard lock(state.preparing_launch_mutex);
        preparing = state.preparing_launch.has_value();
    }
    if (preparing)
        return std::unexpected(refusal("TASI-HAZIRLIK",
                                       "You can't move the data folder while a game is getting ready. Wait for it to finish.",
                                       "Oyun hazırlanırken veri klasörü taşınamaz. Bitmesini bekle.", "a launch is being prepared"));
    if (state.diz && state.diz->any_active())
        return std::unexpected(refusal("TASI-DIZ", "You can't move the data folder while DIZ accounts are running. Stop them all first.",
                                       "DIZ hesapları çalışırken veri klasörü taşınamaz. Önce hepsini durdur.",
                                       "DIZ sessions are active"));
    bool busy = (state.content_jobs && state.content_jobs->busy()) || (state.library_jobs && state.library_jobs->busy()) ||
                (state.java && state.java->job_running());
    if (busy)
        return std::unexpected(refusal("TASI-ISLEM", "An install or backup is running in the background. Try again when it's done.",
                                       "Arka planda bir kurulum ya da yedekleme sürüyor. Bitince tekrar dene.",
                                       "a content or library job is running"));
    return {};
}

CmdError move_error(const zr_data::Error& failure) {
    auto details = zr_data::to_string(failure);
    auto make = [&](const char* code, std::string_view english, std::string_view turkish) {
        return CmdError::make(code, error::pick(english, turkish), details);
    };
    auto general = [&] {
        return make("TASI", "Couldn't move the data folder. Your data is still in its old place.",
                    "Veri klasörü taşınamadı. Verilerin eski yerinde duruyor.");
    };
    switch (failure.kind) {
        case zr_data::ErrorKind::Move:
            switch (failure.reason) {
                case zr_data::MoveReason::NotAbsolute:
                case zr_data::MoveReason::NotAFolder:
                    return make("TASI-HEDEF", "That's not a folder. Pick another folder.", "Seçilen yer bir klasör değil. Başka bir klasör seç.");
                case zr_data::MoveReason::Same: return make("TASI-AYNI", "Your data is already in this folder.", "Verilerin zaten bu klasörde.");
                case zr_data::MoveReason::InsideCurrent:
                    return make("TASI-ICERIDE", "The new place can't be inside the current data folder. Pick another folder.",
                                "Yeni yer, şu anki veri klasörünün içinde olamaz. Başka bir klasör seç.");
                case zr_data::MoveReason::ContainsCurrent:
                    return make("TASI-KAPSIYOR", "The new place can't contain the current data folder. Pick another folder.",
                                "Yeni yer, şu anki veri klasörünü içeremez. Başka bir klasör seç.");
                case zr_data::MoveReason::NotEmpty:
                    return make("TASI-DOLU", "There's already a ZorvantaLauncher folder with files in it there. Pick another folder.",
                                "Seçtiğin yerde içi dolu bir ZorvantaLauncher klasörü var. Başka bir klasör seç.");
                case zr_data::MoveReason::NotWritable:
                    return make("TASI-YAZILAMIYOR", "The launcher can't write to that folder. Pick another folder.",
                                "Seçtiğin klasöre yazılamıyor. Başka bir klasör seç.");
            }
            return general();
        case zr_data::ErrorKind::NoSpace:
            return make("TASI-YER", "That disk doesn't have enough free space. Free up space or pick another disk.",
                        "Seçtiğin diskte yeterli boş alan yok. Yer aç ya da başka bir disk seç.");
        case zr_data::ErrorKind::Io:
            if (failure.source == std::errc::no_space_on_device || failure.source.value() == EDQUOT)
                return make("TASI-YER", "The disk filled up while copying. Your data is still in its old place.",
                            "Kopyalarken disk doldu. Verilerin eski yerinde duruyor.");
            if (failure.source == std::errc::permission_denied || failure.source == std::errc::operation_not_permitted)
                return make("TASI-ERISIM",
                            "Some files couldn't be copied. Another program may be using them. Close other programs and try "
                            "again. Your data is still in its old place.",
                            "Bazı dosyalar kopyalanamadı, başka bir program kullanıyor olabilir. Diğer programları kapatıp "
                            "tekrar dene. Verilerin eski yerinde duruyor.");
            return general();
        case zr_data::ErrorKind::Cancelled:
            return make("IPTAL", "Move cancelled. Your data is still in its old place.", "Taşıma iptal edildi. Verilerin eski yerinde duruyor.");
        case zr_data::ErrorKind::Differs:
            return make("TASI-DOGRULAMA", "The copied files couldn't be checked. Your data is still in its old place. Try again.",
                        "Kopyalanan dosyalar doğrulanamadı. Verilerin eski yerinde duruyor, tekrar dene.");
        case zr_data::ErrorKind::Link:
            if (failure.to_folder)
                return make("TASI-BAGLANTI",
                            "A folder link in the data folder couldn't be made in the new place. Your data is still in its old place.",
                            "Veri klasöründeki bir klasör bağlantısı yeni yerde oluşturulamadı. Verilerin eski yerinde duruyor.");
            return make("TASI-BAGLANTI",
                        "A file link in the data folder couldn't be made in the new place. Your data is still in its old place.",
                        "Veri klasöründeki bir dosya bağlantısı yeni yerde oluşturulamadı. Verilerin eski yerinde duruyor.");
        case zr_data::ErrorKind::Zip:
        case zr_data::ErrorKind::Json: return general();
    }
    return general();
}

asio::awaitable<std::expected<DataOverview, CmdError>> overview() {
    auto state = data_app_state();
    if (!state) co_return std::unexpected(state.error());
    auto data = (*state)->data_dir();
    zr_data::Usage usage;
    try {
        auto measure = [data] { return relocate::overview_sizes(data); };
        auto job = zr_rt::spawn_blocking(measure);
        usage = co_await std::move(job);
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
    DataOverview view;
    view.root = data.string();
    view.cache_bytes = usage.cache;
    view.logs_bytes = usage.logs;
    view.free_bytes = usage.free;
    bool pinned = data_folder_pinned();
    view.movable = !pinned;
    if (!pinned) {
        if (auto path = current_pointer_path())
            if (auto pointer = relocate::read_pointer(*path)) {
                std::error_code error;
                if (!fs::is_directory(pointer->root, error)) view.unreachable = pointer->root.string();
            }
    }
    co_return view;
}

asio::awaitable<std::expected<MovePlanView, CmdError>> plan(std::string picked) {
    auto state = data_app_state();
    if (!state) co_return std::unexpected(state.error());
    if (auto allowed = check_move_allowed(**state); !allowed) co_return std::unexpected(allowed.error());
    auto current = (*state)->data_dir();
    auto planning = [current, picked]() -> std::expected<MovePlanView, CmdError> {
        auto plan = relocate::plan_move(current, fs::path(picked));
        if (!plan) return std::unexpected(move_error(plan.error()));
        MovePlanView view;
        view.from = plan->from.string();
        view.target = plan->target.string();
        view.total_bytes = plan->total_bytes;
        view.file_count = plan->file_count;
        view.free_bytes = plan->free_bytes;
        view.enough_space = plan->enough_space;
        return view;
    };
    try {
        auto job = zr_rt::spawn_blocking(planning);
        auto answer = co_await std::move(job);
        co_return answer;
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
}

asio::awaitable<std::expected<void, CmdError>> start(std::string picked, std::function<void(const MoveProgressView&)> progress,
                                                      std::function<void()> restart) {
    auto state = data_app_state();
    if (!state) co_return std::unexpected(state.error());
    if (auto allowed = check_move_allowed(**state); !allowed) co_return std::unexpected(allowed.error());
    auto pointer = current_pointer_path();
    if (!pointer)
        co_return std::unexpected(refusal("TASI-AYAR", "The new place can't be saved: no settings folder was found on this computer.",
                                          "Yeni yer kaydedilemiyor, bu bilgisayarda ayar klasörü bulunamadı.", "no OS config folder"));
    CancelToken token;
    auto guard = data_jobs()->begin(DataJobKind::Move, token);
    if (!guard) co_return std::unexpected(guard.error());
    auto current = (*state)->data_dir();
    ZR_INFO(data_log_target, "moving the data folder", {"from", current}, {"picked", picked});

    auto moving = [current, picked, token, progress]() -> std::expected<relocate::Moved, zr_data::Error> {
        auto target = relocate::check_target(current, fs::path(picked));
        if (!target) return std::unexpected(target.error());
        return relocate::move_data(
            current, *target, [token] { return token.is_cancelled(); },
            [progress](const relocate::MoveProgress& report) {
                if (progress) progress(progress_view(report));
            },
            [](const fs::path& rel) { return zr_data::is_launcher_log_file(rel); });
    };
    std::expected<relocate::Moved, zr_data::Error> moved = std::unexpected(zr_data::Error{});
    try {
        auto job = zr_rt::spawn_blocking(moving);
        moved = co_await std::move(job);
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
    if (!moved) {
        ZR_WARN(data_log_target, "data folder move failed", {"error", zr_data::to_string(moved.error())});
        co_return std::unexpected(move_error(moved.error()));
    }

    if (auto allowed = check_move_allowed(**state); !allowed) {
        co_await discard_copy(moved->target, moved->created);
        co_return std::unexpected(allowed.error());
    }
    if (token.is_cancelled()) {
        co_await discard_copy(moved->target, moved->created);
        zr_data::Error cancelled;
        cancelled.kind = zr_data::ErrorKind::Cancelled;
        co_return std::unexpected(move_error(cancelled));
    }

    auto committing = [pointer = *pointer, current, target = moved->target] { return relocate::commit_move(pointer, current, target); };
    std::expected<void, zr_data::Error> committed;
    try {
        auto job = zr_rt::spawn_blocking(committing);
        committed = co_await std::move(job);
    } catch (const std::exception& failure) {
        co_return std::unexpected(CmdError::unexpected(failure));
    }
    if (!committed) {
        co_await discard_copy(moved->target, moved->created);
        co_return std::unexpected(CmdError::make("TASI-GECIS",
                                                 error::pick("Couldn't save the new place. Your data is still in its old place.",
                                                             "Yeni yer kaydedilemedi. Verilerin eski yerinde duruyor."),
                                                 zr_data::to_string(committed.error())));
    }
    ZR_INFO(data_log_target, "data folder copied, restarting from the new place", {"to", moved->target}, {"files", moved->files},
            {"bytes", moved->bytes});
    // No cleanup, reset or second move may start before the restart.
    guard->hold_until_exit();
    if (restart) restart();
    co_return std::expected<void, CmdError>{};
}

void cancel() { data_jobs()->cancel_move(); }

void restart_after_move(std::shared_ptr<zr_shell::App> app) {
    {
        std::lock_guard lock(restart_mutex);
        if (restart_override) return restart_override();
    }
    if (!app) return;
    auto restarting = [](std::shared_ptr<zr_shell::App> app) -> asio::awaitable<void> {
        co_await zr_rt::sleep_for(std::chrono::milliseconds(1500));
        if (shell::quit_pending()) {
            ZR_INFO(data_log_target, "the window was closed during the move: quitting instead of restarting");
            app->exit(0);
            co_return;
        }
        app->run_on_main([app] { app->relaunch(); });
    };
    if (auto runtime = zr_rt::current()) zr_rt::spawn(runtime->executor(), restarting(std::move(app)), "restart after a data folder move");
}

void set_move_restart(std::function<void()> restart) {
    std::lock_guard lock(restart_mutex);
    restart_override = std::move(restart);
}

asio::awaitable<void> finish_move_at_start(fs::path pointer_path, fs::path in_use, std::optional<fs::path> default_root,
                                           std::chrono::steady_clock::duration delay) {
    co_await zr_rt::sleep_for(delay);
    auto guard = data_jobs()->begin(DataJobKind::MoveFinishing);
    if (!guard) {
        ZR_INFO(data_log_target, "another data job runs; the old data folder waits for the next start");
        co_return;
    }
    auto finishing = [pointer_path, in_use, default_root] {
        return relocate::finish_move(pointer_path, in_use, default_root, relocate::personal_folders());
    };
    std::expected<relocate::FinishOutcome, zr_data::Error> outcome = relocate::FinishOutcome{};
    try {
        auto job = zr_rt::spawn_blocking(finishing);
        outcome = co_await std::move(job);
    } catch (const std::exception& failure) {
        ZR_WARN(data_log_target, "data folder move cleanup did not run", {"error", failure.what()});
        co_return;
    }
    if (!outcome) {
        ZR_WARN(data_log_target, "could not finish the data folder move", {"error", zr_data::to_string(outcome.error())});
        co_return;
    }
    switch (outcome->kind) {
        case relocate::FinishOutcome::Kind::Nothing: break;
        case relocate::FinishOutcome::Kind::NotFromMoved:
            ZR_INFO(data_log_target, "not started from the moved data folder; finishing the move later");
            break;
        case relocate::FinishOutcome::Kind::Done:
            for (const auto& old : outcome->deleted) ZR_INFO(data_log_target, "deleted a data folder left behind by a move", {"old", old});
            for (const auto& kept : outcome->kept)
                ZR_WARN(data_log_target, "kept a data folder left behind by a move", {"old", kept.path}, {"reason", kept.reason},
                        {"retry", outcome->retry});
            break;
    }
}

}  // namespace zorvanta_launcher_lib::commands::data
