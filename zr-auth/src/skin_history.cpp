// The account manager's side of the skin history: recording the worn skin, the page's history
// operations by account id, texture caching and the start-up housekeeping.
#include "zr_auth/manager.hpp"

#include "zr_auth/avatar.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_auth {
namespace asio = boost::asio;
using model::Account;
using model::AccountKind;
using model::Uuid;

namespace {

constexpr const char* target = "zr_auth::manager";

AuthError not_in_history() { return AuthError::plain(AuthErrorKind::NotInSkinHistory); }

}  // namespace

void record_worn_skin(AuthManager& manager, const Account& account, history::HistorySource source) {
    auto store = manager.history_store();
    if (!store || !account.skin || account.kind != AccountKind::Microsoft) return;
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(manager.clock().now());
    if (auto recorded = store->record_skin(account.uuid, *account.skin, source, now); !recorded)
        ZR_WARN(target, "skin history not saved", {"account", account.id.to_string()}, {"code", support_code(recorded.error())});
}

void AuthManager::attach_skin_history(std::shared_ptr<history::SkinHistory> history) {
    std::lock_guard lock(history_mutex_);
    history_ = std::move(history);
}

std::shared_ptr<history::SkinHistory> AuthManager::history_store() const {
    std::lock_guard lock(history_mutex_);
    return history_;
}

std::expected<std::pair<std::vector<history::HistoryEntry>, std::optional<std::string>>, AuthError> AuthManager::skin_history(
    const Uuid& id) const {
    auto account = store_->microsoft_account(id);
    if (!account) return std::unexpected(std::move(account.error()));
    std::vector<history::HistoryEntry> entries;
    if (auto store = history_store()) entries = store->load_history(account->uuid);
    std::optional<std::string> worn;
    if (account->skin && !account->skin->alias) worn = mojang_lookup::texture_id_from_url(account->skin->url);
    return std::pair{std::move(entries), std::move(worn)};
}

std::expected<void, AuthError> AuthManager::remove_history_entry(const Uuid& id, std::string_view texture_id) {
    auto account = store_->microsoft_account(id);
    if (!account) return std::unexpected(std::move(account.error()));
    auto store = history_store();
    if (!store) return {};
    auto removed = store->remove_entry(account->uuid, texture_id);
    if (!removed) return std::unexpected(std::move(removed.error()));
    return {};
}

std::expected<void, AuthError> AuthManager::restore_history_entry(const Uuid& id, std::string_view texture_id) {
    auto account = store_->microsoft_account(id);
    if (!account) return std::unexpected(std::move(account.error()));
    auto store = history_store();
    if (!store) return std::unexpected(not_in_history());
    auto restored = store->restore_entry(account->uuid, texture_id);
    if (!restored) return std::unexpected(std::move(restored.error()));
    if (!*restored) return std::unexpected(not_in_history());
    return {};
}

std::expected<void, AuthError> AuthManager::set_history_favorite(const Uuid& id, std::string_view texture_id, bool favorite) {
    auto account = store_->microsoft_account(id);
    if (!account) return std::unexpected(std::move(account.error()));
    auto store = history_store();
    if (!store) return std::unexpected(not_in_history());
    auto marked = store->set_favorite(account->uuid, texture_id, favorite);
    if (!marked) return std::unexpected(std::move(marked.error()));
    if (!*marked) return std::unexpected(not_in_history());
    return {};
}

asio::awaitable<std::expected<std::vector<std::uint8_t>, AuthError>> AuthManager::cache_texture(
    std::string texture_id, std::shared_ptr<zr_rt::CancelSignal> cancel) {
    // The id becomes part of the address: anything but a texture id is refused before a request.
    if (!mojang_lookup::is_texture_id(texture_id)) co_return std::unexpected(error_with_detail(AuthStep::Texture, "invalid texture id"));
    auto downloading = skins::fetch_texture(client_, client_.config->endpoints.texture_host + "/texture/" + texture_id, cancel);
    auto bytes = co_await std::move(downloading);
    if (!bytes) co_return std::unexpected(std::move(bytes.error()));
    if (auto checked = skins::check_skin_file(*bytes); !checked) {
        const auto& error = checked.error();
        co_return std::unexpected(error_with_detail(AuthStep::Texture, "not a skin texture: " + debug_string(error.skin_problem)));
    }
    if (auto store = history_store())
        if (auto written = history::write_cached_texture(store->folder(), texture_id, *bytes); !written)
            ZR_WARN(target, "skin texture not cached", {"code", support_code(written.error())});
    co_return std::move(*bytes);
}

std::optional<history::CleanCounts> AuthManager::clean_skin_history() {
    auto store = history_store();
    if (!store) return std::nullopt;
    std::vector<Uuid> accounts;
    for (const auto& account : store_->list_accounts())
        if (account.kind == AccountKind::Microsoft) accounts.push_back(account.uuid);
    return store->clean_history_folder(accounts, clock_.now());
}

asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, AuthError>> AuthManager::make_head(
    Uuid id, std::filesystem::path heads_folder, std::vector<std::filesystem::path> jars) {
    using Result = std::expected<std::optional<std::vector<std::uint8_t>>, AuthError>;
    auto account = store_->find_account(id);
    if (!account) co_return std::unexpected(AuthError::about_account(AuthErrorKind::AccountNotFound, id.to_string()));
    auto source = avatar::account_skin_source(*account);
    if (!source) co_return Result{};
    if (auto cached = avatar::read_cached_head(heads_folder, *source)) co_return Result(std::move(cached));

    std::optional<std::vector<std::uint8_t>> skin;
    if (const auto* texture = std::get_if<avatar::TextureSkin>(&*source)) {
        if (auto store = history_store()) skin = history::read_cached_texture(store->folder(), texture->hash);
        if (!skin) {
            auto fetching = skins::fetch_texture(client_, texture->url, nullptr);
            auto fetched = co_await std::move(fetching);
            if (!fetched) co_return std::unexpected(std::move(fetched.error()));
            skin = std::move(*fetched);
        }
    } else {
        auto reading = zr_rt::spawn_blocking([jars, name = std::get<avatar::DefaultSkin>(*source)] {
            return avatar::read_default_skin(jars, name);
        });
        std::string failure;
        try {
            skin = co_await std::move(reading);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        if (!failure.empty()) co_return std::unexpected(error_with_detail(AuthStep::Texture, failure));
        if (!skin) co_return Result{};
    }
    auto head = avatar::render_head(*skin);
    if (!head) co_return std::unexpected(error_with_detail(AuthStep::Texture, avatar::to_string(head.error())));
    if (auto saved = avatar::save_head_png(heads_folder, *source, *head); !saved)
        ZR_WARN(target, "player head not cached", {"error", saved.error().message()});
    co_return Result(std::move(*head));
}

}  // namespace zr_auth
