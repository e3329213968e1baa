// The launcher's page, stored brotli-compressed in the binary when the launcher is built.
#pragma once

#include "zr_shell/assets.hpp"

namespace zorvanta_launcher_lib::page {

// The generated table of the page's files; hand it to the shell as
// zr_shell::StoredAssets(stored_asset_table()).
const zr_shell::StoredAssetTable* stored_asset_table();

}  // namespace zorvanta_launcher_lib::page
