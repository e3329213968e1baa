#include "zr_social/minecraft/skins.hpp"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "zr_auth/avatar.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_auth/skin_png.hpp"
#include "zr_auth/store.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_social::minecraft {

namespace asio = boost::asio;
using view::ZorvantaSkinJobKind;
using view::ZorvantaSkinJobState;
using wire::McError;
using wire::McJob;
using wire::McState;

namespace {

constexpr const char* target = "zr_social::minecraft";

view::ZorvantaSkinChange state_change() { return {view::ZorvantaSkinChange::State{}}; }

view::ZorvantaSkinOutcome refused(view::ZorvantaSkinRefusalCode code) {
    return {view::ZorvantaSkinOutcome::Refused{view::ZorvantaSkinRefusal{code, {}, {}, {}}}};
}

view::ZorvantaSkinOutcome refused(const McError& error) {
    return {view::ZorvantaSkinOutcome::Refused{service::skin_refusal_from_error(error)}};
}

// Runs a background task on the installed runtime; without one (a plain caller) it is dropped.
void start_background(asio::awaitable<void> task, std::string name) {
    try {
        zr_rt::spawn(std::move(task), std::move(name));
    } catch (const std::logic_error&) {
    }
}

view::ZorvantaSkinResultCode result_code(std::string_view word) {
    static constexpr std::pair<std::string_view, view::ZorvantaSkinResultCode> codes[] = {
        {"linked", view::ZorvantaSkinResultCode::Linked},
        {"unlinked", view::ZorvantaSkinResultCode::Unlinked},
        {"applied", view::ZorvantaSkinResultCode::Applied},
        {"not_linked", view::ZorvantaSkinResultCode::NotLinked},
        {"other_account", view::ZorvantaSkinResultCode::OtherAccount},
        {"minecraft_taken", view::ZorvantaSkinResultCode::MinecraftTaken},
        {"pin_invalid", view::ZorvantaSkinResultCode::PinInvalid},
        {"pin_expired", view::ZorvantaSkinResultCode::PinExpired},
        {"paused", view::ZorvantaSkinResultCode::Paused},
        {"skin_blocked", view::ZorvantaSkinResultCode::SkinBlocked},
        {"premium_invalid", view::ZorvantaSkinResultCode::PremiumInvalid},
        {"premium_disabled", view::ZorvantaSkinResultCode::PremiumDisabled},
        {"invalid_image", view::ZorvantaSkinResultCode::InvalidImage},
        {"mineskin_busy", view::ZorvantaSkinResultCode::MineskinBusy},
        {"superseded", view::ZorvantaSkinResultCode::Superseded},
        {"timeout", view::ZorvantaSkinResultCode::Timeout},
        {"cancelled", view::ZorvantaSkinResultCode::Cancelled},
    };
    for (const auto& [known, code] : codes)
        if (known == word) return code;
    return view::ZorvantaSkinResultCode::Error;
}

bool applied(const McJob& job) {
    return job.state == ZorvantaSkinJobState::Done && job.result && job.result->code == "applied";
}

bool has_word(const std::vector<std::string>& words, std::string_view word) { return std::ranges::find(words, word) != words.end(); }

std::string trim(std::string_view text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::optional<std::string> normalized_url(const store::Bytes& png) {
    auto normal = zr_auth::skin_png::normalize_skin_png(png);
    if (!normal) return std::nullopt;
    return picture_data_url(*normal);
}

std::optional<LauncherAccount> account_named(const ZorvantaSkins& skins, const std::optional<std::string>& name) {
    if (!name || !skins.settings().accounts) return std::nullopt;
    for (auto& account : skins.settings().accounts())
        if (store::equal_ignoring_ascii_case(account.name, *name)) return account;
    return std::nullopt;
}

asio::awaitable<void> follow_job(std::shared_ptr<ZorvantaSkins> skins, std::uint64_t session_id, std::string job_id) {
    for (;;) {
        co_await zr_rt::sleep_for(skins->settings().follow_interval);
        const bool followed = skins->locked([&](auto& memory) { return memory.followed.contains(job_id); });
        auto session = skins->social().current();
        if (!followed || !session || session->id != session_id) co_return;
        auto path = wire::job_path(job_id);
        if (!path) co_return;
        auto polling = wire::send(*session, wire::Method::Get, *path, std::nullopt);
        auto answer = co_await std::move(polling);
        if (!answer) {
            if (answer.error().status == 401) check_session_error(*skins, session_id, answer.error());
            if (answer.error().status == 404) co_return;
            continue;
        }
        auto job = wire::read_job_answer(*answer);
        if (job && job->closed()) {
            handle_closed_job(skins, session_id, *job);
            co_return;
        }
    }
}

// After a followed job closed: the state read again, then the listener told.
asio::awaitable<void> report_closed_job(std::shared_ptr<ZorvantaSkins> skins, std::uint64_t session_id, McJob job,
                                        FollowedJob followed, bool undo_kept) {
    std::optional<std::uint32_t> changes_left;
    if (auto session = skins->social().current(); session && session->id == session_id) {
        auto reading = wire::get_state(*session);
        auto state = co_await std::move(reading);
        if (state) {
            changes_left = state->limits.skins_left;
            apply_state(*skins, session_id, std::move(*state));
        }
    }
    auto shown = job_view(job, &followed);
    if (!shown) co_return;
    view::ZorvantaSkinChange::Job change;
    change.job = std::move(*shown);
    if (auto account = account_named(*skins, job.name ? job.name : (followed.account ? std::optional(followed.account->name) : std::nullopt)))
        change.account_id = account->id;
    change.undo = undo_kept && changes_left.value_or(0) > 0;
    change.on_zorvanta = skins->settings().on_zorvanta && skins->settings().on_zorvanta();
    skins->notify({std::move(change)});
}

}  // namespace

ZorvantaSkins::ZorvantaSkins(std::shared_ptr<service::SocialService> social, std::shared_ptr<zr_auth::mojang_lookup::MojangLookup> lookup,
                             SkinsSettings settings, const zr_rt::Clock& clock)
    : social_(std::move(social)), lookup_(std::move(lookup)), settings_(std::move(settings)), clock_(clock) {}

void ZorvantaSkins::notify(const view::ZorvantaSkinChange& change) const {
    if (settings_.on_change) settings_.on_change(change);
}

std::int64_t ZorvantaSkins::unix_now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_.now().time_since_epoch()).count();
}

