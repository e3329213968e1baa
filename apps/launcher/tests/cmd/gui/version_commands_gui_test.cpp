// The version tab's commands called the way the page calls them: the versions an instance can
// move to, the preview of a switch and the switch.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "commands/jobs.hpp"
#include "commands/versions/pack_manifest.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_content/model/manifest.hpp"
#include "zr_mc/instance/version_switch.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "road_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
namespace vs = zr_mc::instance::version_switch;
using zr_testkit::page_call;

class VersionCommands : public zr_road_test::MainInstanceTest {};

TEST_F(VersionCommands, TheVersionsOfAnInstanceAreOfferedNewestFirstWithItsSets) {
    zr_testkit::StandInServer server;
    zr_road_test::StandInVersionServers servers(state_, server);
    std::error_code ignored;
    fs::remove_all(state_->data_dir() / "meta", ignored);
    write_instance();
    zr_testkit::write_file(vs::versions_dir(game_, "1.19.2") / "mods" / "a.jar", "a");
    ASSERT_TRUE(vs::write_set_record(vs::versions_dir(game_, "my-build") / "set.json", vs::SetInfo{.minecraft = "my-build"}));

    // No network and no kept list: the instance's own versions still show.
    server.route("GET", "/mc/version_manifest_v2.json", zr_testkit::Response::close_connection());
    auto partial = page_call("instance_versions", R"({"instanceId":"main","includeSnapshots":false})");
    ASSERT_TRUE(partial.ok) << partial.value;
    EXPECT_EQ(partial.value,
              R"({"current":"1.20.1","managed":false,"loader":"fabric","options":[)"
              R"({"minecraft":"my-build","current":false,"hasSet":true,"recommended":false},)"
              R"({"minecraft":"1.20.1","current":true,"hasSet":false,"recommended":false},)"
              R"({"minecraft":"1.19.2","current":false,"hasSet":true,"recommended":false}],"partial":true,"gameRunning":false})");

    auto entry = [](std::string_view id, std::string_view type) {
        return R"({"id":")" + std::string(id) + R"(","type":")" + std::string(type) +
               R"(","url":"u","time":"2026-01-01T00:00:00+00:00","releaseTime":"2026-01-01T00:00:00+00:00","sha1":"s","complianceLevel":1})";
    };
    // The recommended version is offered even as a snapshot.
    server.route("GET", "/mc/version_manifest_v2.json",
                 zr_testkit::Response::json(R"({"latest":{"release":"1.21.4","snapshot":"26.2-pre"},"versions":[)" +
                                            entry("26.2-pre", "snapshot") + "," + entry("26.1.2", "snapshot") + "," +
                                            entry("1.21.4", "release") + "," + entry("1.20.1", "release") + "," +
                                            entry("1.19.2", "release") + "," + entry("b1.7.3", "old_beta") + "]}"));
    set_running(true);
    auto listed = page_call("instance_versions", R"({"instanceId":"main","includeSnapshots":false})");
    set_running(false);
    ASSERT_TRUE(listed.ok) << listed.value;
    EXPECT_EQ(listed.value,
              R"({"current":"1.20.1","managed":false,"loader":"fabric","options":[)"
              R"({"minecraft":"26.1.2","current":false,"hasSet":false,"recommended":true},)"
              R"({"minecraft":"1.21.4","current":false,"hasSet":false,"recommended":false},)"
              R"({"minecraft":"1.20.1","current":true,"hasSet":false,"recommended":false},)"
              R"({"minecraft":"1.19.2","current":false,"hasSet":true,"recommended":false},)"
              R"({"minecraft":"my-build","current":false,"hasSet":true,"recommended":false}],"partial":false,"gameRunning":true})");
    auto snapshots = page_call("instance_versions", R"({"instanceId":"main","includeSnapshots":true})");
    EXPECT_TRUE(snapshots.value.find(R"({"minecraft":"26.2-pre","current":false,"hasSet":false,"recommended":false},)"
                                     R"({"minecraft":"26.1.2")") != std::string::npos)
        << snapshots.value;
    EXPECT_EQ(snapshots.value.find("b1.7.3"), std::string::npos);

    // A pack's instance is offered its own versions and the recommended one, not every release.
    write_instance(R"(,"managedPack":{"packId":"zorvanta","version":"7"})");
    auto managed = page_call("instance_versions", R"({"instanceId":"main","includeSnapshots":true})");
    ASSERT_TRUE(managed.ok) << managed.value;
    EXPECT_NE(managed.value.find(R"("managed":true)"), std::string::npos) << managed.value;
    EXPECT_EQ(managed.value.find("1.21.4"), std::string::npos) << managed.value;
    EXPECT_NE(managed.value.find(R"({"minecraft":"26.1.2","current":false,"hasSet":false,"recommended":true})"),
              std::string::npos);

    auto missing = page_call("instance_versions", R"({"instanceId":"gone","includeSnapshots":false})");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.value.find(R"("code":"BULUNAMADI")"), std::string::npos) << missing.value;
}

