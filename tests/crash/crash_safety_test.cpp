// Every state file survives its writer dying at any step: afterwards the file holds the old
// content or the new content whole, never a part, and is never missing when it existed.
// A writer joins with one row of `state_files()`.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "commands/launch/installed_marker.hpp"
#include "fastpack/file.hpp"
#include "overlay/record.hpp"
#include "overlay/settings.hpp"
#include "prepare/prepare.hpp"
#include "startup/reset_note.hpp"
#include "interpose.hpp"
#include "zr_auth/history.hpp"
#include "zr_cloud_diz/copies.hpp"
#include "zr_content/client/client.hpp"
#include "zr_content/fsutil.hpp"
#include "zr_content/sync/state.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_diz/store.hpp"
#include "zr_social/minecraft/store.hpp"
#include "zr_auth/store.hpp"
#include "zr_data/relocate.hpp"
#include "zr_data/housekeeping/cleanup_state.hpp"
#include "zr_data/reset.hpp"
#include "zr_data/restart.hpp"
#include "zr_lang/lang.hpp"
#include "zr_mc/addons/index.hpp"
#include "zr_mc/gamefiles.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/instance/keys.hpp"
#include "zr_mc/instance/official.hpp"
#include "zr_mc/loaders/forge/install.hpp"
#include "zr_mc/loaders/listing.hpp"
#include "zr_mc/loaders/profile.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_mc/launch/aot.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_mc/launch/detached.hpp"
#include "zr_mc/launch/crash/store.hpp"
#include "zr_shell/plugins/window_state.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "zr_api/types/zr_mc.addons.hpp"

