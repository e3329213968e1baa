#include "commands/versions/switch.hpp"

#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_json/json.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::versions {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using error::CmdError;

namespace {

constexpr const char* log_target = "zorvanta_launcher_lib::commands::versions";

asio::awaitable<bool> journal_present(fs::path journal) {
    auto looking = zr_rt::spawn_blocking([journal] {
        std::error_code error;
        return fs::exists(fs::symlink_status(journal, error));
    });
    co_return co_await std::move(looking);
}

}  // namespace

void apply_switch_context(zr_mc::instance::Instance& instance, const zr_mc::instance::version_switch::SwitchJournal& journal) {
    instance.mc_version = journal.to;
    const auto context = nlohmann::json::parse(journal.context, nullptr, false);
    if (!context.is_object()) return;
    if (auto loader = context.find("loader"); loader != context.end()) {
        if (auto kind = zr_mc::loaders::read_loader_kind(*loader)) {
            instance.loader.kind = *kind;
            instance.loader.version.reset();
        }
    }
    if (auto version = context.find("loaderVersion"); version != context.end() && version->is_string() &&
                                                      instance.loader.kind != zr_mc::loaders::LoaderKind::Vanilla)
        instance.loader.version = version->get<std::string>();
    if (auto pack = context.find("packId"); pack != context.end()) {
        if (pack->is_string() && !pack->get<std::string>().empty()) {
            auto version = context.find("packVersion");
            instance.managed_pack = zr_mc::instance::ManagedPack{
                pack->get<std::string>(),
                version != context.end() && version->is_string() ? version->get<std::string>() : std::string()};
        } else if (pack->is_null()) {
            instance.managed_pack.reset();
        }
    }
}

std::shared_ptr<InstanceLock> switch_lock() {
    static auto lock = std::make_shared<InstanceLock>();
    return lock;
}

fs::path switch_journal_path(const fs::path& game_dir) {
    return zr_mc::instance::version_switch::journal_path(game_dir);
}

asio::awaitable<std::expected<void, CmdError>> finish_interrupted_switch(std::shared_ptr<state::AppState> state,
                                                                         zr_mc::instance::Instance instance) {
    auto game_dir = zr_mc::gamefiles::instance_game_dir(state->data_dir() / "instances", instance.id);
    if (!game_dir) co_return std::unexpected(CmdError::from_mc_error(game_dir.error()));
    const auto journal_file = switch_journal_path(*game_dir);
    auto first_look = journal_present(journal_file);
    if (!co_await std::move(first_look)) co_return std::expected<void, CmdError>{};

    auto locking = switch_lock()->lock();
    auto guard = co_await std::move(locking);
    // Another caller may have finished the switch while this one waited.
    auto second_look = journal_present(journal_file);
    if (!co_await std::move(second_look)) co_return std::expected<void, CmdError>{};
    const auto fail = [&](const zr_mc::Error& failure) {
        ZR_WARN(log_target, "could not finish a version switch", {"instance", instance.id},
                {"error", zr_mc::to_string(failure)});
        return std::unexpected(CmdError::from_mc_error(failure));
    };
    auto reading = zr_rt::spawn_blocking([dir = *game_dir] { return zr_mc::instance::version_switch::read_journal(dir); });
    auto read = co_await std::move(reading);
    if (!read) co_return fail(read.error());
    if (!*read) co_return std::expected<void, CmdError>{};  // an unreadable journal was set aside
    auto journal = std::move(**read);
    ZR_INFO(log_target, "finishing an interrupted version switch", {"instance", instance.id}, {"from", journal.from},
            {"to", journal.to}, {"step", static_cast<int>(journal.step)});

    auto completing = complete_switch(state, instance.id, *game_dir, std::move(journal));
    auto completed = co_await std::move(completing);
    if (!completed) co_return fail(completed.error());
    journal = std::move(*completed);
    ZR_INFO(log_target, "finished an interrupted version switch", {"instance", instance.id}, {"from", journal.from},
            {"to", journal.to});
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<zr_mc::instance::version_switch::SwitchJournal, zr_mc::Error>> complete_switch(
    std::shared_ptr<state::AppState> state, std::string instance_id, fs::path game_dir,
    zr_mc::instance::version_switch::SwitchJournal journal) {
    using Completed = std::expected<zr_mc::instance::version_switch::SwitchJournal, zr_mc::Error>;
    const auto instances = state->data_dir() / "instances";
    // The folders and state files first, then the add-on indexes, then the instance's record;
    // the journal goes last, so a finish cut short is carried out again.
    auto running = zr_rt::spawn_blocking([&]() -> std::expected<void, zr_mc::Error> {
        auto ran = zr_mc::instance::version_switch::run_switch(game_dir, journal);
        if (!ran) return std::unexpected(ran.error());
        journal = std::move(*ran);
        auto instance_dir = zr_mc::gamefiles::child_path(instances, instance_id);
        if (!instance_dir) return std::unexpected(instance_dir.error());
        return zr_mc::instance::version_switch::swap_addon_indexes(*instance_dir, journal);
    });
    if (auto ran = co_await std::move(running); !ran) co_return Completed(std::unexpected(ran.error()));

    auto loading = zr_mc::instance::store::load_instance(instances, instance_id);
    auto record = co_await std::move(loading);
    if (!record) co_return Completed(std::unexpected(record.error()));
    apply_switch_context(*record, journal);
    auto saving = zr_mc::instance::store::update_instance(instances, *record);
    if (auto saved = co_await std::move(saving); !saved) co_return Completed(std::unexpected(saved.error()));
    auto removing = zr_rt::spawn_blocking([&] { return zr_mc::instance::version_switch::remove_journal(game_dir); });
    if (auto removed = co_await std::move(removing); !removed) co_return Completed(std::unexpected(removed.error()));
    co_return Completed(std::move(journal));
}

asio::awaitable<void> finish_pending_switch(std::shared_ptr<state::AppState> state) {
    auto listing = zr_mc::instance::store::list_instances(state->data_dir() / "instances");
    auto instances = co_await std::move(listing);
    if (!instances) {
        ZR_WARN(log_target, "could not finish a version switch", {"error", zr_mc::to_string(instances.error())});
        co_return;
    }
    for (auto& instance : *instances) {
        auto finishing = finish_interrupted_switch(state, std::move(instance));
        // The switch logs its own failure; the next instance is settled all the same.
        co_await std::move(finishing);
    }
}

}  // namespace zorvanta_launcher_lib::commands::versions
