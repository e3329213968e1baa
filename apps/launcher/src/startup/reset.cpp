#include "startup/reset.hpp"

#include <algorithm>
#include <thread>
#include <tuple>

#include <nlohmann/json.hpp>

#include "state/app_state.hpp"
#include "zr_auth/store.hpp"
#include "zr_cloud_diz/copies.hpp"
#include "zr_diz/secrets.hpp"
#include "zr_diz/store.hpp"
#include "zr_keyring/keyring.hpp"
#include "zr_social/auth.hpp"
#include "zr_data/files.hpp"
#include "zr_data/reset.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/paths.hpp"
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

// The local DIZ accounts' ids, in file order; none when the file is missing, unreadable or
// does not parse.
std::vector<std::string> diz_account_ids(const fs::path& diz_accounts_file) {
    std::vector<std::string> ids;
    auto text = zr_data::read_text(diz_accounts_file);
    if (!text) return ids;
    if (auto accounts = zr_diz::store::parse_accounts(*text))
        for (auto& stored : *accounts) ids.push_back(std::move(stored.account.id));
    return ids;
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
    for (const auto& id : diz_account_ids(diz_accounts_file)) {
        if (secrets.forget_diz_login(id)) ++removed;
        else ++failed;
    }
    secrets.forget_cloud_copies(copies_file);
    secrets.forget_social_session();
    return {removed, failed};
}

template <typename Name>
void add_missing(std::vector<Name>& names, std::vector<Name> more) {
    for (auto& name : more)
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// Keeps the names of the secrets (the accounts' ids, nothing else of them) so that a later
// start with a keychain can remove them; the account lists themselves go with the reset.
// Names already waiting from an earlier reset stay in the note.
bool keep_names(const fs::path& data_dir) {
    auto note_path = data_dir / pending_secrets_note;
    PendingSecrets note = read_note(note_path).value_or(PendingSecrets{});
    if (auto loaded = zr_auth::store::load_accounts_file(data_dir / "accounts.json")) {
        std::vector<zr_auth::model::Uuid> ids;
        for (const auto& account : loaded->accounts) ids.push_back(account.id);
        add_missing(note.account_sessions, std::move(ids));
    }
    add_missing(note.diz_logins, diz_account_ids(data_dir / "diz" / "accounts.json"));
    add_missing(note.cloud_rows, zr_cloud_diz::copies::read_index(data_dir / "cloud-diz" / "copies.json").accounts);
    note.social_session = true;
    return save_note(note_path, note);
}

// Secrets left by a reset of an earlier build, which moved whole account lists aside.
std::pair<std::uint64_t, std::uint64_t> finish_legacy_lists(const fs::path& data_dir, SecretCleanup& secrets) {
    std::uint64_t removed = 0, failed = 0;
    auto folder = data_dir / legacy_pending_secrets_folder;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return {0, 0};
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        auto lists = lists_in(it->path());
        auto [done, kept] = clean_secrets(secrets, lists.accounts, lists.diz_accounts, lists.cloud_copies);
        removed += done;
        failed += kept;
    }
    fs::remove_all(folder, error);
    return {removed, failed};
}

std::optional<Deferred> finish_deferred(const fs::path& data_dir, SecretCleanup& secrets) {
    auto note_path = data_dir / pending_secrets_note;
    std::error_code error;
    bool legacy = fs::is_directory(data_dir / legacy_pending_secrets_folder, error);
    auto note = read_note(note_path);
    bool note_there = fs::exists(note_path, error);
    if (!legacy && !note_there) return std::nullopt;
    if (!secrets.available()) return Deferred{false, 0, 0};
    Deferred done{true, 0, 0};
    std::tie(done.secrets, done.secrets_kept) = finish_legacy_lists(data_dir, secrets);
    if (note) {
        for (const auto& id : note->account_sessions) {
            // The keychain names a session by its account's id alone.
            zr_auth::model::Account account;
            account.id = id;
            if (secrets.delete_account_session(account)) ++done.secrets;
            else ++done.secrets_kept;
        }
        for (const auto& id : note->diz_logins) {
            if (secrets.forget_diz_login(id)) ++done.secrets;
            else ++done.secrets_kept;
        }
        for (const auto& id : note->cloud_rows) secrets.forget_cloud_copy(id);
        if (note->social_session) secrets.forget_social_session();
    }
    // Worked through once: a removal that failed is counted, not retried for ever.
    fs::remove(note_path, error);
    return done;
}

}  // namespace

DesktopKeychain::DesktopKeychain(std::string service) : service_(std::move(service)) {}
DesktopKeychain::~DesktopKeychain() = default;

bool DesktopKeychain::available() {
    if (!probed_) {
        probed_ = true;
        store_ = state::desktop_keychain_store(service_);
        if (store_) entries_ = zr_keyring::desktop_backend(service_);
    }
    return store_ != nullptr;
}

bool DesktopKeychain::forget_diz_login(std::string_view account_id) {
    return available() && zr_diz::secrets::forget_login_commands(*entries_, account_id).has_value();
}

void DesktopKeychain::forget_cloud_copies(const fs::path& copies_file) {
    if (available()) zr_cloud_diz::copies::forget_all(copies_file, *entries_);
}

bool DesktopKeychain::forget_cloud_copy(std::string_view account_id) {
    return available() && zr_cloud_diz::copies::forget_copy(*entries_, account_id);
}

void DesktopKeychain::forget_social_session() {
    if (available()) zr_social::auth::forget_session(*entries_);
}

bool DesktopKeychain::delete_account_session(const zr_auth::model::Account& account) {
    return available() && store_->remove(account.id).has_value();
}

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
        keep_names(data_dir);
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
                {"kept_in", std::string(pending_secrets_note)});
    if (outcome.request_stuck && !outcome.mark_failed)
        ZR_WARN(target, "the reset request could not be dropped; it is marked as done so it will not reset again");
    if (outcome.request_stuck && outcome.mark_failed)
        ZR_ERROR(target, "the reset request could neither be dropped nor marked as done; the next start resets again",
                 {"request", std::string(zr_data::reset::request_file_name)});
}

}  // namespace zorvanta_launcher_lib::reset
