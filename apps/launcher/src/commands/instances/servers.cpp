#include "commands/instances/servers.hpp"

#include <algorithm>

#include "commands/instances/views.hpp"
#include "state/app_state.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/server/edit.hpp"
#include "zr_mc/server/servers_dat.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace edit = zr_mc::server::edit;
using error::CmdError;

namespace {

std::expected<void, CmdError> game_closed(state::AppState& state, const std::string& id) {
    std::lock_guard lock(state.running_games_mutex);
    if (std::ranges::none_of(state.running_games, [&](const state::RunningGame& game) { return game.instance_id == id; }))
        return {};
    return std::unexpected(CmdError::make(
        "OYUN-ACIK",
        error::pick("You can't change the server list while the game is open. Close the game first.",
                    "Oyun açıkken sunucu listesi değiştirilemez. Önce oyunu kapat."),
        "the game of instance " + id + " is running"));
}

CmdError edit_refused(const edit::EditError& failure) {
    switch (failure.kind) {
        case edit::EditErrorKind::InvalidAddress:
            return CmdError::make("SUNUCU-ADRES",
                                  error::pick("That doesn't look like a server address.", "Bu bir sunucu adresi gibi görünmüyor."),
                                  failure.text);
        case edit::EditErrorKind::Duplicate:
            return CmdError::make("SUNUCU-VAR",
                                  error::pick("This server is already on the list.", "Bu sunucu listede zaten var."),
                                  failure.text);
        case edit::EditErrorKind::Changed:
            return CmdError::make("SUNUCU-DEGISTI",
                                  error::pick("The server list changed in the game. The list is refreshed. Try again.",
                                              "Sunucu listesi oyunda değişmiş. Liste yenilendi, tekrar dene."),
                                  failure.text);
    }
    return CmdError::unexpected_with(failure.text);
}

}  // namespace

asio::awaitable<std::expected<ServerEditView, CmdError>> edit_server_list(std::shared_ptr<state::AppState> state,
                                                                         std::string instance_id,
                                                                         zr_mc::server::edit::ServerEdit change) {
    if (auto closed = game_closed(*state, instance_id); !closed) co_return std::unexpected(closed.error());
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance_id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    auto locking = state->content_jobs->instance_lock(instance_id)->lock();
    auto guard = co_await std::move(locking);
    // A game may have started while this edit waited for the lock.
    if (auto closed = game_closed(*state, instance_id); !closed) co_return std::unexpected(closed.error());

    const auto file = *game_dir / "servers.dat";
    auto reading = zr_mc::gamefiles::fsops::read_server_list(file);
    auto list = co_await std::move(reading);
    if (!list)
        co_return std::unexpected(CmdError::make("SUNUCU-OKU",
                                                 error::pick("Couldn't read the server list. The file may be damaged.",
                                                             "Sunucu listesi okunamadı. Dosya bozulmuş olabilir."),
                                                 zr_mc::to_string(list.error())));
    auto removed = edit::apply_edits(*list, change);
    if (!removed) co_return std::unexpected(edit_refused(removed.error()));
    auto writing = zr_mc::gamefiles::fsops::write_server_list(file, *list);
    if (auto written = co_await std::move(writing); !written)
        co_return std::unexpected(CmdError::make("SUNUCU-YAZ",
                                                 error::pick("Couldn't save the server list. Try again.",
                                                             "Sunucu listesi kaydedilemedi. Tekrar dene."),
                                                 zr_mc::to_string(written.error())));
    co_return ServerEditView{server_views(*list), std::move(*removed)};
}

}  // namespace zorvanta_launcher_lib::commands::instances
