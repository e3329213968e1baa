#include "commands/java/operations.hpp"
#include "commands/java/service.hpp"

#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/plugins/desktop.hpp"

namespace zorvanta_launcher_lib::commands::java {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace runtime = zr_mc::java::runtime;
namespace managed = zr_mc::java::managed;
namespace detect = zr_mc::java::detect;
using error::CmdError;

namespace {

constexpr std::string_view managed_prefix = "managed:";
constexpr std::string_view system_prefix = "system:";

std::expected<std::shared_ptr<JavaService>, CmdError> service_or_error() {
    if (auto service = current_service())
        return service;
    return std::unexpected(CmdError::unexpected_with("the Java service is not running"));
}

bool game_running(const state::AppState& state_ref) {
    auto& state = const_cast<state::AppState&>(state_ref);
    std::lock_guard lock(state.running_games_mutex);
    return std::any_of(state.running_games.begin(), state.running_games.end(),
                       [](const state::RunningGame& game) { return !game.ended; });
}

void write_optional(zr_json::Writer& writer, std::string_view key, const std::optional<std::string>& value) {
    writer.key(key);
    if (value) writer.string(*value); else writer.null();
}

void write_java(zr_json::Writer& writer, std::string_view id, std::string_view kind, const fs::path& path,
                const std::string& version, const std::optional<std::string>& vendor, std::uint32_t major,
                std::optional<zr_mc::java::Arch> arch) {
    writer.key("id");
    writer.string(id);
    writer.key("kind");
    writer.string(kind);
    writer.key("path");
    writer.string(path.string());
    writer.key("version");
    writer.string(version);
    write_optional(writer, "vendor", vendor ? detect::java_vendor_name(*vendor) : std::nullopt);
    writer.key("major");
    writer.number(major);
    write_optional(writer, "arch",
                   arch ? std::optional<std::string>(std::string(zr_mc::java::to_string(*arch))) : std::nullopt);
}

std::expected<void, CmdError> checked_names(std::string_view component, std::string_view platform) {
    for (auto name : {component, platform})
        if (auto checked = zr_mc::check_component(name); !checked)
            return std::unexpected(cmd_error(checked.error()));
    return {};
}

}  // namespace

asio::awaitable<std::expected<std::string, CmdError>> overview_json(bool rescan) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    auto shared = *service;
    const auto& game = shared->game();
    auto runtimes = co_await zr_rt::spawn_blocking(
        [&] { return managed::list_managed_runtimes(game.data_dir, game.platform.os); });
    auto system = co_await shared->system_javas(rescan);

    zr_json::Writer writer;
    writer.begin_object();
    writer.key("javas");
    writer.begin_array();
    for (const auto& item : runtimes) {
        writer.begin_object();
        write_java(writer, std::string(managed_prefix) + item.component + "/" + item.platform, "managed", item.java,
                   item.version, std::string("Mojang"), item.major, item.arch);
        writer.key("component");
        writer.string(item.component);
        writer.key("platform");
        writer.string(item.platform);
        write_optional(writer, "staged", item.staged ? std::optional(item.staged->version) : std::nullopt);
        writer.key("problem");
        writer.null();
        writer.end_object();
    }
    for (const auto& item : system) {
        writer.begin_object();
        write_java(writer, std::string(system_prefix) + item.path.string(), "system", item.path, item.version,
                   item.vendor, item.major, item.arch);
        writer.key("component");
        writer.null();
        writer.key("platform");
        writer.null();
        writer.key("staged");
        writer.null();
        writer.key("problem");
        writer.null();
        writer.end_object();
    }
    writer.end_array();
    writer.end_object();
    co_return std::move(writer).text();
}

