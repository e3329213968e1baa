// The stored page's table comes from the page build; a launcher built without it has an
// empty store (the window then shows no page).
#include "zr_shell/assets.hpp"

namespace zorvanta_launcher_lib::page {

__attribute__((weak)) const zr_shell::StoredAssetTable* stored_asset_table() { return nullptr; }

}  // namespace zorvanta_launcher_lib::page
