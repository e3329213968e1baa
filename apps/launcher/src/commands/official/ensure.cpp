#include "commands/official/ensure.hpp"

#include "commands/instances/creation.hpp"
#include "commands/instances/deletion.hpp"
#include "commands/instances/versions.hpp"
#include "commands/instances/views.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.official.hpp"
#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance/defaults.hpp"
#include "zr_mc/instance/official.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/version/manifest.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::official {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace store = zr_mc::instance::store;
namespace inst = commands::instances;
using error::CmdError;
using zr_mc::instance::Instance;

namespace {

constexpr const char* official_target = "zorvanta_launcher_lib::commands::official";

std::shared_ptr<InstanceLock> ensure_lock() {
    static auto lock = std::make_shared<InstanceLock>();
    return lock;
}

// A vanilla "Zorvanta" on the newest release, joining the network's main server, with its
// memory following the machine.
asio::awaitable<std::expected<Instance, CmdError>> create_official_instance(fs::path instances, std::string mc_version) {
    store::NewInstance fields;
    fields.name = "Zorvanta";
    fields.mc_version = std::move(mc_version);
    fields.icon = zr_mc::instance::InstanceIcon{zr_mc::instance::InstanceIcon::Builtin{"dragon-egg"}};
    fields.loader.kind = zr_mc::loaders::LoaderKind::Vanilla;
    auto creating = store::create_instance(instances, std::move(fields));
    auto made = co_await std::move(creating);
    if (!made) co_return std::unexpected(CmdError::from_mc_error(made.error()));
    made->auto_join = zr_mc::instance::ServerAddress{std::string(inst::default_server_host), std::nullopt};
    made->memory_auto = true;
    auto saving = store::update_instance(instances, *made);
    if (auto saved = co_await std::move(saving); !saved) co_return std::unexpected(CmdError::from_mc_error(saved.error()));
    auto seeding = zr_mc::instance::defaults::seed_default_server(instances, std::move(*made),
                                                                  std::string(inst::default_server_host));
    co_return co_await std::move(seeding);
}

}  // namespace

asio::awaitable<std::expected<std::optional<Instance>, CmdError>> ensure_official_instance(
    std::shared_ptr<state::AppState> state, bool install, std::optional<std::string>) {
    // The launcher keeps no content index yet, so no pack family is ever published: the
    // official instance is recognised by its name or a pack mark and made vanilla.
    auto ensure_locking = ensure_lock()->lock();
    auto ensure_guard = co_await std::move(ensure_locking);
    auto removal_locking = inst::official_lock()->lock();
    auto removal_guard = co_await std::move(removal_locking);

    const auto data_dir = state->data_dir();
    const auto instances = data_dir / "instances";
    auto listing = store::list_instances(instances);
    auto listed = co_await std::move(listing);
    if (!listed) co_return std::unexpected(CmdError::from_mc_error(listed.error()));
    const auto choice = zr_mc::instance::official::read_official_choice(data_dir);

    if (const auto* found = zr_mc::instance::official::find_official_instance(*listed)) {
        auto kept = *found;
        if (install) {
            auto forgetting = inst::forget_official_deletion(data_dir);
            co_await std::move(forgetting);
        }
        co_return std::optional<Instance>(std::move(kept));
    }
    if (choice.removed_at && !install) {
        ZR_INFO(official_target, "the player deleted the official instance; it is not made again");
        co_return std::optional<Instance>{};
    }

    auto fetching = inst::version_manifest_or_kept(state);
    auto manifest = co_await std::move(fetching);
    if (!manifest) co_return std::unexpected(CmdError::from_mc_error(manifest.error()));
    if (manifest->latest.release.empty())
        co_return std::unexpected(CmdError::from_mc_error(zr_mc::Error::invalid_data("the version list names no release")));

    auto creating = create_official_instance(instances, manifest->latest.release);
    auto made = co_await std::move(creating);
    if (!made) co_return std::unexpected(made.error());
    ZR_INFO(official_target, "made the official instance", {"instance", made->id}, {"version", made->mc_version});
    if (install) {
        auto forgetting = inst::forget_official_deletion(data_dir);
        co_await std::move(forgetting);
    }
    co_return std::optional<Instance>(std::move(*made));
}

asio::awaitable<std::expected<std::optional<commands::instances::InstanceView>, CmdError>> official_instance_ensure(
    dispatch::CommandContext, bool install, std::optional<std::string> minecraft) {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));
    auto ensuring = ensure_official_instance(state, install, std::move(minecraft));
    auto ensured = co_await std::move(ensuring);
    if (!ensured) co_return std::unexpected(ensured.error());
    if (!*ensured) co_return std::optional<commands::instances::InstanceView>{};
    co_return std::optional<commands::instances::InstanceView>(
        inst::instance_view(state->data_dir() / "instances", **ensured));
}

}  // namespace zorvanta_launcher_lib::commands::official
