// An instance's detail page: its summary and settings, what its game folder holds and the
// memory figures of its memory setting, read afresh from local files on every call.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modsets.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_mc/instance/record.hpp"

namespace zorvanta_launcher_lib::state {
class AppState;
}

namespace zorvanta_launcher_lib::commands::instances {

// The editable settings of a record as the page shows them.
InstanceSettingsView settings_view(const zr_mc::instance::Instance& record);

// What an added set says of one of its files: its badge and the title it gives the file's item.
struct SetMark {
    std::optional<modsets::SetBadgeView> badge;
    std::optional<std::string> item_name;
};
SetMark set_badge(std::string_view folder, std::string_view file_name, const std::string& set_id,
                  const zr_mc::instance::content_state::AddedSet& set);
// The title of the set's item that the file (folder and name, ".disabled" or not) belongs to.
std::optional<std::string> set_item_name(const zr_mc::instance::content_state::AddedSet& set, std::string_view folder,
                                         std::string_view file_name);

// RFC 3339 in UTC ("Z"), fractional seconds only when the milliseconds are not zero; "" for no
// time or one outside the years -9999 to 9999.
std::string time_text(std::optional<std::int64_t> milliseconds);

// Reads the record, settles an unfinished version switch, then lists the game folder. Only a
// record that cannot be read fails; a listing that cannot be read shows as empty.
boost::asio::awaitable<std::expected<InstanceDetailView, zr_mc::Error>> detail_view(
    std::shared_ptr<state::AppState> state, std::string id, std::uint64_t total_memory_bytes);

}  // namespace zorvanta_launcher_lib::commands::instances
