#include "commands/instances/servers.hpp"

#include <algorithm>

#include "commands/instances/guard.hpp"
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
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance_id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    auto guarding = ensure_game_closed(state, instance_id, server_list_setting);
    auto guard = co_await std::move(guarding);
    if (!guard) co_return std::unexpected(guard.error());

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
