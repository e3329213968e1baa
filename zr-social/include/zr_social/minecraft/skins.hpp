// The community skin service for username accounts: everything the launcher knows of it in one
// object under one lock (never held across a request), and the operations behind the page's
// commands: the overview and the panel's view, premium lookups and picked files kept as
// choices, skin changes, the Discord link and its jobs, and the change listener's events.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zr_social/minecraft/store.hpp"
#include "zr_social/minecraft/wire.hpp"
#include "zr_social/service.hpp"

namespace zr_rt {
class Clock;
}
namespace zr_auth::mojang_lookup {
class MojangLookup;
}

namespace zr_social::minecraft {

using zr_auth::model::SkinVariant;

struct LauncherAccount {
    std::string id;  // lower-case hyphenated UUID text
    std::string name;
    bool operator==(const LauncherAccount&) const = default;
};

using ChangeListener = std::function<void(const view::ZorvantaSkinChange&)>;
using AccountsProvider = std::function<std::vector<LauncherAccount>()>;

struct SkinsSettings {
    std::filesystem::path store_folder;     // "skins/zorvanta" of the data folder
    std::filesystem::path versions_folder;  // the installed game versions, for default skins
    ChangeListener on_change;
    AccountsProvider accounts;
    // Whether the game this launcher started is on the community's servers now.
    std::function<bool()> on_zorvanta;
    // How often a followed job is asked for while it is open.
    std::chrono::milliseconds follow_interval{std::chrono::seconds(5)};
};

// A checked skin kept for a later save.
struct KeptChoice {
    view::ZorvantaSkinChoice view;
    std::variant<wire::PngSource, wire::PremiumSource> source;
    store::Bytes picture;  // normalized, base layer opaque
};

// A followed job: its kind, the account it was made for, and what it saves when sent from here.
struct FollowedJob {
    view::ZorvantaSkinJobKind kind = view::ZorvantaSkinJobKind::Skin;
    std::optional<LauncherAccount> account;
    std::optional<std::string> picture;
    std::optional<SkinVariant> variant;
};

class ZorvantaSkins : public std::enable_shared_from_this<ZorvantaSkins> {
public:
    ZorvantaSkins(std::shared_ptr<service::SocialService> social,
                  std::shared_ptr<zr_auth::mojang_lookup::MojangLookup> lookup, SkinsSettings settings,
                  const zr_rt::Clock& clock);

    struct Memory {
        bool shown = false;
        std::optional<std::uint64_t> session_id;
        std::optional<wire::McState> state;
        std::optional<std::int64_t> link_retry_at;
        std::optional<std::chrono::steady_clock::time_point> last_background_read;
        std::map<std::string, FollowedJob> followed;
        std::deque<KeptChoice> choices;
        std::uint64_t choice_counter = 0;
        std::deque<std::pair<std::string, store::Bytes>> pictures;  // by texture, oldest first
    };

    // Runs `f` on the memory under the lock; `f` must not wait.
    template <class F>
    auto locked(F&& f) {
        std::lock_guard lock(mutex_);
        return f(memory_);
    }

    service::SocialService& social() { return *social_; }
    const std::shared_ptr<zr_auth::mojang_lookup::MojangLookup>& lookup() const { return lookup_; }
    const SkinsSettings& settings() const { return settings_; }
    const zr_rt::Clock& clock() const { return clock_; }
    // Tells the change listener, never under the lock.
    void notify(const view::ZorvantaSkinChange& change) const;
    std::int64_t unix_now() const;

    static constexpr std::size_t kept_choices = 16;
    static constexpr std::size_t kept_pictures = 16;
    static constexpr std::chrono::seconds background_read_gap{60};

private:
    std::shared_ptr<service::SocialService> social_;
    std::shared_ptr<zr_auth::mojang_lookup::MojangLookup> lookup_;
    SkinsSettings settings_;
    const zr_rt::Clock& clock_;
    std::mutex mutex_;
    Memory memory_;
    std::once_flag tidy_once_;

    friend void store::tidy_once(const std::shared_ptr<ZorvantaSkins>& skins);
};

// ---- The memory -------------------------------------------------------------------------------

// The current session; a new one empties what was learned of the old one.
std::optional<service::SocialSession> current_session(ZorvantaSkins& skins);
// True when the state of that (still current) session changed.
bool apply_state(ZorvantaSkins& skins, std::uint64_t session_id, wire::McState state);
// 401 ends the session; 429 "link_tries" sets the link retry time.
void check_session_error(ZorvantaSkins& skins, std::uint64_t session_id, const wire::McError& error);
std::string keep_choice(ZorvantaSkins& skins, KeptChoice choice);
void set_entry_points_shown(ZorvantaSkins& skins, bool shown);
std::string picture_data_url(const store::Bytes& png);

// The page's view of a job; none for a job without a kind.
std::optional<view::ZorvantaSkinJob> job_view(const wire::McJob& job, const FollowedJob* followed);
// Follows the job (until it is seen closed) and answers its view.
view::ZorvantaSkinJob track_job(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id,
                                const wire::McJob& job, view::ZorvantaSkinJobKind kind, FollowedJob followed);
// A followed job seen closed: its pending skin settled, then (in a task) the state read again
// and the listener told "job".
void handle_closed_job(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const wire::McJob& job);
void settle_closed_jobs(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const wire::McState& state);
// A skin-service message of the presence connection of that session: a closed followed job goes
// to the job handling, a link made elsewhere tells the listener "linked", anything else "state".
void on_presence_message(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const wire::McMessage& message);

// ---- The page's operations --------------------------------------------------------------------

view::ZorvantaSkinOverview overview(const std::shared_ptr<ZorvantaSkins>& skins);
boost::asio::awaitable<void> refresh_state(std::shared_ptr<ZorvantaSkins> skins);
boost::asio::awaitable<view::ZorvantaSkinView> skin_state(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account);
boost::asio::awaitable<view::ZorvantaSkinView> state_overview(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account,
                                                              std::optional<wire::McState> state,
                                                              view::ZorvantaSkinAccess access);
boost::asio::awaitable<view::ZorvantaSkinLookup> lookup_skin(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account,
                                                             std::string name);
boost::asio::awaitable<view::ZorvantaSkinPick> pick_file(std::shared_ptr<ZorvantaSkins> skins, std::filesystem::path path);
// The premium skin of the name, else the game's default skin from a client jar; none without
// either.
boost::asio::awaitable<std::optional<view::ZorvantaSkinLook>> default_look(std::shared_ptr<ZorvantaSkins> skins,
                                                                           std::string name);
boost::asio::awaitable<view::ZorvantaSkinOutcome> save(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account,
                                                       view::ZorvantaSkinSave save);
boost::asio::awaitable<view::ZorvantaSkinOutcome> link(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account,
                                                       std::string pin);
boost::asio::awaitable<view::ZorvantaSkinOutcome> unlink(std::shared_ptr<ZorvantaSkins> skins);
boost::asio::awaitable<void> link_check(std::shared_ptr<ZorvantaSkins> skins);
// True when the job is gone (cancelled now, or unknown to the service), false once the bot has
// taken it; any other failure is the error (401 "session" while signed out).
boost::asio::awaitable<std::expected<bool, wire::McError>> cancel_job(std::shared_ptr<ZorvantaSkins> skins,
                                                                      std::string job_id);

}  // namespace zr_social::minecraft

namespace zr_social::service {
// The refusal the page shows for a failed link, unlink or skin change.
minecraft::view::ZorvantaSkinRefusal skin_refusal_from_error(const minecraft::wire::McError& error);
}  // namespace zr_social::service