TEST_F(VersionCommands, APreviewCountsAndTheSwitchMovesTheSets) {
    write_instance(R"(,"lastPlayedAt":"2025-06-01T10:00:00Z")");
    zr_testkit::write_file(game_ / "mods" / "own.jar", "12345");
    zr_testkit::write_file(game_ / "mods" / "pack.jar", "1");
    zr_testkit::write_file(game_ / "config" / "c.txt", "cc");
    zr_testkit::write_file(game_ / ".zorvanta" / "pack-state.json", R"({"packId":"p","files":{"mods/pack.jar":{"sha1":"ab"}}})");
    zr_testkit::write_file(instances_ / "main" / ".launcher" / "addons.json", "old");
    const auto target = vs::versions_dir(game_, "1.21.4");
    zr_testkit::write_file(target / "mods" / "b.jar", "b");
    zr_testkit::write_file(target / "set.json", R"({"minecraft":"1.21.4","loader":"fabric","loaderVersion":"0.16.9",)"
                                                R"("lastPlayedAt":"2025-02-02T00:00:00Z","parkedAt":"2025-02-03T00:00:00Z"})");
    zr_testkit::write_file(instances_ / "main" / ".launcher" / "sets" / "1.21.4.addons.json", "new");

    auto preview = page_call("instance_switch_preview", R"({"instanceId":"main","minecraft":" 1.21.4"})");
    ASSERT_TRUE(preview.ok) << preview.value;
    EXPECT_EQ(preview.value,
              R"({"from":"1.20.1","to":"1.21.4","firstVisit":false,"parkedMods":2,"parkedBytes":8,"hasConfig":true,)"
              R"("restoredMods":1,"restoredLastPlayedAt":"2025-02-02T00:00:00Z","downloadFiles":0,"downloadBytes":0,)"
              R"("carriedChoices":0,"newItems":0,"ownMods":1,"gameDownload":true,"loader":"fabric",)"
              R"("loaderVersion":"0.16.9","trashedSet":null})");
    EXPECT_TRUE(fs::exists(game_ / "mods" / "own.jar"));  // a preview moves nothing

    auto switched =
        page_call("instance_switch_version", R"({"instanceId":"main","minecraft":"1.21.4","jobId":"s1","onProgress":$channel})");
    ASSERT_TRUE(switched.ok) << switched.value;
    EXPECT_EQ(switched.value,
              R"({"from":"1.20.1","to":"1.21.4","firstVisit":false,"selectedItems":0,"downloadFiles":0,"downloadBytes":0})");
    ASSERT_EQ(switched.messages.size(), 1u);
    EXPECT_EQ(switched.messages[0], R"({"stage":"finishing","percent":null,"doneFiles":0,"totalFiles":0,"bytesPerSec":0})");
    auto record = zr_mc::instance::store::load_instance_blocking(instances_, "main");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mc_version, "1.21.4");
    EXPECT_EQ(record->loader.version, "0.16.9");
    EXPECT_EQ(zr_testkit::read_file(game_ / "mods" / "b.jar"), "b");
    EXPECT_FALSE(fs::exists(game_ / "config"));
    const auto parked = vs::versions_dir(game_, "1.20.1");
    EXPECT_EQ(zr_testkit::read_file(parked / "mods" / "own.jar"), "12345");
    auto parked_record = vs::read_set_file(parked / "set.json");
    ASSERT_TRUE(parked_record && *parked_record);
    EXPECT_EQ((*parked_record)->loader_version, "0.15.7");
    EXPECT_EQ((*parked_record)->size_bytes, 8u);
    EXPECT_EQ((*parked_record)->last_played_at, zr_mc::instance::parse_timestamp("2025-06-01T10:00:00Z"));
    EXPECT_NE(zr_testkit::read_file(parked / "pack-state.json").find(R"("packId": "p")"), std::string::npos);
    EXPECT_EQ(zr_testkit::read_file(instances_ / "main" / ".launcher" / "addons.json"), "new");
    EXPECT_EQ(zr_testkit::read_file(instances_ / "main" / ".launcher" / "sets" / "1.20.1.addons.json"), "old");
    EXPECT_FALSE(fs::exists(vs::journal_path(game_)));
    EXPECT_FALSE(fs::exists(target));

    // Back again: the parked set comes back whole.
    auto back = page_call("instance_switch_version", R"({"instanceId":"main","minecraft":"1.20.1","jobId":"s2","onProgress":$channel})");
    ASSERT_TRUE(back.ok) << back.value;
    EXPECT_EQ(zr_testkit::read_file(game_ / "config" / "c.txt"), "cc");
    EXPECT_EQ(zr_testkit::read_file(game_ / "mods" / "own.jar"), "12345");
    EXPECT_EQ(zr_testkit::read_file(vs::versions_dir(game_, "1.21.4") / "mods" / "b.jar"), "b");

    // A first visit of a version whose old set cleanup put in the trash offers it back.
    zr_testkit::write_file(state_->data_dir() / "old-set" / "mods" / "x.jar", "x");
    auto trashed = zr_mc::gamefiles::trash::move_to_trash(state_->data_dir() / "trash", state_->data_dir() / "old-set",
                                                          zr_mc::gamefiles::trash::TrashKind::VersionSet, "main", "1.16.5");
    ASSERT_TRUE(trashed);
    auto offer = page_call("instance_switch_preview", R"({"instanceId":"main","minecraft":"1.16.5"})");
    ASSERT_TRUE(offer.ok) << offer.value;
    EXPECT_NE(offer.value.find(R"("firstVisit":true,"parkedMods":2)"), std::string::npos) << offer.value;
    EXPECT_NE(offer.value.find(R"("trashedSet":{"trashId":")" + trashed->id + R"("})"), std::string::npos) << offer.value;
}

