// The instance store: one folder per instance under the instances folder, holding
// instance.json and the game folder "minecraft".
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/error.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_mc::instance::store {

namespace asio = boost::asio;
template <class T>
using Result = std::expected<T, Error>;

// What a caller gives to make an instance.
struct NewInstance {
    std::string name{};
    std::string mc_version{};
    InstanceLoader loader{};
    std::optional<InstanceIcon> icon{};
    std::optional<std::string> group{};
    std::optional<ManagedPack> managed_pack{};
    std::optional<MemorySettings> memory{};
};

// The machine facts a new instance's automatic memory is sized from.
struct Machine {
    std::uint64_t memory_mib = 0;
};
Machine this_machine();

Result<std::filesystem::path> instance_json_path(const std::filesystem::path& instances, std::string_view id);

asio::awaitable<Result<Instance>> load_instance(std::filesystem::path instances, std::string id);
// Every readable instance, sorted by lower-cased name, then id; unreadable ones are logged and left out.
asio::awaitable<Result<std::vector<Instance>>> list_instances(std::filesystem::path instances);
asio::awaitable<Result<void>> save_instance(std::filesystem::path instances, Instance instance);
// Saves only when the record still exists, so an instance deleted meanwhile is not brought back.
asio::awaitable<Result<void>> update_instance(std::filesystem::path instances, Instance instance);
// Adds a finished game: whole seconds to the play time, and a last-played time that never moves back.
asio::awaitable<Result<void>> modify_instance(std::filesystem::path instances, std::string id,
                                              std::chrono::nanoseconds played, Instant ended_at);
asio::awaitable<Result<void>> record_played(std::filesystem::path instances, std::string id, std::chrono::nanoseconds played);
// Creates a new, free folder "<base>", "<base>-2", ... and gives its name.
asio::awaitable<Result<std::string>> make_instance_dir(std::filesystem::path instances, std::string base);
asio::awaitable<Result<Instance>> create_instance(std::filesystem::path instances, NewInstance request,
                                                  Machine machine = this_machine());
asio::awaitable<Result<void>> copy_instance_dir(std::filesystem::path source, std::filesystem::path target);
// A copy of the instance, folder and all (links left out), under a new id made from `name`:
// never played, created now. A failed copy leaves no folder.
asio::awaitable<Result<Instance>> duplicate_instance(std::filesystem::path instances, std::string source_id,
                                                     std::string name);

// The blocking forms, for callers already on the blocking pool.
Result<Instance> load_instance_blocking(const std::filesystem::path& instances, std::string_view id);
Result<std::vector<Instance>> list_instances_blocking(const std::filesystem::path& instances);
Result<void> save_instance_blocking(const std::filesystem::path& instances, const Instance& instance);

// Lower-cases with the root locale's full Unicode rules (never the desktop's locale, which
// would turn "I" into a dotless i on a Turkish desktop).
std::string lower_case(std::string_view text);

}  // namespace zr_mc::instance::store
