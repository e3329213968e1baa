// The account manager's side of the skin history: recording the worn skin, the page's history
// operations by account id, texture caching and the start-up housekeeping.
#include "zr_auth/manager.hpp"

#include "zr_auth/avatar.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/clock.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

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

std::string AuthManager::history_texture_url(std::string_view texture_id) const {
    std::string base = client_.config->mojang.textures;
    while (base.ends_with('/')) base.pop_back();
    return base + "/texture/" + std::string(texture_id);
}

namespace {

// The texture id of the skin the account wears, when it wears one of its own (no default skin).
std::optional<std::string> worn_texture_id(const Account& account) {
    if (!account.skin || account.skin->alias) return std::nullopt;
    return mojang_lookup::texture_id_from_url(account.skin->url);
}

}  // namespace

asio::awaitable<std::expected<Account, AuthError>> AuthManager::wear_history_entry(Uuid id, std::string entry_id,
                                                                                 std::shared_ptr<zr_rt::CancelSignal> cancel) {
    auto account = store_->microsoft_account(id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto store = history_store();
    std::optional<history::HistoryEntry> entry;
    if (store) entry = store->find_entry(account->uuid, entry_id);
    if (!entry) co_return std::unexpected(not_in_history());

    const auto worn = worn_texture_id(*account);
    if (worn == entry->texture_id && account->skin->variant == entry->variant) co_return std::move(*account);

    auto refreshing = refresh_session(id, cancel);
    auto session = co_await std::move(refreshing);
    if (!session) co_return std::unexpected(std::move(session.error()));

    auto bytes = history::read_cached_texture(store->folder(), entry->texture_id);
    if (!bytes) {
        auto downloading = cache_texture(entry->texture_id, cancel);
        auto downloaded = co_await std::move(downloading);
        if (downloaded)
            bytes = std::move(*downloaded);
        else
            ZR_DEBUG(target, "skin texture not downloaded, wearing by URL", {"code", support_code(downloaded.error())});
    }
    std::expected<skins::MinecraftProfile, AuthError> profile = std::unexpected(not_in_history());
    if (bytes) {
        auto uploading = skins::upload_skin(client_, std::move(session->access_token), std::move(*bytes), entry->variant, cancel);
        profile = co_await std::move(uploading);
    } else {
        auto pointing = skins::set_skin_url(client_, std::move(session->access_token), history_texture_url(entry->texture_id),
                                            entry->variant, cancel);
        profile = co_await std::move(pointing);
    }
    if (!profile) co_return std::unexpected(std::move(profile.error()));

    auto updated = update_profile(id, *profile, history::HistorySource::Launcher);
    if (!updated) co_return std::unexpected(std::move(updated.error()));
    // The service may store an upload under a new texture id: the history keeps one entry for
    // the skin, under the id it has now.
    if (auto now_worn = worn_texture_id(*updated); now_worn && *now_worn != entry->texture_id && now_worn != worn)
        if (auto moved = store->move_entry(updated->uuid, entry->texture_id, *now_worn); !moved)
            ZR_WARN(target, "skin history entry not moved", {"account", id.to_string()}, {"code", support_code(moved.error())});
    ZR_INFO(target, "skin from the history worn", {"account", id.to_string()});
    co_return std::move(*updated);
}

namespace {

// Draws the missing pictures of the entries, one after another; the count of pictures drawn.
asio::awaitable<std::uint32_t> draw_history_pictures(AuthManager& manager, std::shared_ptr<history::SkinHistory> store,
                                                     std::vector<history::HistoryEntry> entries,
                                                     std::shared_ptr<zr_rt::CancelSignal> cancel) {
    std::uint32_t drawn = 0;
    for (const auto& entry : entries) {
        if (cancel->fired()) break;
        if (history::read_cached_thumb(store->folder(), entry.texture_id, entry.variant)) continue;
        if (!history::read_cached_texture(store->folder(), entry.texture_id)) {
            auto downloading = manager.cache_texture(entry.texture_id, cancel);
            auto downloaded = co_await std::move(downloading);
            if (!downloaded) {
                ZR_DEBUG(target, "skin history texture not downloaded", {"code", support_code(downloaded.error())});
                continue;
            }
        }
        if (history::cache_thumb(*store, entry.texture_id, entry.variant)) ++drawn;
    }
    co_return drawn;
}

}  // namespace

asio::awaitable<std::expected<std::optional<std::uint32_t>, AuthError>> AuthManager::prepare_history_pictures(
    Uuid id, std::chrono::steady_clock::duration limit) {
    using Result = std::expected<std::optional<std::uint32_t>, AuthError>;
    auto account = store_->microsoft_account(id);
    if (!account) co_return std::unexpected(std::move(account.error()));
    auto store = history_store();
    if (!store) co_return Result(0u);
    auto cancel = std::make_shared<zr_rt::CancelSignal>();
    auto drawing = zr_rt::timeout(limit, draw_history_pictures(*this, store, store->load_history(account->uuid), cancel));
    auto drawn = co_await std::move(drawing);
    if (!drawn) {
        cancel->fire();
        co_return Result(std::nullopt);
    }
    co_return Result(*drawn);
}

std::optional<history::CleanCounts> AuthManager::tidy_skin_history() {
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
