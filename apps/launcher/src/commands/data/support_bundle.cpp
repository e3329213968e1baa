// The support bundle command: gathers what only the running launcher knows (the instances,
// the Java lines, the keyring's state), then has the data folder library write the masked
// archive on the blocking pool.
#include <chrono>

#include "commands/java/service.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.data.hpp"
#include "state/app_state.hpp"
#include "zr_data/bundle.hpp"
#include "zr_data/identity.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/java/detect.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib::commands::data {

namespace asio = boost::asio;
namespace bundle = zr_data::bundle;
using error::CmdError;

namespace {

constexpr std::string_view bundle_target = "zorvanta_launcher_lib::commands::data";

// The launcher's runtimes first, then the computer's Javas (at most 15 seconds of probing).
asio::awaitable<std::vector<std::string>> java_lines() {
    std::vector<std::string> lines;
    if (auto service = java::current_service()) {
        const auto game = service->game();
        auto runtimes = co_await zr_rt::spawn_blocking(
            [game] { return zr_mc::java::managed::list_managed_runtimes(game.data_dir, game.platform.os); });
        for (const auto& runtime : runtimes)
            lines.push_back(bundle::managed_java_line(runtime.component, runtime.version, runtime.arch, runtime.java));
    }
    auto probing = zr_rt::timeout(std::chrono::seconds(15), zr_mc::java::detect::probe_all());
    auto found = co_await std::move(probing);
    if (!found) {
        lines.emplace_back(bundle::java_scan_too_slow);
        co_return lines;
    }
    for (const auto& java : *found) lines.push_back(bundle::system_java_line(java));
    co_return lines;
}

asio::awaitable<std::expected<SupportBundleView, CmdError>> write_support_bundle() {
    auto app = zr_shell::App::current();
    auto state = app ? app->state<state::AppState>() : nullptr;
    if (!state) co_return std::unexpected(CmdError::unexpected_with("the application state is not ready"));

    auto target = bundle::target_dir();
    if (!target)
        co_return std::unexpected(CmdError::make("DESTEK-KLASOR",
                                                 error::pick("No folder was found to save the support package in.",
                                                             "Destek paketini kaydedecek bir klasör bulunamadı."),
                                                 "no Downloads, Desktop or home folder"));

    const auto instances_folder = state->data_dir() / "instances";
    auto listing = zr_mc::instance::store::list_instances(instances_folder);
    auto records = co_await std::move(listing);
    std::vector<bundle::InstanceInfo> instances;
    if (!records) {
        ZR_WARN(bundle_target, "support bundle: instances could not be listed", {"error", zr_mc::to_string(records.error())});
    } else {
        for (auto& record : *records) {
            auto game_dir = zr_mc::gamefiles::instance_game_dir(instances_folder, record.id);
            if (game_dir) instances.push_back(bundle::InstanceInfo{std::move(record), std::move(*game_dir)});
        }
    }

    const auto now = std::chrono::system_clock::now();
    bundle::BundleFacts facts;
    facts.created = bundle::created_stamp(now);
    facts.version = state->version();
#ifdef ZR_DEBUG_BUILD
    facts.developer_build = true;
#endif
    facts.keyring_ok = !state->secrets_session_only();
    facts.data_dir = state->data_dir();
    auto javas = java_lines();
    facts.java_lines = co_await std::move(javas);
    const auto file_name = zr_data::file_stamp(now);

    const auto data_dir = state->data_dir();
    auto writing = zr_rt::spawn_blocking([&]() -> std::expected<std::pair<std::filesystem::path, std::size_t>, zr_data::Error> {
        auto entries = bundle::collect_entries(data_dir, facts, instances);
        auto path = bundle::unique_path(target->first, file_name);
        auto written = bundle::write_zip(path, entries);
        if (!written) return std::unexpected(written.error());
        return std::pair{path, *written};
    });
    auto written = co_await std::move(writing);
    if (!written)
        co_return std::unexpected(CmdError::make(
            "DESTEK",
            error::pick("Couldn't create the support package. Make sure there's space on the disk and try again.",
                        "Destek paketi oluşturulamadı. Diskte yer olduğundan emin olup tekrar dene."),
            zr_data::to_string(written.error())));
    const auto& [path, entries] = *written;
    ZR_INFO(bundle_target, "support bundle created", {"path", path}, {"entries", entries});
    co_return SupportBundleView{path.string(), path.filename().string(), std::string(bundle::to_word(target->second))};
}

}  // namespace

asio::awaitable<std::expected<SupportBundleView, CmdError>> data_support_bundle(dispatch::CommandContext) {
    auto task = write_support_bundle();
    co_return co_await std::move(task);
}

}  // namespace zorvanta_launcher_lib::commands::data