TEST_F(VersionCommands, ASwitchCountsTheItemsAndDownloadOfTheTargetsPack) {
    const char* source_dir = std::getenv("ZR_SOURCE_DIR");
    ASSERT_NE(source_dir, nullptr);
    auto manifest = zr_content::model::manifest::parse_pack_manifest(
        zr_testkit::read_file(fs::path(source_dir) / "zr-content/tests/data/pack-manifest.json"), "pack-manifest.json");
    ASSERT_TRUE(manifest.has_value());
    std::vector<std::string> asked;
    zorvanta_launcher_lib::commands::versions::set_pack_manifest_source(
        [&](const zr_mc::instance::Instance& instance, std::string_view minecraft) {
            asked.push_back(instance.managed_pack->pack_id + "@" + std::string(minecraft));
            return std::optional(*manifest);
        });
    write_instance(R"(,"managedPack":{"packId":"zorvanta-official","version":"2026.11.1"})");
    // Sodium and Zoomify on, the shader seen and off; Complementary came after the last choices.
    zr_testkit::write_file(game_ / ".zorvanta" / "pack-state.json",
                           R"({"packId":"zorvanta-official","versionId":"2026.11.1","minecraft":"1.20.1",)"
                           R"("files":{"mods/sodium-old.jar":{"sha1":"8f3c1b2a9d4e5f60718293a4b5c6d7e8f9012345","item":"sodium"}},)"
                           R"("items":{"sodium":true,"zoomify":true},"seenItems":["fabric-api","sodium","zoomify"]})");

    // A first visit: the choices come along, nothing of the pack is installed there yet. Sodium,
    // Zoomify, the Fabric API it needs, the interface pack's group and the configuration file.
    const std::string download = R"("downloadFiles":5,"downloadBytes":)" + std::to_string(1023877 + 509112 + 2241031 + 88210 + 412);
    auto preview = page_call("instance_switch_preview", R"({"instanceId":"main","minecraft":"1.21.1"})");
    ASSERT_TRUE(preview.ok) << preview.value;
    EXPECT_NE(preview.value.find(download + R"(,"carriedChoices":2,"newItems":1,)"), std::string::npos) << preview.value;

    auto switched =
        page_call("instance_switch_version", R"({"instanceId":"main","minecraft":"1.21.1","jobId":"p1","onProgress":$channel})");
    ASSERT_TRUE(switched.ok) << switched.value;
    EXPECT_EQ(switched.value, R"({"from":"1.20.1","to":"1.21.1","firstVisit":true,"selectedItems":2,)" + download + "}");
    EXPECT_EQ(asked, (std::vector<std::string>{"zorvanta-official@1.21.1", "zorvanta-official@1.21.1"}));

    // Back on 1.20.1 its own state returns: it holds an older Sodium file, so all five come again.
    auto back_preview = page_call("instance_switch_preview", R"({"instanceId":"main","minecraft":"1.20.1"})");
    ASSERT_TRUE(back_preview.ok) << back_preview.value;
    EXPECT_NE(back_preview.value.find(download + R"(,"carriedChoices":0,"newItems":1,)"), std::string::npos)
        << back_preview.value;

    // Without a manifest at hand the pack's counts stay 0.
    zorvanta_launcher_lib::commands::versions::set_pack_manifest_source(nullptr);
    auto unknown = page_call("instance_switch_preview", R"({"instanceId":"main","minecraft":"1.20.1"})");
    ASSERT_TRUE(unknown.ok) << unknown.value;
    EXPECT_NE(unknown.value.find(R"("downloadFiles":0,"downloadBytes":0,"carriedChoices":0,"newItems":0,)"), std::string::npos)
        << unknown.value;
}

