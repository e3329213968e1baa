// The panel of the community's own skin service for username accounts: its overview, the view
// of one account, premium lookups and picked files, saves, the Discord link and its jobs.
#include "commands/accounts/views.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.zorvanta_skin.hpp"
#include "state/app_state.hpp"
#include "zr_auth/manager.hpp"
#include "zr_social/minecraft/skins.hpp"

namespace zorvanta_launcher_lib::commands::zorvanta_skin {

namespace asio = boost::asio;
namespace minecraft = zr_social::minecraft;
namespace view = zr_social::minecraft::view;
using error::CmdError;

namespace {

struct Target {
    std::shared_ptr<state::AppState> state;
    minecraft::LauncherAccount account;
};

std::expected<std::shared_ptr<minecraft::ZorvantaSkins>, CmdError> skins_service() {
    auto state = accounts::current_state();
    if (!state) return std::unexpected(std::move(state.error()));
    return (*state)->zorvanta_skins;
}

}  // namespace

// The stored account of an id in any UUID text form, with its name; "ZSKIN-HESAP" otherwise.
std::expected<minecraft::LauncherAccount, CmdError> load_account(const state::AppState& state, std::string_view account_id) {
    auto not_found = [&] {
        return std::unexpected(CmdError::make("ZSKIN-HESAP", error::pick("Account not found.", "Hesap bulunamadı."),
                                              "no account " + std::string(account_id)));
    };
    auto id = zr_auth::model::Uuid::parse(account_id);
    if (!id) return not_found();
    for (const auto& account : state.auth()->store().list_accounts())
        if (account.id == *id) return minecraft::LauncherAccount{account.id.to_string(), account.username};
    return not_found();
}

namespace {

std::expected<Target, CmdError> target_of(std::string_view account_id) {
    auto state = accounts::current_state();
    if (!state) return std::unexpected(std::move(state.error()));
    auto account = load_account(**state, account_id);
    if (!account) return std::unexpected(std::move(account.error()));
    return Target{std::move(*state), std::move(*account)};
}

}  // namespace

std::expected<view::ZorvantaSkinOverview, CmdError> zorvanta_skin_overview(const dispatch::CommandContext&) {
    auto skins = skins_service();
    if (!skins) return std::unexpected(std::move(skins.error()));
    return minecraft::overview(*skins);
}

asio::awaitable<std::expected<view::ZorvantaSkinView, CmdError>> zorvanta_skin_state(dispatch::CommandContext, std::string account_id) {
    auto target = target_of(account_id);
    if (!target) co_return std::unexpected(std::move(target.error()));
    auto reading = minecraft::skin_state(target->state->zorvanta_skins, target->account);
    co_return co_await std::move(reading);
}

asio::awaitable<std::expected<view::ZorvantaSkinLook, CmdError>> zorvanta_skin_default(dispatch::CommandContext, std::string account_id) {
    auto target = target_of(account_id);
    if (!target) co_return std::unexpected(std::move(target.error()));
    auto looking = minecraft::default_look(target->state->zorvanta_skins, target->account.name);
    auto look = co_await std::move(looking);
    if (!look)
        co_return std::unexpected(CmdError::make("ZSKIN-VARSAYILAN", error::pick("Couldn't load the picture.", "Görsel yüklenemedi."),
                                                 "no premium skin and no default skin in a client jar"));
    co_return std::move(*look);
}

asio::awaitable<std::expected<view::ZorvantaSkinPick, CmdError>> zorvanta_skin_pick_file(dispatch::CommandContext, std::string path) {
    auto skins = skins_service();
    if (!skins) co_return std::unexpected(std::move(skins.error()));
    auto picking = minecraft::pick_file(*skins, path);
    co_return co_await std::move(picking);
}

asio::awaitable<std::expected<view::ZorvantaSkinLookup, CmdError>> zorvanta_skin_lookup(dispatch::CommandContext, std::string account_id,
                                                                                        std::string name) {
    auto target = target_of(account_id);
    if (!target) co_return std::unexpected(std::move(target.error()));
    auto looking = minecraft::lookup_skin(target->state->zorvanta_skins, target->account, std::move(name));
    co_return co_await std::move(looking);
}

asio::awaitable<std::expected<view::ZorvantaSkinOutcome, CmdError>> zorvanta_skin_save(dispatch::CommandContext, std::string account_id,
                                                                                       view::ZorvantaSkinSave save) {
    auto target = target_of(account_id);
    if (!target) co_return std::unexpected(std::move(target.error()));
    auto saving = minecraft::save(target->state->zorvanta_skins, target->account, std::move(save));
    co_return co_await std::move(saving);
}

asio::awaitable<std::expected<bool, CmdError>> zorvanta_skin_cancel(dispatch::CommandContext, std::string job_id) {
    auto skins = skins_service();
    if (!skins) co_return std::unexpected(std::move(skins.error()));
    auto cancelling = minecraft::cancel_job(*skins, std::move(job_id));
    auto cancelled = co_await std::move(cancelling);
    if (!cancelled)
        co_return std::unexpected(CmdError::make(
            "ZSKIN-IPTAL", error::pick("Couldn't cancel right now. Try again in a moment.", "Şu an iptal edilemedi. Biraz sonra tekrar dene."),
            "cancel refused: HTTP " + std::to_string(cancelled.error().status) + " " + cancelled.error().code));
    co_return *cancelled;
}

asio::awaitable<std::expected<view::ZorvantaSkinOutcome, CmdError>> zorvanta_link(dispatch::CommandContext, std::string account_id,
                                                                                  std::string pin) {
    auto target = target_of(account_id);
    if (!target) co_return std::unexpected(std::move(target.error()));
    auto linking = minecraft::link(target->state->zorvanta_skins, target->account, std::move(pin));
    co_return co_await std::move(linking);
}

asio::awaitable<std::expected<view::ZorvantaSkinOutcome, CmdError>> zorvanta_unlink(dispatch::CommandContext) {
    auto skins = skins_service();
    if (!skins) co_return std::unexpected(std::move(skins.error()));
    auto unlinking = minecraft::unlink(*skins);
    co_return co_await std::move(unlinking);
}

asio::awaitable<std::expected<void, CmdError>> zorvanta_link_check(dispatch::CommandContext) {
    auto skins = skins_service();
    if (!skins) co_return std::unexpected(std::move(skins.error()));
    auto checking = minecraft::link_check(*skins);
    co_await std::move(checking);
    co_return std::expected<void, CmdError>{};
}

}  // namespace zorvanta_launcher_lib::commands::zorvanta_skin
