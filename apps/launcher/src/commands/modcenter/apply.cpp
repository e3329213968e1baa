#include "commands/modcenter/apply.hpp"

#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::commands::modcenter {

error::CmdError no_pack_manifest() {
    return error::CmdError::make(
        "PAKET-YOK",
        error::pick("The recommended mods can't be loaded right now. Check your internet connection and try again.",
                    "Önerilen modlar şu an yüklenemiyor. İnternet bağlantını kontrol edip tekrar dene."),
        "no pack manifest for this instance");
}

boost::asio::awaitable<std::expected<void, error::CmdError>> apply_selection(std::shared_ptr<state::AppState>,
                                                                             std::string instance_id,
                                                                             ModSelectionInput selection) {
    // This build has no pack manifest lookup, so every selection ends where a missing manifest
    // ends it: before anything on disk changes.
    ZR_DEBUG("zorvanta_launcher_lib::commands::modcenter", "mod center selection not applied",
             {"instance", instance_id}, {"items", selection.items.size()});
    co_return std::unexpected(no_pack_manifest());
}

}  // namespace zorvanta_launcher_lib::commands::modcenter