TEST_F(VersionCommands, ASwitchIsRefusedWithItsReasonAndWaitsForTheInstance) {
    write_instance();
    zr_testkit::write_file(game_ / "mods" / "a.jar", "a");
    struct Refusal {
        const char* minecraft;
        const char* details;
    };
    for (const auto& refusal : {Refusal{"1.20.1 ", "1.20.1 is already the active version"},
                                Refusal{"  ", "a version switch needs both versions"}}) {
        for (const char* tail : {R"("})", R"(","jobId":"r","onProgress":$channel})"}) {
            const char* command = std::string_view(tail).size() > 2 ? "instance_switch_version" : "instance_switch_preview";
            auto refused = page_call(command, R"({"instanceId":"main","minecraft":")" + std::string(refusal.minecraft) + tail);
            EXPECT_FALSE(refused.ok) << command;
            EXPECT_EQ(refused.value, R"({"code":"ICERIK","message":"İçerik işlenirken bir sorun oluştu. Tekrar dene.",)"
                                     R"("details":")" + std::string(refusal.details) + R"("})");
        }
    }

    // A switch an earlier run left that cannot be finished now stops a new one.
    zr_testkit::write_file(vs::journal_path(game_), R"({"from":"1.19","to":"1.20","step":"park","firstVisit":false,)"
                                                    R"("parkedInfo":{},"activeInfo":{},"startedAt":"2026-12-18T00:00:00Z"})");
    zr_testkit::write_file(game_ / ".zorvanta" / "versions" / "1.19", "in the way of the parked folder");
    auto pending = page_call("instance_switch_version", R"({"instanceId":"main","minecraft":"1.21.4","jobId":"p","onProgress":$channel})");
    EXPECT_FALSE(pending.ok);
    EXPECT_NE(pending.value.find(R"("details":"the version switch from 1.19 to 1.20 is not finished")"), std::string::npos)
        << pending.value;
    EXPECT_TRUE(fs::exists(game_ / "mods" / "a.jar"));
    fs::remove(vs::journal_path(game_));

    set_running(true);
    auto open = page_call("instance_switch_version", R"({"instanceId":"main","minecraft":"1.21.4","jobId":"r","onProgress":$channel})");
    set_running(false);
    EXPECT_FALSE(open.ok);
    EXPECT_EQ(open.value, R"({"code":"OYUN-ACIK-MOD","message":"Oyun açıkken modlar ve sürüm değiştirilemez. Önce oyunu kapat.",)"
                          R"("details":"the game of this instance is running"})");
    EXPECT_TRUE(fs::exists(game_ / "mods" / "a.jar"));

    // Another job holds the instance: the switch waits for it, then runs.
    auto lock = state_->content_jobs->instance_lock("main");
    ASSERT_TRUE(lock->try_lock_for_test());
    const auto started = std::chrono::steady_clock::now();
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        lock->unlock_for_test();
    });
    auto waited = page_call("instance_switch_version", R"({"instanceId":"main","minecraft":"1.21.4","jobId":"w","onProgress":$channel})");
    release.join();
    ASSERT_TRUE(waited.ok) << waited.value;
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
    EXPECT_TRUE(fs::exists(vs::versions_dir(game_, "1.20.1") / "mods" / "a.jar"));
}

}  // namespace
