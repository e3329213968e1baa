#include "commands/instances/creation.hpp"

#include "zr_mc/instance/defaults.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/server/edit.hpp"

namespace zorvanta_launcher_lib::commands::instances {

namespace asio = boost::asio;
namespace store = zr_mc::instance::store;
using error::CmdError;

namespace {
std::string trimmed(std::string_view text) { return std::string(zr_mc::trim_white_space(text)); }
}  // namespace

asio::awaitable<std::expected<zr_mc::instance::Instance, CmdError>> create_from_request(
    NewInstanceRequest request, std::filesystem::path instances, std::uint64_t total_memory_bytes) {
    store::NewInstance fields;
    fields.name = trimmed(request.name);
    fields.mc_version = request.mc_version;
    fields.icon = zr_mc::instance::InstanceIcon{zr_mc::instance::InstanceIcon::Builtin{request.icon}};
    fields.loader.kind = request.loader;
    if (request.loader != zr_mc::loaders::LoaderKind::Vanilla) fields.loader.version = request.loader_version;
    if (request.max_memory_mb)
        fields.memory = zr_mc::instance::MemorySettings{
            1024, zr_mc::instance::defaults::fixed_max_memory_mb(*request.max_memory_mb, total_memory_bytes)};

    auto creating = store::create_instance(instances, std::move(fields));
    auto made = co_await std::move(creating);
    if (!made) co_return std::unexpected(CmdError::from_mc_error(made.error()));
    auto record = std::move(*made);

    if (request.jvm_args) {
        if (auto jvm_args = trimmed(*request.jvm_args); !jvm_args.empty()) {
            record.jvm_args = std::move(jvm_args);
            auto saving = store::update_instance(instances, record);
            auto saved = co_await std::move(saving);
            if (!saved) co_return std::unexpected(CmdError::from_mc_error(saved.error()));
        }
    }
    auto seeded = zr_mc::instance::defaults::seed_default_server(instances, std::move(record),
                                                                 std::string(default_server_host));
    co_return co_await std::move(seeded);
}

}  // namespace zorvanta_launcher_lib::commands::instances
