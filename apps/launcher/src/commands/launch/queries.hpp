// What the page asks about the games that run before it offers another start.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "error/cmd_error.hpp"

namespace zorvanta_launcher_lib::state {
struct RunningGame;
}

namespace zorvanta_launcher_lib::commands::launch {

struct WorldOpenView;
struct AdoptedGameView;

// The instances of the games that run, each once, in the list's order.
std::vector<std::string> running_instances(const std::vector<state::RunningGame>& games);
// The adopted games of the list, in its order (oldest first).
std::vector<AdoptedGameView> adopted_views(const std::vector<state::RunningGame>& games);

// A world name the game could have as one folder of `saves`.
bool plain_world_name(std::string_view world);
// The name when the games' accounts are all one; none when empty or when they differ.
std::optional<std::string> common_account(const std::vector<std::string>& names);
// A figure of /proc/meminfo ("MemTotal", "MemAvailable") in bytes; none when not there.
std::optional<std::uint64_t> meminfo_bytes(std::string_view text, std::string_view key);

boost::asio::awaitable<std::expected<WorldOpenView, error::CmdError>> world_open(std::string instance_id,
                                                                                std::string world);
boost::asio::awaitable<std::expected<bool, error::CmdError>> memory_fits(std::string instance_id);

}  // namespace zorvanta_launcher_lib::commands::launch