asio::awaitable<std::expected<void, CmdError>> runtime_update(std::string component, std::string platform) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    if (auto names = checked_names(component, platform); !names)
        co_return std::unexpected(std::move(names.error()));
    auto update = update_runtime(*service, component, platform, true);
    auto outcome = co_await std::move(update);
    if (!outcome)
        co_return std::unexpected(cmd_error(outcome.error()));
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<std::uint64_t, CmdError>> runtime_remove(std::string component, std::string platform) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    if (auto names = checked_names(component, platform); !names)
        co_return std::unexpected(std::move(names.error()));
    auto shared = *service;
    auto state = shared->app_state();
    if (state && game_running(*state))
        co_return std::unexpected(CmdError::make(
            "OYUN-ACIK",
            error::pick("You can't remove a Java runtime while a game is open. Close the game first.",
                        "Oyun açıkken Java çalışma ortamı kaldırılamaz. Önce oyunu kapat."),
            "a game is running"));
    auto job = shared->begin_job();
    auto folder = runtime::runtime_dir(shared->game().data_dir, component, platform);
    if (!folder)
        co_return std::unexpected(cmd_error(folder.error()));
    auto target = *folder;
    auto freed = co_await zr_rt::spawn_blocking([&] { return managed::remove_runtime(target); });
    if (!freed)
        co_return std::unexpected(cmd_error(freed.error()));
    co_return *freed;
}

asio::awaitable<std::expected<void, CmdError>> open_folder(std::string id) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    auto shared = *service;
    std::optional<fs::path> folder;
    std::string_view rest(id);
    if (rest.starts_with(managed_prefix)) {
        rest.remove_prefix(managed_prefix.size());
        auto slash = rest.find('/');
        if (slash != std::string_view::npos) {
            auto dir = runtime::runtime_dir(shared->game().data_dir, rest.substr(0, slash), rest.substr(slash + 1));
            std::error_code ec;
            if (dir && fs::is_directory(*dir, ec))
                folder = *dir;
        }
    } else if (rest.starts_with(system_prefix)) {
        rest.remove_prefix(system_prefix.size());
        // Only a Java of the last scan is opened: the id comes from the page.
        fs::path java(rest);
        if (shared->known_system_java(java))
            folder = detect::java_home_of(java).value_or(java.parent_path());
    }
    if (!folder)
        co_return std::unexpected(CmdError::make(
            "JAVA-YOK", error::pick("This Java is no longer listed.", "Bu Java artık listede yok."), "unknown Java " + id));
    auto opened = shared->opener().open_path(*folder);
    if (!opened)
        co_return std::unexpected(CmdError::unexpected_with("cannot open " + folder->string() + ": " + opened.error()));
    co_return std::expected<void, CmdError>{};
}

asio::awaitable<std::expected<std::uint32_t, CmdError>> use_auto(std::vector<std::string> instance_ids) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    auto instances = (*service)->game().data_dir / "instances";
    auto changed = co_await zr_rt::spawn_blocking([&]() -> std::expected<std::uint32_t, zr_mc::Error> {
        std::uint32_t count = 0;
        for (const auto& id : instance_ids) {
            auto record = zr_mc::instance::store::load_instance_blocking(instances, id);
            if (!record && record.error().kind == zr_mc::ErrorKind::NotFound)
                continue;
            if (!record)
                return std::unexpected(record.error());
            if (std::holds_alternative<zr_mc::instance::JavaSetting::Auto>(record->java.value))
                continue;
            record->java = zr_mc::instance::JavaSetting{zr_mc::instance::JavaSetting::Auto{}};
            if (auto saved = zr_mc::instance::store::save_instance_blocking(instances, *record); !saved)
                return std::unexpected(saved.error());
            ++count;
        }
        return count;
    });
    if (!changed)
        co_return std::unexpected(cmd_error(changed.error()));
    if (*changed > 0)
        ZR_INFO("zorvanta_launcher_lib::commands::java", "instances switched to automatic Java", {"count", *changed});
    co_return *changed;
}

}  // namespace zorvanta_launcher_lib::commands::java
