// The appearance panel's commands for Microsoft accounts: the profile's skin and capes,
// textures, a picked file's preview and the changes sent to the profile service.
#include "commands/accounts/views.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.skins.hpp"
#include "state/app_state.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/secrets.hpp"
#include "zr_auth/skins.hpp"
#include "zr_auth/texture_url.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::commands::skins {

namespace asio = boost::asio;
using accounts::current_state;
using accounts::parse_account_id;
using error::CmdError;
using zr_auth::model::Uuid;

namespace {

constexpr const char* target = "zr_auth::manager";

using View = std::expected<AppearanceView, CmdError>;

CmdError mapped(zr_auth::AuthError error) { return CmdError::from_auth_error(std::move(error)); }

// Changes run to their end or their time-out: nothing cancels this.
std::shared_ptr<zr_rt::CancelSignal> never_cancelled() { return std::make_shared<zr_rt::CancelSignal>(); }

struct Target {
    std::shared_ptr<state::AppState> state;
    Uuid id;
};

std::expected<Target, CmdError> target_of(std::string_view account_id) {
    auto state = current_state();
    if (!state) return std::unexpected(std::move(state.error()));
    auto id = parse_account_id(account_id);
    if (!id) return std::unexpected(std::move(id.error()));
    return Target{std::move(*state), *id};
}

// Stores the profile a change answered and answers the account's appearance; the skin it
// wears is recorded in the history as one changed here.
View stored(const Target& account, std::expected<zr_auth::skins::MinecraftProfile, zr_auth::AuthError> profile) {
    if (!profile) return std::unexpected(mapped(std::move(profile.error())));
    auto updated = account.state->auth()->update_profile(account.id, *profile, zr_auth::history::HistorySource::Launcher);
    if (!updated) return std::unexpected(mapped(std::move(updated.error())));
    return appearance_view(*updated, false);
}

// The account's current access token, renewed when it is about to run out.
asio::awaitable<std::expected<std::string, CmdError>> access_token(Target account) {
    auto refreshing = account.state->auth()->refresh_session(account.id, never_cancelled());
    auto session = co_await std::move(refreshing);
    if (!session) co_return std::unexpected(mapped(std::move(session.error())));
    co_return std::move(session->access_token);
}

}  // namespace

asio::awaitable<View> skin_appearance(dispatch::CommandContext, std::string account_id) {
    auto account = target_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto saved = account->state->auth()->store().microsoft_account(account->id);
    if (!saved) co_return std::unexpected(mapped(std::move(saved.error())));
    auto reading = account->state->auth()->fresh_profile(account->id, never_cancelled());
    auto fresh = co_await std::move(reading);
    if (fresh) co_return appearance_view(*fresh, false);
    if (zr_auth::failure_class(fresh.error()) == zr_auth::FailureClass::Offline) {
        ZR_INFO(target, "showing the saved appearance", {"account", account->id.to_string()},
                {"code", zr_auth::support_code(fresh.error())});
        co_return appearance_view(*saved, true);
    }
    co_return std::unexpected(mapped(std::move(fresh.error())));
}

asio::awaitable<std::expected<std::string, CmdError>> skin_texture(dispatch::CommandContext, std::string url) {
    auto state = current_state();
    if (!state) co_return std::unexpected(std::move(state.error()));
    const auto& client = (*state)->auth()->client();
    if (!zr_auth::skins::is_texture_url(url, client.config->endpoints.texture_host))
        co_return std::unexpected(CmdError::make("SKIN-ADRES", error::pick("Couldn't load the picture.", "Görsel yüklenemedi."),
                                                 "not a Mojang texture URL: " + url));
    auto fetching = zr_auth::skins::fetch_texture(client, url, never_cancelled());
    auto texture = co_await std::move(fetching);
    if (!texture) co_return std::unexpected(mapped(std::move(texture.error())));
    co_return accounts::png_data_url(*texture);
}