// ---- The memory -------------------------------------------------------------------------------

std::optional<service::SocialSession> current_session(ZorvantaSkins& skins) {
    auto session = skins.social().current();
    if (!session) return std::nullopt;
    skins.locked([&](auto& memory) {
        if (memory.session_id == session->id) return;
        memory.session_id = session->id;
        memory.state.reset();
        memory.followed.clear();
        memory.link_retry_at.reset();
        memory.last_background_read.reset();
    });
    return session;
}

bool apply_state(ZorvantaSkins& skins, std::uint64_t session_id, McState state) {
    return skins.locked([&](auto& memory) {
        if (memory.session_id != session_id) return false;
        const bool changed = !memory.state || *memory.state != state;
        memory.state = std::move(state);
        return changed;
    });
}

void check_session_error(ZorvantaSkins& skins, std::uint64_t session_id, const McError& error) {
    if (error.status == 401) skins.social().end_session(session_id);
    if (error.status == 429 && error.item == "link_tries") {
        const auto wait = static_cast<std::int64_t>(std::min<std::uint64_t>(error.retry_after.value_or(3600), 86'400 * 365));
        const auto now = skins.unix_now();
        skins.locked([&](auto& memory) {
            if (memory.session_id == session_id) memory.link_retry_at = now + wait;
        });
    }
}

std::string keep_choice(ZorvantaSkins& skins, KeptChoice choice) {
    return skins.locked([&](auto& memory) {
        choice.view.id = "c" + std::to_string(++memory.choice_counter);
        std::string id = choice.view.id;
        memory.choices.push_back(std::move(choice));
        while (memory.choices.size() > ZorvantaSkins::kept_choices) memory.choices.pop_front();
        return id;
    });
}

void set_entry_points_shown(ZorvantaSkins& skins, bool shown) {
    const bool changed = skins.locked([&](auto& memory) { return std::exchange(memory.shown, shown) != shown; });
    if (changed) skins.notify(state_change());
}

std::string picture_data_url(const store::Bytes& png) { return "data:image/png;base64," + wire::base64(png); }

void store::tidy_once(const std::shared_ptr<ZorvantaSkins>& skins) {
    std::call_once(skins->tidy_once_, [&] {
        std::vector<store::StoredAccount> accounts;
        if (skins->settings().accounts)
            for (auto& account : skins->settings().accounts()) accounts.push_back({account.id, account.name});
        std::thread([folder = skins->settings().store_folder, accounts = std::move(accounts)] {
            store::tidy_store(folder, accounts);
        }).detach();
    });
}

std::optional<view::ZorvantaSkinJob> job_view(const McJob& job, const FollowedJob* followed) {
    auto kind = job.kind;
    if (!kind && followed) kind = followed->kind;
    if (!kind) return std::nullopt;
    view::ZorvantaSkinJob shown;
    shown.id = job.id;
    shown.kind = *kind;
    shown.state = job.state;
    shown.name = job.name;
    if (job.source == "png") shown.source = view::ZorvantaSkinKind::Png;
    if (job.source == "premium") shown.source = view::ZorvantaSkinKind::Premium;
    if (job.source == "default") shown.source = view::ZorvantaSkinKind::Default;
    if (job.closed()) {
        view::ZorvantaSkinResult result;
        if (!job.result || job.result->code.empty())
            result.code = job.state == ZorvantaSkinJobState::Cancelled ? view::ZorvantaSkinResultCode::Cancelled
                                                                       : view::ZorvantaSkinResultCode::Error;
        else
            result.code = result_code(job.result->code);
        if (result.code == view::ZorvantaSkinResultCode::OtherAccount && job.result->name) result.name = job.result->name;
        if (result.code == view::ZorvantaSkinResultCode::SkinBlocked) result.until = job.result->until;
        shown.result = std::move(result);
    }
    if (followed) {
        shown.picture = followed->picture;
        shown.variant = followed->variant;
    }
    shown.created_at_ms = job.created_at;
    shown.updated_at_ms = job.updated_at;
    return shown;
}

view::ZorvantaSkinJob track_job(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const McJob& job,
                                ZorvantaSkinJobKind kind, FollowedJob followed) {
    followed.kind = job.kind.value_or(kind);
    auto shown = job_view(job, &followed).value();
    const bool current = skins->locked([&](auto& memory) {
        if (memory.session_id != session_id) return false;
        memory.followed[job.id] = followed;
        return true;
    });
    if (!current) return shown;
    if (job.closed())
        handle_closed_job(skins, session_id, job);
    else
        start_background(follow_job(skins, session_id, job.id), "zorvanta skin job");
    return shown;
}

void handle_closed_job(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const McJob& job) {
    auto followed = skins->locked([&](auto& memory) -> std::optional<FollowedJob> {
        auto found = memory.followed.find(job.id);
        if (found == memory.followed.end()) return std::nullopt;
        auto entry = std::move(found->second);
        memory.followed.erase(found);
        return entry;
    });
    if (!followed) return;
    bool undo_kept = false;
    const auto& folder = skins->settings().store_folder;
    if (followed->account && followed->kind == ZorvantaSkinJobKind::Skin) {
        if (applied(job)) {
            auto moved = store::apply_pending(folder, followed->account->id, followed->account->name, job.id, job.result->texture);
            if (!moved)
                ZR_INFO(target, "the applied Zorvanta skin is not kept here", {"error", moved.error().message()});
            else if (*moved)
                if (auto kept = store::load_record(folder, followed->account->id, followed->account->name))
                    undo_kept = store::can_undo(folder, followed->account->id, *kept);
        } else {
            store::forget_pending_skin(folder, followed->account->id, job.id);
        }
    }
    start_background(report_closed_job(skins, session_id, job, std::move(*followed), undo_kept), "zorvanta skin job closed");
}

void settle_closed_jobs(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const McState& state) {
    for (const auto& job : state.jobs) {
        if (!job.closed()) continue;
        const bool followed = skins->locked([&](auto& memory) { return memory.followed.contains(job.id); });
        if (followed) handle_closed_job(skins, session_id, job);
    }
}

void on_presence_message(const std::shared_ptr<ZorvantaSkins>& skins, std::uint64_t session_id, const wire::McMessage& message) {
    auto session = current_session(*skins);
    if (!session || session->id != session_id) return;
    const auto& link = message.link;
    struct Seen {
        bool followed_closed = false;
        bool linked_before = false;
    };
    // A link the message names stands in the learned state from now on.
    const auto seen = skins->locked([&](auto& memory) {
        Seen found;
        if (message.job) found.followed_closed = message.job->closed() && memory.followed.contains(message.job->id);
        if (memory.session_id != session_id || !memory.state || link.state == view::ZorvantaLinkState::Unknown) return found;
        const auto& before = memory.state->link;
        found.linked_before = before.state == view::ZorvantaLinkState::Linked && before.name && link.name &&
                              store::equal_ignoring_ascii_case(*before.name, *link.name);
        memory.state->link = link;
        return found;
    });
    if (seen.followed_closed) {
        handle_closed_job(skins, session_id, *message.job);
        return;
    }
    if (!message.job && link.state == view::ZorvantaLinkState::Linked && link.name && !seen.linked_before) {
        skins->notify({view::ZorvantaSkinChange::Linked{*link.name}});
        return;
    }
    skins->notify(state_change());
}

void store::applied_skin(ZorvantaSkins& skins, const LauncherAccount& account, const McState& state) {
    const auto& folder = skins.settings().store_folder;
    auto kept = store::load_record(folder, account.id, account.name);
    if (!kept || !kept->pending) return;
    const auto job_id = kept->pending->job;
    if (skins.locked([&](auto& memory) { return memory.followed.contains(job_id); })) return;
    auto job = std::ranges::find(state.jobs, job_id, &McJob::id);
    if (job == state.jobs.end() || !job->closed()) return;
    if (job->kind == ZorvantaSkinJobKind::Skin && applied(*job)) {
        if (auto moved = store::apply_pending(folder, account.id, account.name, job_id, job->result->texture); !moved)
            ZR_INFO(target, "the applied Zorvanta skin is not kept here", {"error", moved.error().message()});
    } else {
        store::forget_pending_skin(folder, account.id, job_id);
    }
}

std::optional<store::Bytes> store::load(ZorvantaSkins& skins, std::string_view account_id, std::string_view name) {
    if (!skins.locked([](auto& memory) { return memory.shown; })) return std::nullopt;
    const auto& folder = skins.settings().store_folder;
    auto kept = read_record(folder, account_id);
    if (!kept || !kept->current || !equal_ignoring_ascii_case(kept->name, name)) return std::nullopt;
    return read_picture(folder, account_id, KeptPicture::Current);
}

// ---- The page's operations --------------------------------------------------------------------

view::ZorvantaSkinOverview overview(const std::shared_ptr<ZorvantaSkins>& skins) {
    view::ZorvantaSkinOverview answer;
    auto session = current_session(*skins);
    const auto now = skins->clock().steady_now();
    bool start = false;
    skins->locked([&](auto& memory) {
        answer.shown = memory.shown;
        if (!session || memory.session_id != session->id) return;
        std::optional<std::vector<std::string>> features = memory.state ? std::optional(memory.state->features) : session->features;
        if (features) answer.service = view::ZorvantaSkinService{has_word(*features, "mcLink"), has_word(*features, "skins")};
        if (memory.state) answer.link = memory.state->link;
        const bool wanted = !features || has_word(*features, "mcLink") || has_word(*features, "skins");
        const bool recent = memory.last_background_read &&
                            (now < *memory.last_background_read || now - *memory.last_background_read < ZorvantaSkins::background_read_gap);
        if (memory.shown && wanted && !memory.state && !recent) {
            memory.last_background_read = now;
            start = true;
        }
    });
    if (start) start_background(refresh_state(skins), "zorvanta skin state");
    return answer;
}

asio::awaitable<void> refresh_state(std::shared_ptr<ZorvantaSkins> skins) {
    auto session = current_session(*skins);
    if (!session) co_return;
    auto reading = wire::get_state(*session);
    auto state = co_await std::move(reading);
    if (!state) {
        check_session_error(*skins, session->id, state.error());
        co_return;
    }
    if (!apply_state(*skins, session->id, *state)) co_return;
    settle_closed_jobs(skins, session->id, *state);
    skins->notify(state_change());
}

asio::awaitable<view::ZorvantaSkinView> skin_state(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account) {
    store::tidy_once(skins);
    auto session = current_session(*skins);
    if (!session) {
        auto building = state_overview(skins, std::move(account), std::nullopt, view::ZorvantaSkinAccess::SignedOut);
        co_return co_await std::move(building);
    }
    auto reading = wire::get_state(*session);
    auto fetched = co_await std::move(reading);
    std::optional<McState> used;
    view::ZorvantaSkinAccess access = view::ZorvantaSkinAccess::Unreachable;
    if (fetched) {
        if (apply_state(*skins, session->id, *fetched)) settle_closed_jobs(skins, session->id, *fetched);
        store::applied_skin(*skins, account, *fetched);
        access = !has_word(fetched->features, "skins") ? view::ZorvantaSkinAccess::Off
                 : fetched->health.bot                 ? view::ZorvantaSkinAccess::Ready
                                                       : view::ZorvantaSkinAccess::Unreachable;
        used = std::move(*fetched);
    } else {
        const auto& error = fetched.error();
        check_session_error(*skins, session->id, error);
        used = skins->locked([&](auto& memory) { return memory.session_id == session->id ? memory.state : std::nullopt; });
        if (error.status == 401 || (error.status == 403 && error.code == "account_restricted"))
            access = view::ZorvantaSkinAccess::Session;
        else if (error.status == 404 || (error.status == 503 && error.reason == "off"))
            access = view::ZorvantaSkinAccess::Off;
    }
    auto building = state_overview(skins, std::move(account), std::move(used), access);
    co_return co_await std::move(building);
}

asio::awaitable<view::ZorvantaSkinView> state_overview(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account,
                                                       std::optional<McState> state, view::ZorvantaSkinAccess access) {
    const auto& folder = skins->settings().store_folder;
    auto kept = store::load_record(folder, account.id, account.name);
    view::ZorvantaSkinView shown;
    shown.account_id = account.id;
    shown.name = account.name;
    shown.access = access;
    shown.server_away = state && !state->health.server;
    shown.link = state ? state->link : view::ZorvantaLink{view::ZorvantaLinkState::Unknown, {}, {}, {}};
    if (state && state->skin && state->link.state == view::ZorvantaLinkState::Linked && state->link.name &&
        store::equal_ignoring_ascii_case(*state->link.name, account.name)) {
        const auto& skin = *state->skin;
        view::ZorvantaSkin worn{skin.kind, skin.variant, skin.premium, skin.at, skin.by, std::nullopt};
        if (skin.kind != view::ZorvantaSkinKind::Default) {
            std::optional<std::string> kept_texture;
            bool kept_picture = kept && kept->current && !std::holds_alternative<wire::DefaultSource>(*kept->current);
            if (kept_picture) {
                if (const auto* png = std::get_if<store::KeptPng>(&*kept->current)) kept_texture = png->texture;
                if (const auto* premium = std::get_if<wire::PremiumSource>(&*kept->current)) kept_texture = premium->texture;
            }
            if (kept_picture && (!skin.texture || kept_texture == skin.texture)) {
                if (auto copy = store::read_picture(folder, account.id, store::KeptPicture::Current)) worn.picture = normalized_url(*copy);
            } else if (skin.texture) {
                auto cached = skins->locked([&](auto& memory) -> std::optional<store::Bytes> {
                    for (const auto& [texture, bytes] : memory.pictures)
                        if (texture == *skin.texture) return bytes;
                    return std::nullopt;
                });
                if (!cached && skins->lookup()) {
                    auto fetching = zr_auth::mojang_lookup::fetch_texture_png(skins->lookup(), *skin.texture);
                    auto fetched = co_await std::move(fetching);
                    if (fetched)
                        if (auto normal = zr_auth::skin_png::normalize_skin_png(*fetched)) {
                            cached = std::move(*normal);
                            skins->locked([&](auto& memory) {
                                memory.pictures.emplace_back(*skin.texture, *cached);
                                while (memory.pictures.size() > ZorvantaSkins::kept_pictures) memory.pictures.pop_front();
                            });
                        }
                }
                if (cached) worn.picture = picture_data_url(*cached);
            }
        }
        shown.skin = std::move(worn);
    }
    auto followed = skins->locked([](auto& memory) { return memory.followed; });
    auto view_of = [&](const McJob& job) {
        auto found = followed.find(job.id);
        return job_view(job, found == followed.end() ? nullptr : &found->second);
    };
    if (state) {
        for (const auto& job : state->jobs) {
            const bool for_account = job.kind == ZorvantaSkinJobKind::Skin && job.name && store::equal_ignoring_ascii_case(*job.name, account.name);
            if (for_account && !job.closed() && !shown.job) shown.job = view_of(job);
            if (for_account && job.closed() && !shown.last_job) shown.last_job = view_of(job);
            if (job.kind && job.kind != ZorvantaSkinJobKind::Skin && !job.closed() && !shown.link_job) shown.link_job = view_of(job);
        }
        shown.limits = {state->limits.skins_per_day, state->limits.skins_left, state->limits.reset_at, state->limits.link_tries_left, {}};
        shown.blocked = state->blocked;
        shown.limited = state->limited;
    }
    const auto now = skins->unix_now();
    auto retry = skins->locked([](auto& memory) { return memory.link_retry_at; });
    if (retry && *retry > now) shown.limits.link_retry_at = retry;
    shown.can_undo = kept && store::can_undo(folder, account.id, *kept);
    shown.on_zorvanta = skins->settings().on_zorvanta && skins->settings().on_zorvanta();
    co_return shown;
}

asio::awaitable<view::ZorvantaSkinLookup> lookup_skin(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account, std::string name) {
    using Lookup = view::ZorvantaSkinLookup;
    if (!skins->lookup()) co_return Lookup{Lookup::Unreachable{}};
    auto looking = zr_auth::mojang_lookup::lookup_profile(skins->lookup(), trim(name));
    auto outcome = co_await std::move(looking);
    if (std::holds_alternative<zr_auth::mojang_lookup::NoAccount>(outcome)) co_return Lookup{Lookup::NoAccount{}};
    if (std::holds_alternative<zr_auth::mojang_lookup::NoSkin>(outcome)) co_return Lookup{Lookup::NoSkin{}};
    const auto* found = std::get_if<std::shared_ptr<const zr_auth::mojang_lookup::FoundSkin>>(&outcome);
    if (!found || !*found) co_return Lookup{Lookup::Unreachable{}};
    const auto& skin = **found;
    auto normal = zr_auth::skin_png::normalize_skin_png(skin.png);
    if (!normal) co_return Lookup{Lookup::Unreachable{}};
    KeptChoice choice;
    choice.view = {{}, view::ZorvantaSkinChoiceKind::Premium, picture_data_url(*normal), skin.name, skin.variant, false, false,
                   store::equal_ignoring_ascii_case(skin.name, account.name)};
    choice.source = wire::PremiumSource{skin.name, skin.id, skin.texture_id, skin.variant, skin.textures, skin.signature};
    choice.picture = std::move(*normal);
    auto shown = choice.view;
    shown.id = keep_choice(*skins, std::move(choice));
    co_return Lookup{Lookup::Found{std::move(shown)}};
}

asio::awaitable<view::ZorvantaSkinPick> pick_file(std::shared_ptr<ZorvantaSkins> skins, std::filesystem::path path) {
    using Pick = view::ZorvantaSkinPick;
    using Refusal = view::ZorvantaSkinPickRefusal;
    const auto file_name = path.filename();
    const std::string name = file_name == ".." || file_name == "." ? std::string() : file_name.string();
    using Checked = std::expected<zr_auth::skin_png::PickedSkin, Refusal>;
    auto checking = zr_rt::spawn_blocking([path]() -> Checked {
        auto bytes = zr_auth::skin_png::read_skin_png_file(path);
        if (!bytes)
            return std::unexpected(bytes.error().kind == zr_auth::SkinPngErrorKind::TooLarge ? Refusal::TooBig : Refusal::Unreadable);
        auto picked = zr_auth::skin_png::prepare_picked_skin(*bytes);
        if (!picked) {
            switch (picked.error().kind) {
                case zr_auth::skin_png::PickRefusalKind::NotPng: return std::unexpected(Refusal::NotPng);
                case zr_auth::skin_png::PickRefusalKind::Dimensions: return std::unexpected(Refusal::Dimensions);
                case zr_auth::skin_png::PickRefusalKind::TooBig: return std::unexpected(Refusal::TooBig);
                case zr_auth::skin_png::PickRefusalKind::Empty: return std::unexpected(Refusal::Empty);
                case zr_auth::skin_png::PickRefusalKind::Unreadable: return std::unexpected(Refusal::Unreadable);
            }
            return std::unexpected(Refusal::Unreadable);
        }
        return std::move(*picked);
    });
    Checked checked = std::unexpected(Refusal::Unreadable);
    try {
        checked = co_await std::move(checking);
    } catch (const std::exception&) {
        checked = std::unexpected(Refusal::Unreadable);
    }
    if (!checked) co_return Pick{Pick::Refused{checked.error()}};
    KeptChoice choice;
    choice.view = {{}, view::ZorvantaSkinChoiceKind::Png, picture_data_url(checked->normalized), name, SkinVariant::Classic,
                   checked->legacy, checked->black_parts, false};
    choice.source = wire::PngSource{checked->png, checked->hash, SkinVariant::Classic};
    choice.picture = std::move(checked->normalized);
    auto shown = choice.view;
    shown.id = keep_choice(*skins, std::move(choice));
    co_return Pick{Pick::Ready{std::move(shown)}};
}

asio::awaitable<std::optional<view::ZorvantaSkinLook>> default_look(std::shared_ptr<ZorvantaSkins> skins, std::string name) {
    if (skins->lookup()) {
        auto looking = zr_auth::mojang_lookup::lookup_profile(skins->lookup(), name);
        auto outcome = co_await std::move(looking);
        if (const auto* found = std::get_if<std::shared_ptr<const zr_auth::mojang_lookup::FoundSkin>>(&outcome); found && *found)
            if (auto url = normalized_url((*found)->png))
                co_return view::ZorvantaSkinLook{std::move(*url), (*found)->variant, true};
    }
    const auto skin = zr_auth::avatar::default_skin_of(zr_auth::store::offline_uuid(name));
    auto reading = zr_rt::spawn_blocking([versions = skins->settings().versions_folder, skin] {
        return zr_auth::avatar::read_default_skin(zr_auth::avatar::recent_client_jars(versions), skin);
    });
    std::optional<store::Bytes> png;
    try {
        png = co_await std::move(reading);
    } catch (const std::exception&) {
    }
    if (!png) co_return std::nullopt;
    auto url = normalized_url(*png);
    if (!url) co_return std::nullopt;
    co_return view::ZorvantaSkinLook{std::move(*url), skin.slim ? SkinVariant::Slim : SkinVariant::Classic, false};
}

namespace {

// What a save sends and keeps.
struct SkinChange {
    wire::SkinSource source;
    store::KeptSource kept;
    std::optional<store::Bytes> pending_png;  // kept as "pending.png"
    std::optional<std::string> picture;       // the job's picture for the page
    std::optional<SkinVariant> variant;
};

std::optional<SkinChange> resolve_save(ZorvantaSkins& skins, const LauncherAccount& account, const view::ZorvantaSkinSave& save) {
    if (const auto* choice = std::get_if<view::ZorvantaSkinSave::Choice>(&save.value)) {
        auto kept = skins.locked([&](auto& memory) -> std::optional<KeptChoice> {
            auto found = std::ranges::find(memory.choices, choice->id, [](const KeptChoice& c) { return c.view.id; });
            if (found == memory.choices.end()) return std::nullopt;
            return *found;
        });
        if (!kept) return std::nullopt;
        SkinChange change;
        change.picture = picture_data_url(kept->picture);
        if (auto* png = std::get_if<wire::PngSource>(&kept->source)) {
            png->variant = kept->view.legacy ? SkinVariant::Classic : choice->variant;
            change.kept = store::KeptPng{png->variant, png->sha256, std::nullopt};
            change.pending_png = png->png;
            change.variant = png->variant;
            change.source = std::move(*png);
        } else {
            auto premium = std::get<wire::PremiumSource>(kept->source);
            change.kept = premium;
            change.pending_png = kept->picture;
            change.variant = premium.variant;
            change.source = std::move(premium);
        }
        return change;
    }
    if (std::holds_alternative<view::ZorvantaSkinSave::Default>(save.value))
        return SkinChange{wire::DefaultSource{}, wire::DefaultSource{}, std::nullopt, std::nullopt, std::nullopt};
    const auto& folder = skins.settings().store_folder;
    auto kept = store::load_record(folder, account.id, account.name);
    if (!kept || !kept->previous) return std::nullopt;
    if (std::holds_alternative<wire::DefaultSource>(*kept->previous))
        return SkinChange{wire::DefaultSource{}, wire::DefaultSource{}, std::nullopt, std::nullopt, std::nullopt};
    auto previous = store::read_picture(folder, account.id, store::KeptPicture::Previous);
    if (!previous) return std::nullopt;
    auto normal = zr_auth::skin_png::normalize_skin_png(*previous);
    if (!normal) return std::nullopt;
    SkinChange change;
    change.kept = *kept->previous;
    change.pending_png = *previous;
    change.picture = picture_data_url(*normal);
    if (const auto* png = std::get_if<store::KeptPng>(&*kept->previous)) {
        change.source = wire::PngSource{*previous, png->sha256, png->variant};
        change.variant = png->variant;
    } else {
        const auto& premium = std::get<wire::PremiumSource>(*kept->previous);
        change.source = premium;
        change.variant = premium.variant;
    }
    return change;
}

std::string job_body(std::initializer_list<std::pair<std::string_view, std::string_view>> members) {
    zr_json::Writer w;
    w.begin_object();
    for (const auto& [key, text] : members) {
        w.key(key);
        w.string(text);
    }
    w.end_object();
    return std::move(w).text();
}

}  // namespace

asio::awaitable<view::ZorvantaSkinOutcome> save(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account,
                                                view::ZorvantaSkinSave save) {
    auto session = current_session(*skins);
    if (!session) co_return refused(view::ZorvantaSkinRefusalCode::Session);
    auto change = resolve_save(*skins, account, save);
    if (!change) co_return refused(view::ZorvantaSkinRefusalCode::ChoiceGone);
    zr_json::Writer body;
    body.begin_object();
    body.key("name");
    body.string(account.name);
    body.key("source");
    body.raw(wire::write_skin_source(change->source));
    body.end_object();
    auto sending = wire::send(*session, wire::Method::Put, "v1/mc/skin", std::move(body).text());
    auto answer = co_await std::move(sending);
    auto job = answer ? wire::read_job_answer(*answer) : std::unexpected(answer.error());
    if (!job) {
        check_session_error(*skins, session->id, job.error());
        co_return refused(job.error());
    }
    if (auto kept = store::save_pending_skin(skins->settings().store_folder, account.id, account.name, job->id, change->kept,
                                             change->pending_png);
        !kept)
        ZR_INFO(target, "the Zorvanta skin change is not kept on this computer", {"error", kept.error().message()});
    auto shown = track_job(skins, session->id, *job, ZorvantaSkinJobKind::Skin,
                           FollowedJob{ZorvantaSkinJobKind::Skin, account, change->picture, change->variant});
    co_return view::ZorvantaSkinOutcome{view::ZorvantaSkinOutcome::Sent{std::move(shown)}};
}

asio::awaitable<view::ZorvantaSkinOutcome> link(std::shared_ptr<ZorvantaSkins> skins, LauncherAccount account, std::string pin) {
    const auto code = trim(pin);
    if (code.size() != 6 || !std::ranges::all_of(code, [](char c) { return c >= '0' && c <= '9'; }))
        co_return refused(view::ZorvantaSkinRefusalCode::InvalidPin);
    auto session = current_session(*skins);
    if (!session) co_return refused(view::ZorvantaSkinRefusalCode::Session);
    const auto now = skins->unix_now();
    auto retry = skins->locked([](auto& memory) { return memory.link_retry_at; });
    if (retry && *retry > now) {
        view::ZorvantaSkinRefusal refusal{view::ZorvantaSkinRefusalCode::Tries, {}, {}, static_cast<std::uint64_t>(*retry - now)};
        co_return view::ZorvantaSkinOutcome{view::ZorvantaSkinOutcome::Refused{std::move(refusal)}};
    }
    auto sending = wire::send(*session, wire::Method::Post, "v1/mc/link", job_body({{"name", account.name}, {"pin", code}}));
    auto answer = co_await std::move(sending);
    auto job = answer ? wire::read_job_answer(*answer) : std::unexpected(answer.error());
    if (!job) {
        check_session_error(*skins, session->id, job.error());
        co_return refused(job.error());
    }
    auto shown = track_job(skins, session->id, *job, ZorvantaSkinJobKind::Link, FollowedJob{ZorvantaSkinJobKind::Link, account, {}, {}});
    co_return view::ZorvantaSkinOutcome{view::ZorvantaSkinOutcome::Sent{std::move(shown)}};
}

asio::awaitable<view::ZorvantaSkinOutcome> unlink(std::shared_ptr<ZorvantaSkins> skins) {
    auto session = current_session(*skins);
    if (!session) co_return refused(view::ZorvantaSkinRefusalCode::Session);
    auto sending = wire::send(*session, wire::Method::Delete, "v1/mc/link", std::nullopt);
    auto answer = co_await std::move(sending);
    auto job = answer ? wire::read_job_answer(*answer) : std::unexpected(answer.error());
    if (!job) {
        check_session_error(*skins, session->id, job.error());
        co_return refused(job.error());
    }
    auto shown = track_job(skins, session->id, *job, ZorvantaSkinJobKind::Unlink, FollowedJob{ZorvantaSkinJobKind::Unlink, {}, {}, {}});
    co_return view::ZorvantaSkinOutcome{view::ZorvantaSkinOutcome::Sent{std::move(shown)}};
}

asio::awaitable<void> link_check(std::shared_ptr<ZorvantaSkins> skins) {
    auto session = current_session(*skins);
    if (!session) co_return;
    auto sending = wire::send(*session, wire::Method::Post, "v1/mc/link/check", "{}");
    auto answer = co_await std::move(sending);
    std::expected<wire::LinkCheck, McError> check = std::unexpected(McError{});
    if (!answer) {
        check = std::unexpected(answer.error());
    } else if (auto read = wire::read_link_check(answer->body); !read) {
        ZR_DEBUG("zr_social::minecraft::wire", "unreadable /v1/mc answer", {"error", read.error()},
                 {"status", std::to_string(answer->status)});
        check = std::unexpected(wire::protocol_error(answer->status));
    } else {
        check = std::move(*read);
    }
    if (!check) {
        check_session_error(*skins, session->id, check.error());
        co_return;
    }
    if (check->job) {
        track_job(skins, session->id, *check->job, ZorvantaSkinJobKind::Check, FollowedJob{ZorvantaSkinJobKind::Check, {}, {}, {}});
        co_return;
    }
    const bool replaced = skins->locked([&](auto& memory) {
        if (memory.session_id != session->id || !memory.state) return false;
        memory.state->link = *check->link;
        return true;
    });
    if (replaced) {
        skins->notify(state_change());
        co_return;
    }
    auto refreshing = refresh_state(skins);
    co_await std::move(refreshing);
}

asio::awaitable<std::expected<bool, McError>> cancel_job(std::shared_ptr<ZorvantaSkins> skins, std::string job_id) {
    auto session = current_session(*skins);
    if (!session) co_return std::unexpected(McError{401, "session", {}, {}, {}, {}, {}});
    std::expected<wire::Answer, McError> answer = std::unexpected(McError{});
    if (auto path = wire::job_path(job_id); !path) {
        answer = std::unexpected(path.error());
    } else {
        auto sending = wire::send(*session, wire::Method::Delete, *path, std::nullopt);
        answer = co_await std::move(sending);
    }
    if (!answer && answer.error().status == 409 && answer.error().code == "job_taken") co_return false;
    if (!answer && answer.error().status != 404) {
        check_session_error(*skins, session->id, answer.error());
        co_return std::unexpected(answer.error());
    }
    auto followed = skins->locked([&](auto& memory) -> std::optional<FollowedJob> {
        if (memory.state) std::erase_if(memory.state->jobs, [&](const McJob& job) { return job.id == job_id; });
        auto found = memory.followed.find(job_id);
        if (found == memory.followed.end()) return std::nullopt;
        auto entry = std::move(found->second);
        memory.followed.erase(found);
        return entry;
    });
    if (followed && followed->account) store::forget_pending_skin(skins->settings().store_folder, followed->account->id, job_id);
    skins->notify(state_change());
    co_return true;
}

}  // namespace zr_social::minecraft

namespace zr_social::service {

minecraft::view::ZorvantaSkinRefusal skin_refusal_from_error(const minecraft::wire::McError& error) {
    using Code = minecraft::view::ZorvantaSkinRefusalCode;
    minecraft::view::ZorvantaSkinRefusal refusal{Code::Unreachable, {}, {}, {}};
    const auto& code = error.code;
    const auto status = error.status;
    auto time = [&]() -> std::optional<std::int64_t> { return error.until ? *error.until : std::nullopt; };
    if (status == 401) refusal.code = Code::Session;
    else if (status == 403 && code == "skin_blocked") refusal = {Code::Blocked, std::optional<std::int64_t>(time()), {}, {}};
    else if (status == 403 && code == "account_limited") {
        refusal.code = Code::Limited;
        if (time()) refusal.until = std::optional<std::int64_t>(time());
    } else if (status == 403 && code == "account_restricted") refusal.code = Code::Restricted;
    else if (status == 404 && code == "not_found") refusal.code = Code::Off;
    else if ((status == 404 || status == 409) && code == "not_linked") refusal.code = Code::NotLinked;
    else if (status == 409 && code == "job_pending") refusal.code = Code::Pending;
    else if (status == 409 && code == "other_account") refusal = {Code::OtherAccount, {}, error.name, {}};
    else if (status == 409 && code == "already_linked") refusal = {Code::AlreadyLinked, {}, error.name, {}};
    else if (status == 503 && error.reason == "off") refusal.code = Code::Off;
    else if (status == 400 && code == "invalid_pin") refusal.code = Code::InvalidPin;
    else if ((status == 400 && code == "invalid_skin") || status == 413) refusal.code = Code::InvalidSkin;
    else if (status == 429 && error.item == "skin_changes") refusal = {Code::Quota, {}, {}, error.retry_after};
    else if (status == 429 && error.item == "link_tries") refusal = {Code::Tries, {}, {}, error.retry_after};
    else refusal.retry_after = error.retry_after;
    return refusal;
}

}  // namespace zr_social::service
