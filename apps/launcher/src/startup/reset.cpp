#include "startup/reset.hpp"

#include <fstream>
#include <thread>

#include "zr_auth/store.hpp"
#include "zr_data/reset.hpp"
#include "zr_desktop/process.hpp"
#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::reset {
namespace fs = std::filesystem;
namespace {

constexpr const char* target = "zorvanta_launcher_lib::reset";

struct Lists {
    fs::path accounts, diz_accounts, cloud_copies, social;
};

Lists lists_in(const fs::path& folder) {
    return {folder / "accounts.json", folder / "diz-accounts.json", folder / "cloud-diz-copies.json", folder / "social-session"};
}

void wait_for_asker(const zr_data::reset::AskedBy& asker, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        auto started = zr_desktop::process_alive(asker.pid);
        if (!started || *started != asker.start_time) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Removes the secrets the lists name: (removed, failed).
std::pair<std::uint64_t, std::uint64_t> clean_secrets(SecretCleanup& secrets, const fs::path& accounts_file,
                                                      const fs::path& diz_accounts_file, const fs::path& copies_file) {
    std::uint64_t removed = 0, failed = 0;
    if (auto loaded = zr_auth::store::load_accounts_file(accounts_file)) {
        for (const auto& account : loaded->accounts) {
            if (secrets.delete_account_session(account)) ++removed;
            else ++failed;
        }
    }
    auto [diz_removed, diz_failed] = secrets.forget_diz_logins(diz_accounts_file);
    removed += diz_removed;
    failed += diz_failed;
    secrets.forget_cloud_copies(copies_file);
    secrets.forget_social_session();
    return {removed, failed};
}

// Moves the lists the keychain clean-up needs out of the reset's way, so that a later start
// with a usable keychain can finish it. A move that fails leaves that list to the reset.
void keep_lists(const fs::path& data_dir, std::int64_t at_ms) {
    auto folder = data_dir / pending_secrets_folder / std::to_string(at_ms);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return;
    auto lists = lists_in(folder);
    auto keep = [](const fs::path& from, const fs::path& to) {
        std::error_code ignored;
        if (fs::exists(from, ignored) && !fs::exists(to, ignored)) fs::rename(from, to, ignored);
    };
    keep(data_dir / "accounts.json", lists.accounts);
    keep(data_dir / "diz" / "accounts.json", lists.diz_accounts);
    keep(data_dir / "cloud-diz" / "copies.json", lists.cloud_copies);
    std::ofstream(lists.social) << "";
}

std::optional<Deferred> finish_deferred(const fs::path& data_dir, SecretCleanup& secrets) {
    auto folder = data_dir / pending_secrets_folder;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    if (!secrets.available()) return Deferred{false, 0, 0};
    // One folder per reset that had to leave its secrets behind.
    Deferred done{true, 0, 0};
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        auto lists = lists_in(it->path());
        auto [removed, failed] = clean_secrets(secrets, lists.accounts, lists.diz_accounts, lists.cloud_copies);
        done.secrets += removed;
        done.secrets_kept += failed;
    }
    fs::remove_all(folder, error);
    return done;
}

}  // namespace

StartReset carry_out(const fs::path& data_dir, SecretCleanup& secrets, std::uint32_t own_pid, std::chrono::milliseconds wait_limit) {
    StartReset result;
    result.deferred = finish_deferred(data_dir, secrets);

    auto request = zr_data::reset::read_request(data_dir);
    if (!request) return result;

    if (zr_data::reset::was_applied(data_dir, *request)) {
        bool dropped = zr_data::reset::drop_request(data_dir);
        if (dropped) zr_data::reset::clear_applied_mark(data_dir);
        result.repeat = Repeat{request->at_ms, dropped};
        return result;
    }

    if (request->asked_by && request->asked_by->pid != own_pid) wait_for_asker(*request->asked_by, wait_limit);

    Outcome outcome;
    outcome.at_ms = request->at_ms;
    if (secrets.available()) {
        auto [removed, failed] = clean_secrets(secrets, data_dir / "accounts.json", data_dir / "diz" / "accounts.json",
                                               data_dir / "cloud-diz" / "copies.json");
        outcome.secrets = removed;
        outcome.secrets_kept = failed;
    } else {
        keep_lists(data_dir, request->at_ms);
        outcome.secrets_deferred = true;
    }

    auto report = zr_data::reset::apply_reset(data_dir);
    outcome.files = report.files;
    outcome.bytes = report.bytes;
    outcome.files_in_use = report.kept;

    // Marked before the request is dropped: a request that cannot be dropped must not reset
    // again at every start, removing accounts added since.
    auto marked = zr_data::reset::mark_applied(data_dir, *request);
    if (zr_data::reset::drop_request(data_dir)) {
        zr_data::reset::clear_applied_mark(data_dir);
    } else {
        outcome.request_stuck = true;
        outcome.mark_failed = !marked;
    }
    result.outcome = outcome;
    return result;
}

void log_outcome(const StartReset& result) {
    if (result.deferred) {
        if (result.deferred->finished)
            ZR_INFO(target, "removed the secrets an earlier reset left in the keychain", {"secrets", result.deferred->secrets},
                    {"secrets_kept", result.deferred->secrets_kept});
        else
            ZR_WARN(target, "the keychain is still unavailable; secrets of an earlier reset stay until it can be opened");
    }
    if (result.repeat) {
        ZR_WARN(target, "a reset request that was already carried out is still there; not resetting again",
                {"atMs", result.repeat->at_ms}, {"dropped", result.repeat->dropped});
    }
    if (!result.outcome) return;
    const auto& outcome = *result.outcome;
    ZR_INFO(target, "the launcher was reset: accounts, settings and logs removed, the game kept", {"files", outcome.files},
            {"bytes", outcome.bytes}, {"files_in_use", outcome.files_in_use}, {"secrets", outcome.secrets},
            {"secrets_kept", outcome.secrets_kept});
    if (outcome.secrets_deferred)
        ZR_WARN(target, "the keychain is unavailable: stored sessions stay in it until a later start can remove them",
                {"kept_in", std::string(pending_secrets_folder)});
    if (outcome.request_stuck && !outcome.mark_failed)
        ZR_WARN(target, "the reset request could not be dropped; it is marked as done so it will not reset again");
    if (outcome.request_stuck && outcome.mark_failed)
        ZR_ERROR(target, "the reset request could neither be dropped nor marked as done; the next start resets again",
                 {"request", std::string(zr_data::reset::request_file_name)});
}

}  // namespace zorvanta_launcher_lib::reset
