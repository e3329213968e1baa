#include "commands/java/operations.hpp"
#include "commands/java/prelaunch.hpp"
#include "commands/java/service.hpp"
#include "commands/java/users.hpp"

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
namespace prelaunch = zr_mc::java::prelaunch;
using error::CmdError;

namespace {

constexpr std::string_view managed_prefix = "managed:";
constexpr std::string_view system_prefix = "system:";
constexpr std::string_view custom_prefix = "custom:";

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

std::optional<std::string> arch_text(std::optional<zr_mc::java::Arch> arch) {
    if (!arch)
        return std::nullopt;
    return std::string(zr_mc::java::to_string(*arch));
}

JavaUserView user_view(const users::InstanceJava& java, std::optional<JavaFit> fit = std::nullopt) {
    return JavaUserView{java.instance_id, java.instance_name, fit};
}

// The fit of a custom setting's Java of a known major against its instance's game.
std::optional<JavaFit> fit_of_major(const users::InstanceJava& java, std::uint32_t major) {
    if (!java.requirement)
        return std::nullopt;
    prelaunch::CustomJavaStatus runs{prelaunch::CustomJavaStatus::Kind::Runs,
                                     detect::JavaInfo{std::string(), std::nullopt, major, std::nullopt}};
    return users::fit_of(question::verdict(runs, *java.requirement, std::nullopt));
}

std::optional<JavaProblem> problem_of(const prelaunch::CustomJavaStatus& status) {
    switch (status.kind) {
        case prelaunch::CustomJavaStatus::Kind::Missing: return JavaProblem::Missing;
        case prelaunch::CustomJavaStatus::Kind::Broken: return JavaProblem::Broken;
        case prelaunch::CustomJavaStatus::Kind::Runs: return std::nullopt;
    }
    return std::nullopt;
}

CmdError instance_error(const zr_mc::Error& failure, const std::string& id) {
    if (failure.kind == zr_mc::ErrorKind::NotFound || failure.kind == zr_mc::ErrorKind::InvalidData)
        return CmdError::make("BULUNAMADI",
                              error::pick("This instance wasn't found.", "Bu kurulum bulunamadı."),
                              "instance " + id + ": " + zr_mc::to_string(failure));
    return cmd_error(failure);
}

std::expected<void, CmdError> checked_names(std::string_view component, std::string_view platform) {
    for (auto name : {component, platform})
        if (auto checked = zr_mc::check_component(name); !checked)
            return std::unexpected(cmd_error(checked.error()));
    return {};
}

}  // namespace

asio::awaitable<std::expected<JavaOverviewView, CmdError>> overview(bool rescan) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    auto shared = *service;
    const auto& game = shared->game();
    auto runtimes = co_await zr_rt::spawn_blocking(
        [&] { return managed::list_managed_runtimes(game.data_dir, game.platform.os); });
    auto system = co_await shared->system_javas(rescan);
    auto javas = co_await zr_rt::spawn_blocking([&] { return users::instance_javas(game.data_dir); });
    if (!javas)
        co_return std::unexpected(cmd_error(javas.error()));

    JavaOverviewView view;
    std::vector<bool> placed(javas->size(), false);
    auto mark = [&](const users::InstanceJava* java) { placed[static_cast<std::size_t>(java - javas->data())] = true; };
    for (const auto& item : runtimes) {
        JavaRuntimeView entry{std::string(managed_prefix) + item.component + "/" + item.platform,
                              JavaRuntimeKind::Managed, item.java.string(), item.version, std::string("Mojang"),
                              item.major, arch_text(item.arch), item.component, item.platform,
                              item.staged ? std::optional(item.staged->version) : std::nullopt, std::nullopt, {}};
        for (const auto* java : users::runtime_users(*javas, item.component, item.folder)) {
            entry.users.push_back(user_view(*java, java->custom ? fit_of_major(*java, item.major) : std::nullopt));
            if (java->custom)
                mark(java);
        }
        view.javas.push_back(std::move(entry));
    }
    for (const auto& item : system) {
        JavaRuntimeView entry{std::string(system_prefix) + item.path.string(), JavaRuntimeKind::System,
                              item.path.string(), item.version,
                              item.vendor ? detect::java_vendor_name(*item.vendor) : std::nullopt, item.major,
                              arch_text(item.arch), std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}};
        for (auto& java : *javas) {
            if (java.custom && !placed[static_cast<std::size_t>(&java - javas->data())] &&
                users::same_file(*java.custom, item.path)) {
                entry.users.push_back(user_view(java, fit_of_major(java, item.major)));
                mark(&java);
            }
        }
        view.javas.push_back(std::move(entry));
    }
    // Custom paths that are neither, each checked as a launch would (a cached answer unless the
    // file changed), in the order of their first instance.
    for (std::size_t index = 0; index < javas->size(); ++index) {
        const auto& first = (*javas)[index];
        if (!first.custom || placed[index])
            continue;
        auto probe = prelaunch::check_custom_java(*first.custom, shared->check_cache());
        auto status = co_await std::move(probe);
        JavaRuntimeView entry{std::string(custom_prefix) + first.custom->string(), JavaRuntimeKind::Custom,
                              first.custom->string(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, std::nullopt, problem_of(status), {}};
        if (status.info) {
            entry.version = status.info->version;
            entry.vendor = status.info->vendor ? detect::java_vendor_name(*status.info->vendor) : std::nullopt;
            entry.major = status.info->major;
            entry.arch = arch_text(status.info->arch);
        }
        for (std::size_t other = index; other < javas->size(); ++other) {
            auto& java = (*javas)[other];
            if (!java.custom || placed[other] || !users::same_file(*java.custom, *first.custom))
                continue;
            std::optional<JavaFit> fit;
            if (java.requirement && status.info)
                fit = users::fit_of(question::verdict(status, *java.requirement, std::nullopt));
            entry.users.push_back(user_view(java, fit));
            placed[other] = true;
        }
        view.javas.push_back(std::move(entry));
    }
    co_return view;
}