namespace {

namespace fs = std::filesystem;

struct StateFile {
    const char* name;
    // Writes version 0 (the old content) or 1 (the new content) of the file at `path`.
    std::function<bool(const fs::path& path, int version)> write;
};

zr_auth::store::AccountsFile accounts(int version) {
    zr_auth::store::AccountsFile file;
    for (int i = 0; i < 1 + 3 * version; ++i) {
        zr_auth::model::Account account;
        account.id.bytes[0] = static_cast<std::uint8_t>(i + 1);
        account.uuid.bytes[15] = static_cast<std::uint8_t>(i + 1);
        account.username = "Oyuncu" + std::to_string(i);
        account.capes.push_back({"cape-" + std::to_string(i), "Migrator", "https://textures.example/cape", i == 0});
        file.accounts.push_back(account);
    }
    file.active_account_id = file.accounts.back().id;
    return file;
}

zr_mc::instance::Instance instance(int version) {
    zr_mc::instance::Instance record;
    record.id = "inst-1";
    record.name = version == 0 ? "Zorvanta" : "Zorvanta Yaz";
    record.mc_version = "1.21.4";
    record.created_at = {1740852245, 0};
    if (version == 1) record.notes = "Sunucu: oyna.zorvanta.example";
    return record;
}

std::string options_text(int version) {
    return "version:4189\nrenderDistance:" + std::to_string(8 + 4 * version) + "\nresourcePacks:[\"vanilla\"]\n";
}

std::vector<StateFile> state_files() {
    return {
        {"accounts.json", [](const fs::path& path, int version) {
             return zr_auth::store::write_accounts_file(path, accounts(version)).has_value();
         }},
        {"skins/history/069a79f444e94726a5befca90e38aaf5.json", [](const fs::path& path, int version) {
             const auto account = zr_auth::model::Uuid::parse("069a79f444e94726a5befca90e38aaf5").value();
             const auto at = zr_auth::model::Time(std::chrono::seconds(1740852245));
             std::vector<zr_auth::history::HistoryEntry> entries{
                 {std::string(64, 'a'), zr_auth::model::SkinVariant::Slim, at, at, zr_auth::history::HistorySource::Profile, false}};
             if (version == 1) entries.push_back({"9b3f0e7a", {}, at, at, zr_auth::history::HistorySource::Launcher, true});
             return zr_auth::history::write_history_file(path.parent_path().parent_path(), account, entries).has_value();
         }},
        {"skins/zorvanta/11111111-1111-4111-8111-111111111111/state.json", [](const fs::path& path, int version) {
             zr_social::minecraft::store::Kept kept;
             kept.v = 1;
             kept.name = "Kaan_07";
             kept.current = zr_social::minecraft::wire::DefaultSource{};
             if (version == 1)
                 kept.pending = zr_social::minecraft::store::KeptPending{
                     "jAAAAAAAAAAAAAAAAAAAAAA", zr_social::minecraft::store::KeptPng{zr_auth::model::SkinVariant::Slim, std::string(64, 'e'), {}}};
             return zr_social::minecraft::store::write_record(path.parent_path().parent_path(), path.parent_path().filename().string(), kept)
                 .has_value();
         }},
        {"language", [](const fs::path& path, int version) {
             return zr_lang::write_pick(path, version == 0 ? zr_lang::Lang::Tr : zr_lang::Lang::En).has_value();
         }},
        {".window-state-v2.json", [](const fs::path& path, int version) {
             zr_shell::plugins::WindowStateKeeper keeper(path, path.parent_path(), 0xFFFFFFFF, {});
             std::map<std::string, zr_shell::plugins::SavedWindow> states{{"main", {1280, 800, 10, 20}}};
             if (version == 1) states["share"] = {640, 480, -5, 7, true, false, true, false};
             return keeper.write(states);
         }},
        {"reset-request.json", [](const fs::path& path, int version) {
             zr_data::reset::Request request{1741356330000 + version, std::nullopt};
             if (version == 1) request.asked_by = zr_data::reset::AskedBy{4242, 1741356000};
             return zr_data::reset::write_request(path.parent_path(), request).has_value();
         }},
        {"reset-request.json.done", [](const fs::path& path, int version) {
             zr_data::reset::Request request{1741356330000 + version, zr_data::reset::AskedBy{1, 2}};
             return zr_data::reset::mark_applied(path.parent_path(), request).has_value();
         }},
        {"location.json", [](const fs::path& path, int version) {
             zr_data::relocate::Pointer pointer{"/mnt/oyun/ZorvantaLauncher", {}};
             if (version == 1) pointer = {"/media/yeni/ZorvantaLauncher", {"/mnt/oyun/ZorvantaLauncher", "/old"}};
             return zr_data::relocate::write_pointer(path, pointer).has_value();
         }},
        {".zorvanta-moved.json", [](const fs::path& path, int version) {
             zr_data::relocate::MovedMarker marker{version == 0 ? "/mnt/oyun/ZorvantaLauncher" : "/media/yeni/ZorvantaLauncher"};
             return zr_data::relocate::write_marker(path.parent_path(), marker).has_value();
         }},
        {"update-restart.json", [](const fs::path& path, int version) {
             zr_data::restart::RestartNote note{1000 + version, "2.3." + std::to_string(version), std::nullopt, {}, false, "/play"};
             if (version == 1) note.diz_accounts = {"bot-1", "bot-2", "bot-3"};
             return zr_data::restart::write_note(path, note).has_value();
         }},
        {"inst-1/instance.json", [](const fs::path& path, int version) {
             return zr_mc::instance::store::save_instance_blocking(path.parent_path().parent_path(), instance(version)).has_value();
         }},
        {"official.json", [](const fs::path& path, int version) {
             zr_mc::instance::official::OfficialChoice choice;
             if (version == 1) choice.removed_at = zr_mc::instance::Instant{1740852245, 500000000};
             return zr_mc::instance::official::write_official_choice(path.parent_path(), choice).has_value();
         }},
        // A trash slot's entry is written before its item moves in.
        {"trash/20250301-180405-1a2b3c4d/trash.json", [](const fs::path& path, int version) {
             zr_mc::gamefiles::trash::TrashEntry entry{"20250301-180405-1a2b3c4d", zr_mc::gamefiles::trash::TrashKind::Instance,
                                                       "Main", "main", "/data/instances/main", "instances/main",
                                                       1740852245000 + version, 4096u * (1 + version), "main"};
             return zr_mc::paths::write_file_synced(path, zr_mc::gamefiles::trash::write_trash_entry(entry)).has_value();
         }},
        {"options.txt", [](const fs::path& path, int version) {
             return zr_mc::gamefiles::fsops::edit_options_txt_blocking(path, options_text(version)).has_value();
         }},
        // A backup is a new file each time: the old state is no backup at all.
        {".launcher/options-backups/options-20250301-180405.txt", [](const fs::path& path, int version) {
             if (version == 0) {
                 fs::remove(path);
                 return true;
             }
             auto game_dir = path.parent_path().parent_path().parent_path() / "minecraft";
             return zr_mc::instance::keys::backup_options_txt_blocking(game_dir, options_text(1), "20250301-180405").has_value();
         }},
        {".launcher/installed.json", [](const fs::path& path, int version) {
             zorvanta_launcher_lib::commands::launch::InstalledMarker marker{"1.21.4", "1.21.4"};
             if (version == 1) marker = {"fabric-loader-0.16.10-1.21.4", "1.21.4", zr_mc::loaders::LoaderKind::Fabric, "0.16.10"};
             return zorvanta_launcher_lib::commands::launch::write_installed_marker(path.parent_path().parent_path(), marker)
                 .has_value();
         }},
        {"meta/java-updates.json", [](const fs::path& path, int version) {
             zr_mc::java::runtime::UpdateSchedule schedule{1741356330000, std::nullopt};
             if (version == 1) schedule.last_success = 1741356330000;
             return zr_mc::java::runtime::write_update_schedule(schedule, path.parent_path().parent_path()).has_value();
         }},
        {"minecraft/servers.dat", [](const fs::path& path, int version) {
             zr_mc::server::servers_dat::ServerList list;
             list.servers.push_back({{"Zorvanta", "mc.example.org", std::nullopt, std::nullopt, false}, {}});
             if (version == 1) list.servers.push_back({{"Friends", "10.0.0.2:25566", std::nullopt, true, false}, {}});
             auto bytes = zr_mc::server::servers_dat::write_servers_dat(list);
             return bytes && zr_mc::gamefiles::fsops::write_server_list_blocking(path, *bytes).has_value();
         }},
        {"prepare.json", [](const fs::path& path, int version) {
             zorvanta_launcher_lib::prepare::PrepareSettings settings;
             settings.enabled = version == 0;
             if (version == 1) settings.instance_id = "inst-1";
             return zorvanta_launcher_lib::prepare::write_prepare_file(path.parent_path(), settings).has_value();
         }},
        {"inst-1/minecraft/.zorvanta/overlay-mod.json", [](const fs::path& path, int version) {
             std::vector<std::string> jars{"zorvanta-overlay-0a1b2c3d4e5f.jar"};
             if (version == 1) jars = {"zorvanta-overlay-9f8e7d6c5b4a.jar", "zorvanta-overlay-own.jar"};
             return zorvanta_launcher_lib::overlay::write_overlay_record(path.parent_path().parent_path(), jars).has_value();
         }},
        {"versions/fabric-loader-0.16.0-1.21/fabric-loader-0.16.0-1.21.json", [](const fs::path& path, int version) {
             const std::string text = version == 0 ? R"({"id": "fabric-loader-0.16.0-1.21", "inheritsFrom": "1.21"})"
                                                   : R"({"id": "fabric-loader-0.16.0-1.21", "inheritsFrom": "1.21", "mainClass": "x"})";
             return zr_mc::loaders::write_loader_profile(path.parent_path().parent_path().parent_path(),
                                                          "fabric-loader-0.16.0-1.21", text)
                 .has_value();
         }},
        {"instances/fab/.launcher/addons.json", [](const fs::path& path, int version) {
             zr_mc::addons::index::AddonIndex index;
             index.files["mods/fabric-api-0.92.2.jar"] = {12, 1700000000000, std::string(40, 'a'),
                                                         zr_mc::addons::index::AddonSource{"P7dR8mSH", "Lbj6xUbG"}, 1};
             if (version == 1) index.files["mods/sodium.jar"] = {34, std::nullopt, std::string(40, 'b'), std::nullopt, 2};
             return zr_mc::addons::index::write_index(path, index).has_value();
         }},
        {"versions/neoforge-21.1.5/zorvanta-loader.json", [](const fs::path& path, int version) {
             zr_mc::loaders::forge::Marker marker{1, zr_mc::loaders::LoaderKind::NeoForge, "1.21.1", "21.1.5", {}};
             if (version == 1) marker.files.push_back({"libraries/net/neoforged/neoforge/21.1.5/neoforge-21.1.5-client.jar",
                                                       std::string(40, 'a'), 7});
             return zr_mc::loaders::forge::write_marker(path.parent_path().parent_path().parent_path(), "neoforge-21.1.5",
                                                        marker)
                 .has_value();
         }},
        {"fast-packs.json", [](const fs::path& path, int version) {
             return zorvanta_launcher_lib::fastpack::write_fast_packs_file(path.parent_path(), version == 0, version == 1)
                 .has_value();
         }},
        {"instances/main/minecraft/.zorvanta/version-switch.json", [](const fs::path& path, int version) {
             zr_mc::instance::version_switch::SwitchJournal journal;
             journal.from = "1.20.1";
             journal.to = "1.21.4";
             journal.step = version == 0 ? zr_mc::instance::version_switch::SwitchStep::Park
                                         : zr_mc::instance::version_switch::SwitchStep::States;
             if (version == 1) journal.moved_aside = {".zorvanta/versions/1.20.1/mods.aside-1"};
             journal.started_at = "2026-12-18T00:00:00Z";
             return zr_mc::instance::version_switch::save_journal(path.parent_path().parent_path(), journal).has_value();
         }},
        {"instances/main/minecraft/.zorvanta/versions/1.20.1/set.json", [](const fs::path& path, int version) {
             zr_mc::instance::version_switch::SetInfo info;
             info.minecraft = "1.20.1";
             info.size_bytes = version == 0 ? 6 : 123456;
             if (version == 1) info.loader = "fabric";
             return zr_mc::instance::version_switch::write_set_record(path, info).has_value();
         }},
        {"overlay.json", [](const fs::path& path, int version) {
             zr_overlay::hub::OverlayConfig config;
             config.emoji = version == 0;
             config.plan_templates.resize(version * 3);
             // Saving logs its failure rather than returning it: the file tells.
             zorvanta_launcher_lib::overlay::save_overlay_config(path.parent_path(), config);
             return true;
         }},
        {"cache/aot/pack.0123456789abcdef.args", [](const fs::path& path, int version) {
             std::vector<std::string> arguments{"-Xmx4096M", "-cp", "/s/a.jar:/s/v.jar"};
             if (version == 1) arguments.insert(arguments.end(), {"-XX:+UseZGC", "-Dfabric.gameJarPath.client=/v.jar"});
             return zr_mc::launch::aot::prepare_training_files(path.parent_path(), "pack", "0123456789abcdef",
                                                               "/j/bin/java", arguments)
                 .has_value();
         }},
        {"running-game.json", [](const fs::path& path, int version) {
             zr_mc::launch::detached::DetachedGame game;
             game.instance_id = "inst-1";
             game.pid = 4242;
             game.process_started = 1765980000;
             game.started_at_ms = 1765980000123;
             game.game_dir = "/data/instances/inst-1/minecraft";
             std::vector<zr_mc::launch::detached::DetachedGame> games{game};
             if (version == 1) {
                 game.instance_id = "inst-2";
                 game.account = zr_mc::launch::detached::GameAccount{"acc-1", "Ali"};
                 games.push_back(game);
             }
             return zr_mc::launch::detached::save_detached_games(path.parent_path(), games).has_value();
         }},
        {"meta/loaders/forge/1.20.1.json", [](const fs::path& path, int version) {
             std::vector<zr_mc::loaders::listing::VersionEntry> entries{{"47.2.0", true, true, "1.20.1-47.2.0"}};
             if (version == 1) entries.push_back({"47.1.0", false, false, std::nullopt});
             return zr_mc::loaders::listing::write_cached_loader_versions(path, entries).has_value();
         }},
        {"meta/last-crashes.json", [](const fs::path& path, int version) {
             zr_mc::launch::crash::CrashStore store;
             zr_mc::launch::crash::StoredCrash crash;
             crash.at = {1741944413, 0};
             crash.diagnosis.title_tr = "Oyun beklenmedik şekilde kapandı";
             store["inst-1"] = crash;
             if (version == 1) {
                 crash.resolved = true;
                 store["inst-1"] = crash;
                 store["inst-2"] = crash;
             }
             return zr_mc::launch::crash::save_crash_store(path.parent_path().parent_path(), store).has_value();
         }},
        {"cleanup-state.json", [](const fs::path& path, int version) {
             zr_data::housekeeping::CleanupState record;
             record.last_round_ms = 1741944413000 + version;
             zr_data::housekeeping::mark_used(record, "1.21.4", std::string("java-runtime-delta"), record.last_round_ms);
             if (version == 1) record.unused = {{"assets", 1741944413000}, {"version:1.8.9", 1741944413000}};
             return zr_mc::paths::write_file_synced(path, record.serialize()).has_value();
         }},
        {"diz/accounts.json", [](const fs::path& path, int version) {
             zr_diz::model::DizAccount account;
             account.id = "3f2a9c0d5b7e4f1a8c6d2e0b9a7f5c3d";
             account.nickname = version == 0 ? "Kaan_07" : "Ece_42";
             // The newer list has a login command the keychain refused, so it is written private.
             std::map<std::string, std::vector<std::string>, std::less<>> pending;
             if (version == 1) pending[account.id] = {"/login gizli"};
             return zr_diz::store::write_accounts_file(path.parent_path(), {account}, pending).has_value();
         }},
        {"cloud-diz/copies.json", [](const fs::path& path, int version) {
             zr_cloud_diz::copies::Index index{"p1", {"acc-1"}};
             if (version == 1) index = {"", {"acc-2", "acc-3"}};
             zr_cloud_diz::copies::write_index(path, index);
             return true;
         }},
        {"reset-pending-secrets.json", [](const fs::path& path, int version) {
             zorvanta_launcher_lib::reset::PendingSecrets note;
             note.diz_logins = {"d1"};
             if (version == 1) note = {{*zr_auth::model::Uuid::parse("11111111-1111-1111-1111-111111111111")}, true, {"d1", "d2"}, {"c1"}};
             return zorvanta_launcher_lib::reset::save_note(path, note);
         }},
        {"instances/main/minecraft/.zorvanta/pack-state.json", [](const fs::path& path, int version) {
             zr_content::sync::PackState state;
             state.pack_id = "zorvanta-official";
             state.version_id = version == 0 ? "2026.11.1" : "2026.12.1";
             state.files["mods/sodium.jar"] = {"8f3c1b2a9d4e5f60718293a4b5c6d7e8f9012345",
                                               zr_content::model::pack::FilePolicy::Overwrite, "sodium", false, false};
             if (version == 1) state.seen_items = {"sodium", "zoomify"};
             return zr_content::sync::write_pack_state_file_blocking(path, state).has_value();
         }},
        {"cache/content/current.json", [](const fs::path& path, int version) {
             const std::string keys[] = {"BTNzKGKFGiUVyT5yM+S4FXr0LPj8ISbvwpi9cN9qkz4="};
             zr_content::client::ClientSettings settings{{"https://content.example/"}, path.parent_path(),
                                                         zr_content::signing::trusted_keys(keys)};
             auto content = zr_content::client::ContentClient::create(std::move(settings), nullptr).value();
             zr_content::client::CacheState state;
             state.index = version == 0 ? R"({"sequence":11})" : R"({"sequence":12,"packs":[]})";
             state.signature = {"0123456789abcdef", "c2ln"};
             state.mirror_used = "https://content.example/";
             state.fetched_at = {1764583200 + version, 0};
             if (version == 1) state.previous.docs = {std::string(64, 'a')};
             zr_testkit::TestRuntime rt;
             rt.run(content->save_cache_state(state));
             return true;
         }},
        {"cache/content/docs/0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8.json",
         [](const fs::path& path, int version) {
             const std::string text = version == 0 ? R"({"schema":1})" : R"({"schema":1,"features":{"fastPacks":true}})";
             zr_testkit::TestRuntime rt;
             return rt.run(zr_content::fsutil::write_atomic(path, {text.begin(), text.end()})).has_value();
         }},
        {"cleanup-kept.json", [](const fs::path& path, int version) {
             zr_data::housekeeping::KeptSets kept{{{"inst-1/1.20.1", 1741944413000}}};
             if (version == 1) kept.sets["inst-2/1.8.9"] = 1741944414000;
             return zr_data::housekeeping::save_kept_sets(kept, path.parent_path()).has_value();
         }},
    };
}

std::optional<std::string> content(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    return zr_testkit::read_file(path);
}

// Runs the writer of version 1 in a child process that dies at `step`; gives the child's
// exit status.
int write_and_die(const StateFile& state, const fs::path& path, int step, zr_crash::Moment moment) {
    pid_t child = ::fork();
    if (child == 0) {
        zr_crash::arm(step, moment);
        bool written = state.write(path, 1);
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void check_every_step(const StateFile& state, bool old_exists) {
    zr_testkit::TempDir folder;
    auto path = folder.path() / state.name;
    auto restore = [&] {
        if (old_exists) {
            ASSERT_TRUE(state.write(path, 0));
        } else {
            fs::remove(path);
        }
    };
    restore();
    auto old_content = content(path);

    zr_crash::arm(0, zr_crash::Moment::Before);
    ASSERT_TRUE(state.write(path, 1));
    auto steps = zr_crash::disarm();
    auto new_content = content(path);
    ASSERT_TRUE(new_content);
    ASSERT_NE(old_content, new_content);
    ASSERT_FALSE(steps.empty());
    std::string step_list;
    for (const auto& step : steps) step_list += " " + step;
    std::printf("%-24s %s:%s\n", state.name, old_exists ? "replaced" : "new     ", step_list.c_str());

    for (int step = 1; step <= static_cast<int>(steps.size()); ++step) {
        for (auto moment : {zr_crash::Moment::Before, zr_crash::Moment::After}) {
            restore();
            SCOPED_TRACE(std::string(state.name) + (moment == zr_crash::Moment::Before ? " dies before " : " dies after ") +
                         steps[step - 1] + " (step " + std::to_string(step) + ")");
            EXPECT_EQ(write_and_die(state, path, step, moment), zr_crash::died_status);
            auto left = content(path);
            if (old_exists)
                EXPECT_TRUE(left == old_content || left == new_content) << (left ? *left : "(missing)");
            else
                EXPECT_TRUE(!left || left == new_content) << *left;
        }
    }
    // What a dead writer left behind does not stop the next write.
    ASSERT_TRUE(state.write(path, 1));
    EXPECT_EQ(content(path), new_content);
}

TEST(CrashSafety, EveryStateFileIsOldOrNewWhateverStepTheWriterDiesAt) {
    for (const auto& state : state_files()) {
        for (bool old_exists : {true, false}) {
            SCOPED_TRACE(state.name);
            check_every_step(state, old_exists);
        }
    }
}

// The harness itself: a writer that writes in place, in two parts, is caught when it dies
// between them.
bool write_in_place(const fs::path& target, int version) {
    std::string text = version == 0 ? "{\"old\":true}" : "{\"new\":true,\"more\":[1,2,3]}";
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0 && ::write(fd, text.data(), 5) == 5 &&
              ::write(fd, text.data() + 5, text.size() - 5) == static_cast<ssize_t>(text.size() - 5);
    if (fd >= 0) ::close(fd);
    return ok;
}

TEST(CrashSafety, WritingInPlaceIsCaught) {
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        check_every_step({"in-place.json", write_in_place}, true);
    }
    // Empty before the first part, half after it and before the second; whole after it.
    ASSERT_EQ(failures.size(), 3);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr("dies before write (step 1)"));
    EXPECT_THAT(failures.GetTestPartResult(1).message(), ::testing::HasSubstr("{\"new\n"));
    EXPECT_THAT(failures.GetTestPartResult(2).message(), ::testing::HasSubstr("dies before write (step 2)"));
}

}  // namespace