asio::awaitable<std::expected<SkinFilePreview, CmdError>> skin_file_preview(dispatch::CommandContext, std::string path) {
    auto reading = zr_auth::skins::read_skin_file(path);
    auto bytes = co_await std::move(reading);
    if (!bytes) co_return std::unexpected(mapped(std::move(bytes.error())));
    // read_skin_file checked the header: the height is 64 or 32.
    const auto& png = *bytes;
    const std::uint32_t height = (std::uint32_t{png[20]} << 24) | (std::uint32_t{png[21]} << 16) | (std::uint32_t{png[22]} << 8) | png[23];
    SkinFilePreview preview;
    preview.path = path;
    preview.name = std::filesystem::path(path).filename().string();
    if (preview.name == "..") preview.name.clear();
    preview.data_url = accounts::png_data_url(png);
    preview.width = 64;
    preview.height = height;
    co_return preview;
}

asio::awaitable<View> skin_upload(dispatch::CommandContext, std::string account_id, std::string path,
                                  zr_auth::model::SkinVariant variant) {
    auto account = target_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    if (auto saved = account->state->auth()->store().microsoft_account(account->id); !saved)
        co_return std::unexpected(mapped(std::move(saved.error())));
    auto reading = zr_auth::skins::read_skin_file(path);
    auto bytes = co_await std::move(reading);
    if (!bytes) co_return std::unexpected(mapped(std::move(bytes.error())));
    auto getting = access_token(*account);
    auto token = co_await std::move(getting);
    if (!token) co_return std::unexpected(std::move(token.error()));
    auto uploading = zr_auth::skins::upload_skin(account->state->auth()->client(), std::move(*token), std::move(*bytes), variant,
                                                 never_cancelled());
    auto profile = co_await std::move(uploading);
    auto answer = stored(*account, std::move(profile));
    if (answer)
        ZR_INFO(target, "skin uploaded", {"account", account->id.to_string()},
                {"variant", std::string(zr_auth::model::to_string(variant))});
    co_return answer;
}

asio::awaitable<View> skin_set_variant(dispatch::CommandContext, std::string account_id, zr_auth::model::SkinVariant variant) {
    auto account = target_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto saved = account->state->auth()->store().microsoft_account(account->id);
    if (!saved) co_return std::unexpected(mapped(std::move(saved.error())));
    auto current = std::move(*saved);
    if (!current.skin) {
        auto reading = account->state->auth()->fresh_profile(account->id, never_cancelled());
        auto fresh = co_await std::move(reading);
        if (!fresh) co_return std::unexpected(mapped(std::move(fresh.error())));
        current = std::move(*fresh);
        if (!current.skin)
            co_return std::unexpected(mapped(zr_auth::error_with_detail(zr_auth::AuthStep::Skin, "the profile has no active skin")));
    }
    if (current.skin->variant == variant) co_return appearance_view(current, false);
    auto getting = access_token(*account);
    auto token = co_await std::move(getting);
    if (!token) co_return std::unexpected(std::move(token.error()));
    auto changing = zr_auth::skins::set_skin_url(account->state->auth()->client(), std::move(*token), current.skin->url, variant,
                                                 never_cancelled());
    auto profile = co_await std::move(changing);
    co_return stored(*account, std::move(profile));
}

asio::awaitable<View> skin_reset(dispatch::CommandContext, std::string account_id) {
    auto account = target_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto getting = access_token(*account);
    auto token = co_await std::move(getting);
    if (!token) co_return std::unexpected(std::move(token.error()));
    auto resetting = zr_auth::skins::reset_skin(account->state->auth()->client(), std::move(*token), never_cancelled());
    auto profile = co_await std::move(resetting);
    auto answer = stored(*account, std::move(profile));
    if (answer) ZR_INFO(target, "skin reset to the default", {"account", account->id.to_string()});
    co_return answer;
}

asio::awaitable<View> skin_set_cape(dispatch::CommandContext, std::string account_id, std::optional<std::string> cape_id) {
    auto account = target_of(account_id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto getting = access_token(*account);
    auto token = co_await std::move(getting);
    if (!token) co_return std::unexpected(std::move(token.error()));
    const auto& client = account->state->auth()->client();
    if (cape_id) {
        auto showing = zr_auth::skins::show_cape(client, std::move(*token), std::move(*cape_id), never_cancelled());
        auto profile = co_await std::move(showing);
        co_return stored(*account, std::move(profile));
    }
    auto hiding = zr_auth::skins::hide_cape(client, std::move(*token), never_cancelled());
    auto profile = co_await std::move(hiding);
    co_return stored(*account, std::move(profile));
}

}  // namespace zorvanta_launcher_lib::commands::skins