asio::awaitable<std::expected<JavaCheckView, CmdError>> check(std::string instance_id, std::string path) {
    auto service = service_or_error();
    if (!service)
        co_return std::unexpected(std::move(service.error()));
    auto shared = *service;
    const auto& game = shared->game();
    auto requirement = co_await zr_rt::spawn_blocking(
        [&]() -> std::expected<std::optional<zr_mc::java::JavaRequirement>, zr_mc::Error> {
            auto instance = zr_mc::instance::store::load_instance_blocking(game.data_dir / "instances", instance_id);
            if (!instance)
                return std::unexpected(std::move(instance.error()));
            return users::instance_requirement(game.data_dir, *instance);
        });
    if (!requirement)
        co_return std::unexpected(instance_error(requirement.error(), instance_id));
    auto executable = detect::java_executable(fs::path(path), game.platform.os != zr_mc::paths::OsKind::Windows);
    auto probe = prelaunch::check_custom_java(executable, shared->check_cache());
    auto status = co_await std::move(probe);

    JavaCheckView view;
    view.path = executable.string();
    view.problem = problem_of(status);
    if (status.info) {
        view.have = status.info->major;
        view.version = status.info->version;
        view.vendor = status.info->vendor ? detect::java_vendor_name(*status.info->vendor) : std::nullopt;
    }
    if (*requirement) {
        auto verdict = question::verdict(status, **requirement, std::nullopt);
        view.fit = users::fit_of(verdict);
        view.need = view.fit == JavaFit::TooNew ? verdict.limit : (*requirement)->min;
    }
    co_return view;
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
    auto folder = runtime::runtime_dir(shared->game().data_dir, component, platform);
    if (!folder)
        co_return std::unexpected(cmd_error(folder.error()));
    auto target = *folder;
    auto javas = co_await zr_rt::spawn_blocking([&] { return users::instance_javas(shared->game().data_dir); });
    if (!javas)
        co_return std::unexpected(cmd_error(javas.error()));
    if (auto using_it = users::runtime_users(*javas, component, target); !using_it.empty()) {
        std::string names;
        for (const auto* java : using_it)
            names += (names.empty() ? "" : ", ") + java->instance_id;
        co_return std::unexpected(CmdError::make(
            "JAVA-KULLANIMDA",
            error::pick("Instances still use this Java. Switch them to another Java first.",
                        "Bu Java'yı kullanan kurulumlar var. Önce onları başka bir Java'ya geçir."),
            "the runtime " + component + " is used by " + names));
    }
    auto job = shared->begin_job();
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
    } else if (rest.starts_with(custom_prefix)) {
        rest.remove_prefix(custom_prefix.size());
        // Only a Java an instance is set to: the id comes from the page.
        fs::path java(rest);
        auto javas = co_await zr_rt::spawn_blocking([&] { return users::instance_javas(shared->game().data_dir); });
        if (javas && std::any_of(javas->begin(), javas->end(), [&](const users::InstanceJava& used) {
                return used.custom && *used.custom == java;
            })) {
            std::error_code error;
            auto home = detect::java_home_of(java).value_or(java.parent_path());
            if (fs::is_directory(home, error))
                folder = home;
        }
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
