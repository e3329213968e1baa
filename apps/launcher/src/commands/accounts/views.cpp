#include "commands/accounts/views.hpp"

#include <openssl/evp.h>

#include <mutex>

#include "state/app_state.hpp"
#include "zr_auth/avatar.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/texture_url.hpp"
#include "zr_shell/app.hpp"
#include "zr_social/minecraft/store.hpp"

namespace zorvanta_launcher_lib::commands::accounts {

using error::CmdError;
using zr_auth::model::Account;
using zr_auth::model::Uuid;

std::expected<std::shared_ptr<state::AppState>, CmdError> current_state() {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state || !state->auth()) return std::unexpected(CmdError::unexpected_with("the account manager is not running"));
    return state;
}

std::expected<Uuid, CmdError> parse_account_id(std::string_view text) {
    auto parsed = Uuid::parse(text);
    if (!parsed) return std::unexpected(CmdError::unexpected_with("bad account id " + std::string(text) + ": " + parsed.error()));
    return *parsed;
}

std::expected<std::vector<Uuid>, CmdError> parse_account_ids(const std::vector<std::string>& texts, std::size_t limit) {
    std::vector<Uuid> ids;
    for (std::size_t i = 0; i < texts.size() && i < limit; ++i) {
        auto id = parse_account_id(texts[i]);
        if (!id) return std::unexpected(std::move(id.error()));
        ids.push_back(*id);
    }
    return ids;
}

std::string png_data_url(const std::vector<std::uint8_t>& png) {
    std::string encoded(4 * ((png.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), png.data(), static_cast<int>(png.size()));
    encoded.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return "data:image/png;base64," + encoded;
}

namespace {

// Where an account's head is cut from: a username account's default skin, a Microsoft
// account's texture on the configured texture host.
std::optional<zr_auth::avatar::HeadSource> head_source(const state::AppState& state, const Account& account) {
    if (account.kind == zr_auth::model::AccountKind::Offline) return zr_auth::avatar::account_skin_source(account);
    if (!account.skin) return std::nullopt;
    const auto& host = state.auth()->client().config->endpoints.texture_host;
    if (!zr_auth::skins::is_texture_url(account.skin->url, host)) return std::nullopt;
    auto id = zr_auth::skins::texture_id_from_url(account.skin->url);
    if (!id) return std::nullopt;
    return zr_auth::avatar::TextureSkin{account.skin->url, std::move(*id)};
}

// A username account's head comes from its community skin kept here, when there is one that
// draws; every account's otherwise from the heads cache, once the heads are cut.
std::optional<std::string> head_url(const state::AppState& state, const Account& account) {
    if (account.kind == zr_auth::model::AccountKind::Offline && state.zorvanta_skins)
        if (auto skin = zr_social::minecraft::store::load(*state.zorvanta_skins, account.id.to_string(), account.username))
            if (auto head = zr_auth::avatar::render_head(*skin)) return png_data_url(*head);
    auto source = head_source(state, account);
    if (!source) return std::nullopt;
    auto cached = zr_auth::avatar::read_cached_head(state.data_dir() / "cache" / "heads", *source);
    if (!cached) return std::nullopt;
    return png_data_url(*cached);
}

std::mutex opener_mutex;
BrowserOpener test_opener;

}  // namespace

AccountView account_view(const state::AppState& state, const Account& account, const std::optional<Uuid>& active_id) {
    AccountView view;
    view.id = account.id.to_string();
    view.kind = account.kind;
    view.username = account.username;
    view.uuid = account.uuid.simple();
    view.active = active_id && *active_id == account.id;
    if (account.skin) view.skin_url = account.skin->url;
    view.head_url = head_url(state, account);
    view.added_at = zr_auth::model::format_time(account.added_at);
    if (account.last_used_at) view.last_used_at = zr_auth::model::format_time(*account.last_used_at);
    view.needs_relogin = account.needs_relogin;
    view.pinned = account.pinned;
    view.avatar = account.avatar;
    return view;
}

AccountView account_view(const state::AppState& state, const Account& account) {
    return account_view(state, account, state.auth()->store().active_account_id());
}

void set_browser_opener(BrowserOpener opener) {
    std::lock_guard lock(opener_mutex);
    test_opener = std::move(opener);
}

BrowserOpener browser_opener() {
    std::lock_guard lock(opener_mutex);
    return test_opener;
}

}  // namespace zorvanta_launcher_lib::commands::accounts

namespace zorvanta_launcher_lib::commands::skins {

AppearanceView appearance_view(const zr_auth::model::Account& account, bool stale) {
    AppearanceView view;
    view.account_id = account.id.to_string();
    view.username = account.username;
    if (account.skin) view.skin = AppearanceSkin{account.skin->url, account.skin->variant, account.skin->alias.has_value()};
    view.capes = account.capes;
    view.stale = stale;
    return view;
}

}  // namespace zorvanta_launcher_lib::commands::skins
