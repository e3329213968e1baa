// The instance commands called the way the page calls them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>

#include "state/app_state.hpp"
#include "commands/java/service.hpp"
#include "commands/jobs.hpp"
#include "error/cmd_error.hpp"
#include "overlay/record.hpp"
#include "overlay/switches.hpp"
#include "zr_mc/instance/content_state.hpp"
#include "zr_mc/gamefiles/trash.hpp"
#include "zr_mc/instance/official.hpp"
#include "zr_mc/instance/defaults.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/util.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/app.hpp"
#include "zr_shell/plugins/desktop.hpp"
#include "zr_json/json.hpp"
#include "zr_testkit/files.hpp"
#include "zr_net/client.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "road_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
using zr_testkit::page_call;

class InstanceCommands : public zr_road_test::InstancesTest {};

TEST_F(InstanceCommands, ListAnswersTheStoresOrderAsViews) {
    auto empty = page_call("instances_list");
    EXPECT_TRUE(empty.ok) << empty.value;
    EXPECT_EQ(empty.value, "[]");

    auto record = [](std::string_view id, std::string_view name, std::string_view extra = "") {
        return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) +
               R"(","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z")" + std::string(extra) + "}";
    };
    zr_testkit::write_file(instances_ / "b" / "instance.json", record("b", "beta"));
    zr_testkit::write_file(instances_ / "a2" / "instance.json",
                           record("a2", "alpha", R"(,"loader":{"kind":"fabric","version":"0.15.7"},)"
                                                 R"("autoJoin":{"host":"oyna.example","port":25570},"playTimeSecs":42)"));
    zr_testkit::write_file(instances_ / "a1" / "instance.json", record("a1", "Alpha"));
    zr_testkit::write_file(instances_ / "broken" / "instance.json", "{");

    auto listed = page_call("instances_list");
    EXPECT_TRUE(listed.ok) << listed.value;
    EXPECT_EQ(listed.value,
              R"([{"id":"a1","name":"Alpha","icon":"grass","mcVersion":"1.20.1","loader":"vanilla","loaderVersion":null,)"
              R"("managed":false,"lastPlayedAt":null,"playTimeSecs":0,"state":"needsInstall","autoJoin":null,)"
              R"("group":null,"createdAt":"2025-03-01T18:04:05Z"},)"
              R"({"id":"a2","name":"alpha","icon":"grass","mcVersion":"1.20.1","loader":"fabric","loaderVersion":"0.15.7",)"
              R"("managed":false,"lastPlayedAt":null,"playTimeSecs":42,"state":"needsInstall",)"
              R"("autoJoin":"oyna.example:25570","group":null,"createdAt":"2025-03-01T18:04:05Z"},)"
              R"({"id":"b","name":"beta","icon":"grass","mcVersion":"1.20.1","loader":"vanilla","loaderVersion":null,)"
              R"("managed":false,"lastPlayedAt":null,"playTimeSecs":0,"state":"needsInstall","autoJoin":null,)"
              R"("group":null,"createdAt":"2025-03-01T18:04:05Z"}])");
}

TEST_F(InstanceCommands, CreateStoresTheRequestAndSeedsTheServerList) {
    auto made = page_call("instance_create",
                          R"({"request":{"name":"  Yeni Dünya ","icon":"creeper","mcVersion":"1.20.1",)"
                          R"("loader":"vanilla","loaderVersion":"0.15.7","maxMemoryMb":512,"jvmArgs":"  -XX:+UseG1GC "}})");
    ASSERT_TRUE(made.ok) << made.value;
    EXPECT_TRUE(made.value.starts_with(R"({"id":"yeni-dunya","name":"Yeni Dünya","icon":"creeper","mcVersion":"1.20.1",)"
                                       R"("loader":"vanilla","loaderVersion":null,"managed":false,)"))
        << made.value;

    auto record = zr_mc::instance::store::load_instance_blocking(instances_, "yeni-dunya");
    ASSERT_TRUE(record) << zr_mc::to_string(record.error());
    EXPECT_EQ(record->jvm_args, "-XX:+UseG1GC");
    EXPECT_FALSE(record->memory_auto);
    EXPECT_EQ(record->memory.min_mb, 1024u);
    EXPECT_EQ(record->memory.max_mb, 1024u);
    EXPECT_FALSE(record->loader.version);
    EXPECT_TRUE(record->default_server_seeded);
    auto servers = zr_mc::gamefiles::fsops::read_server_list_blocking(instances_ / "yeni-dunya" / "minecraft" / "servers.dat");
    ASSERT_TRUE(servers);
    ASSERT_EQ(servers->servers.size(), 1u);
    EXPECT_EQ(servers->servers[0].entry.name, "Zorvanta");

    // The same name again takes the next free id; no memory asked for follows the recommendation.
    auto again = page_call("instance_create", R"({"request":{"name":"Yeni Dünya","icon":"grass","mcVersion":"1.20.1",)"
                                              R"("loader":"fabric","loaderVersion":"0.15.7"}})");
    ASSERT_TRUE(again.ok) << again.value;
    EXPECT_TRUE(again.value.starts_with(R"({"id":"yeni-dunya-2",)")) << again.value;
    auto second = zr_mc::instance::store::load_instance_blocking(instances_, "yeni-dunya-2");
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->memory_auto);
    EXPECT_EQ(second->loader.version, "0.15.7");
}

TEST_F(InstanceCommands, ARefusedCreationLeavesNoFolder) {
    auto refused = page_call("instance_create", R"({"request":{"name":"   ","icon":"grass","mcVersion":"1.20.1",)"
                                                R"("loader":"vanilla","loaderVersion":null}})");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.value.find(R"("code":"OYUN")"), std::string::npos) << refused.value;
    EXPECT_NE(refused.value.find("instance name is empty"), std::string::npos) << refused.value;
    EXPECT_TRUE(!fs::exists(instances_) || fs::is_empty(instances_));

    auto unread = page_call("instance_create", R"({"request":{"name":"x","icon":"grass","mcVersion":"1.20.1",)"
                                               R"("loader":"optifine","loaderVersion":null}})");
    EXPECT_FALSE(unread.ok);
    EXPECT_TRUE(!fs::exists(instances_) || fs::is_empty(instances_));
}

std::string instance_record(std::string_view id, std::string_view name) {
    return R"({"id":")" + std::string(id) + R"(","name":")" + std::string(name) +
           R"(","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z"})";
}

// A jar of one stored (uncompressed) file, enough for the mod scan to read its metadata.
void write_one_file_jar(const fs::path& path, std::string_view name, std::string_view content) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : content) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    std::string out;
    auto u16 = [&](std::uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const auto size = static_cast<std::uint32_t>(content.size());
    u32(0x04034b50), u16(20), u16(0), u16(0), u16(0), u16(0), u32(crc), u32(size), u32(size);
    u16(static_cast<std::uint32_t>(name.size())), u16(0);
    out += name;
    out += content;
    const auto central = static_cast<std::uint32_t>(out.size());
    u32(0x02014b50), u16(20), u16(20), u16(0), u16(0), u16(0), u16(0), u32(crc), u32(size), u32(size);
    u16(static_cast<std::uint32_t>(name.size())), u16(0), u16(0), u16(0), u16(0), u32(0), u32(0);
    out += name;
    const auto central_size = static_cast<std::uint32_t>(out.size()) - central;
    u32(0x06054b50), u16(0), u16(0), u16(1), u16(1), u32(central_size), u32(central), u16(0);
    zr_testkit::write_file(path, out);
}

std::string unquoted(const std::string& json_text) { return json_text.substr(1, json_text.size() - 2); }

TEST_F(InstanceCommands, DeletionIsRefusedWhileTheInstanceIsInUse) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    const std::string busy = R"({"code":"KURULUM-MESGUL","message":"Kurulum şu an kullanılıyor. Oyun ya da indirme bitince )"
                             R"(tekrar dene.","details":")";
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.push_back({.instance_id = "main", .number = 1});
    }
    auto playing = page_call("instance_delete", R"({"id":"main"})");
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
    }
    EXPECT_FALSE(playing.ok);
    EXPECT_EQ(playing.value, busy + R"(the game of this instance is running"})");

    auto lock = state_->content_jobs->instance_lock("main");
    ASSERT_TRUE(lock->try_lock_for_test());
    auto locked = page_call("instance_delete", R"({"id":"main"})");
    lock->unlock_for_test();
    EXPECT_FALSE(locked.ok);
    EXPECT_EQ(locked.value, busy + R"(the instance is busy"})");
    EXPECT_TRUE(fs::exists(instances_ / "main" / "instance.json"));

    // Nothing of the instance's own, and an id that would leave the instances folder.
    auto missing = page_call("instance_delete", R"({"id":"gone"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.value.find(R"("code":"BULUNAMADI")"), std::string::npos) << missing.value;
    auto unsafe = page_call("instance_delete", R"({"id":"../instances"})");
    EXPECT_FALSE(unsafe.ok);
    EXPECT_NE(unsafe.value.find(R"("code":"KURULUM-SIL")"), std::string::npos) << unsafe.value;
    EXPECT_TRUE(fs::exists(instances_ / "main" / "instance.json"));
}

TEST_F(InstanceCommands, ADeletedInstanceComesBackUnderAFreeIdAndName) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    zr_testkit::write_file(instances_ / "main" / "minecraft" / "options.txt", "fov:0.5");
    auto deleted = page_call("instance_delete", R"({"id":"main"})");
    ASSERT_TRUE(deleted.ok) << deleted.value;
    EXPECT_FALSE(fs::exists(instances_ / "main"));
    auto trash_id = unquoted(deleted.value);
    EXPECT_EQ(page_call("instances_list").value, "[]");

    // Meanwhile a new instance took both the id and (once trimmed and lower-cased) the name.
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", " MAIN "));
    auto restored = page_call("instance_restore", R"({"trashId":")" + trash_id + R"("})");
    ASSERT_TRUE(restored.ok) << restored.value;
    EXPECT_TRUE(restored.value.starts_with(R"x({"id":"main-2","name":"Main (2)",)x")) << restored.value;
    EXPECT_EQ(zr_testkit::read_file(instances_ / "main-2" / "minecraft" / "options.txt"), "fov:0.5");
    auto record = zr_mc::instance::store::load_instance_blocking(instances_, "main-2");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->id, "main-2");

    // The entry is gone after the first restore; another kind of entry is not an instance.
    auto twice = page_call("instance_restore", R"({"trashId":")" + trash_id + R"("})");
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.value, R"({"code":"KURULUM-GERI","message":"Kurulum geri alınamadı. Tekrar dene.","details":"trash item )" +
                               trash_id + R"( not found"})");
    zr_testkit::write_file(instances_ / "main" / "minecraft" / "saves" / "w" / "level.dat", "w");
    auto world = zr_mc::gamefiles::trash::move_to_trash(state_->data_dir() / "trash", instances_ / "main" / "minecraft" / "saves" / "w",
                                                        zr_mc::gamefiles::trash::TrashKind::World, "main", "w");
    ASSERT_TRUE(world);
    auto not_instance = page_call("instance_restore", R"({"trashId":")" + world->id + R"("})");
    EXPECT_FALSE(not_instance.ok);
    EXPECT_NE(not_instance.value.find("invalid data: trash item " + world->id + " is not an instance"), std::string::npos)
        << not_instance.value;
}

TEST_F(InstanceCommands, DeletingTheOfficialInstanceIsRememberedUntilItComesBack) {
    namespace official = zr_mc::instance::official;
    const auto data = state_->data_dir();
    std::error_code ignored;
    fs::remove(data / "official.json", ignored);
    zr_testkit::write_file(instances_ / "zorvanta" / "instance.json", instance_record("zorvanta", "Zorvanta"));
    zr_testkit::write_file(instances_ / "other" / "instance.json", instance_record("other", "Other"));

    ASSERT_TRUE(page_call("instance_delete", R"({"id":"other"})").ok);
    EXPECT_FALSE(official::read_official_choice(data).removed_at);
    auto deleted = page_call("instance_delete", R"({"id":"zorvanta"})");
    ASSERT_TRUE(deleted.ok) << deleted.value;
    auto removed = official::read_official_choice(data).removed_at;
    ASSERT_TRUE(removed);

    ASSERT_TRUE(page_call("instance_restore", R"({"trashId":)" + deleted.value + "}").ok);
    EXPECT_FALSE(official::read_official_choice(data).removed_at);
    fs::remove(data / "official.json", ignored);
}

TEST_F(InstanceCommands, ServerListEditsKeepARealFileAndWaitForTheGameToClose) {
    const char* fixtures = std::getenv("ZR_FIXTURES_DIR");
    if (!fixtures) GTEST_SKIP() << "ZR_FIXTURES_DIR is not set";
    namespace fsops = zr_mc::gamefiles::fsops;
    const auto file = instances_ / "main" / "minecraft" / "servers.dat";
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(fixtures) / "nbt" / "servers.dat-prism-instance-7-servers", file);
    const auto original = fsops::read_server_list_blocking(file);
    ASSERT_TRUE(original) << zr_mc::to_string(original.error());
    const auto original_bytes = zr_testkit::read_file(file);

    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.push_back({.instance_id = "main", .number = 1});
    }
    auto playing = page_call("instance_servers_edit", R"({"instanceId":"main","edit":{"kind":"add","name":"Yeni","address":"yeni.example"}})");
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
    }
    EXPECT_FALSE(playing.ok);
    EXPECT_EQ(playing.value, R"({"code":"OYUN-ACIK","message":"Oyun açıkken sunucu listesi değiştirilemez. Önce oyunu kapat.",)"
                             R"("details":"the game of instance main is running"})");

    const auto& first = original->servers.front().entry;
    auto duplicate = page_call("instance_servers_edit", R"({"instanceId":"main","edit":{"kind":"add","name":"x","address":")" +
                                                            first.ip + R"("}})");
    EXPECT_FALSE(duplicate.ok);
    EXPECT_NE(duplicate.value.find(R"("code":"SUNUCU-VAR")"), std::string::npos) << duplicate.value;
    EXPECT_EQ(zr_testkit::read_file(file), original_bytes);

    auto added = page_call("instance_servers_edit", R"({"instanceId":"main","edit":{"kind":"add","name":" ","address":" yeni.example "}})");
    ASSERT_TRUE(added.ok) << added.value;
    EXPECT_TRUE(added.value.ends_with(R"({"name":"yeni.example","address":"yeni.example","iconUrl":null}],"removed":null})"))
        << added.value;

    // Taking the first server off answers it whole; sent back, the file holds the list it had.
    auto removed = page_call("instance_servers_edit",
                             R"({"instanceId":"main","edit":{"kind":"remove","index":0,"was":")" + first.ip + R"("}})");
    ASSERT_TRUE(removed.ok) << removed.value;
    auto removed_at = removed.value.find(R"("removed":)");
    ASSERT_NE(removed_at, std::string::npos);
    auto entry = removed.value.substr(removed_at + 10, removed.value.size() - removed_at - 11);
    auto restored = page_call("instance_servers_edit",
                              R"({"instanceId":"main","edit":{"kind":"restore","index":0,"server":)" + entry + "}}");
    ASSERT_TRUE(restored.ok) << restored.value;
    auto last = page_call("instance_servers_edit",
                          R"({"instanceId":"main","edit":{"kind":"remove","index":7,"was":"yeni.example"}})");
    ASSERT_TRUE(last.ok) << last.value;
    auto after = fsops::read_server_list_blocking(file);
    ASSERT_TRUE(after);
    ASSERT_EQ(after->servers.size(), original->servers.size());
    for (std::size_t i = 0; i < after->servers.size(); ++i) EXPECT_EQ(after->servers[i].entry, original->servers[i].entry);
    EXPECT_EQ(after->extra, original->extra);
}

TEST_F(InstanceCommands, DuplicateCopiesTheFolderWithoutLinksAndStartsFresh) {
    zr_testkit::write_file(instances_ / "survival" / "instance.json",
                           R"({"id":"survival","name":"Survival","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z",)"
                           R"("lastPlayedAt":"2025-03-02T18:04:05Z","playTimeSecs":99,"defaultServerSeeded":true,"notes":"n"})");
    zr_testkit::write_file(instances_ / "survival" / "minecraft" / "mods" / "a.jar", "jar");
    fs::create_symlink("/etc/hostname", instances_ / "survival" / "minecraft" / "mods" / "link.jar");

    auto copied = page_call("instance_duplicate", R"({"id":"survival"})");
    ASSERT_TRUE(copied.ok) << copied.value;
    EXPECT_TRUE(copied.value.starts_with(R"x({"id":"survival-kopya","name":"Survival (kopya)",)x")) << copied.value;
    EXPECT_NE(copied.value.find(R"("lastPlayedAt":null,"playTimeSecs":0,)"), std::string::npos) << copied.value;
    EXPECT_EQ(zr_testkit::read_file(instances_ / "survival-kopya" / "minecraft" / "mods" / "a.jar"), "jar");
    EXPECT_FALSE(fs::exists(fs::symlink_status(instances_ / "survival-kopya" / "minecraft" / "mods" / "link.jar")));
    auto copy = zr_mc::instance::store::load_instance_blocking(instances_, "survival-kopya");
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->default_server_seeded);
    EXPECT_EQ(copy->notes, "n");
    EXPECT_FALSE(fs::exists(instances_ / "survival-kopya" / "minecraft" / "servers.dat"));

    auto again = page_call("instance_duplicate", R"({"id":"survival"})");
    ASSERT_TRUE(again.ok) << again.value;
    EXPECT_TRUE(again.value.starts_with(R"({"id":"survival-kopya-2",)")) << again.value;
    auto missing = page_call("instance_duplicate", R"({"id":"gone"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.value.find(R"("code":"BULUNAMADI")"), std::string::npos) << missing.value;
}

TEST_F(InstanceCommands, OpenFolderMakesTheFolderAndNeverLeavesTheGameFolder) {
    static std::vector<std::string> opened;
    static const bool managed = zr_testkit::page_road_app()->manage(
        std::make_shared<zr_shell::plugins::Opener>([](const std::string& uri) -> std::expected<void, std::string> {
            opened.push_back(uri);
            return {};
        }));
    ASSERT_TRUE(managed);
    opened.clear();
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    const auto game = instances_ / "main" / "minecraft";
    const std::string cases[] = {R"({"id":"main","sub":"screenshots"})", R"({"id":"main","sub":"../x"})",
                                 R"({"id":"main","sub":"/etc"})", R"({"id":"main","sub":"c:x"})", R"({"id":"main","sub":null})",
                                 R"({"id":"main","sub":""})"};
    for (const auto& args : cases) {
        auto answer = page_call("instance_open_folder", args);
        EXPECT_TRUE(answer.ok) << args << " " << answer.value;
    }
    EXPECT_TRUE(fs::is_directory(game / "screenshots"));
    ASSERT_EQ(opened.size(), 6u);
    EXPECT_NE(opened[0].find("/main/minecraft/screenshots"), std::string::npos) << opened[0];
    for (std::size_t i = 1; i < opened.size(); ++i) EXPECT_TRUE(opened[i].ends_with("/main/minecraft")) << opened[i];

    auto unsafe = page_call("instance_open_folder", R"({"id":"../main"})");
    EXPECT_FALSE(unsafe.ok);
    EXPECT_NE(unsafe.value.find(R"("code":"OYUN")"), std::string::npos) << unsafe.value;
}

TEST_F(InstanceCommands, GraphicsPicksWaitForTheFirstLaunchAndTheClosedGame) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    auto first = page_call("instance_set_graphics", R"({"id":"main","preset":"quality"})");
    ASSERT_TRUE(first.ok) << first.value;
    EXPECT_EQ(first.value, R"({"kind":"firstLaunch","preset":"quality"})");
    EXPECT_EQ(zr_testkit::read_file(instances_ / "main" / ".launcher" / "graphics-preset"), "quality");
    EXPECT_EQ(page_call("instance_graphics", R"({"id":"main"})").value, R"({"kind":"firstLaunch","preset":"quality"})");

    zr_testkit::write_file(instances_ / "main" / "minecraft" / "options.txt", "version:3465\nfov:0.25\n");
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.push_back({.instance_id = "main", .number = 1});
    }
    auto playing = page_call("instance_set_graphics", R"({"id":"main","preset":"smooth"})");
    auto reading = page_call("instance_graphics", R"({"id":"main"})");
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
    }
    EXPECT_EQ(playing.value, R"({"code":"OYUN-ACIK","message":"Oyun açıkken grafik ayarı değiştirilemez. Önce oyunu kapat.",)"
                             R"("details":"the game of instance main is running"})");
    EXPECT_TRUE(reading.ok) << reading.value;
    EXPECT_EQ(zr_testkit::read_file(instances_ / "main" / "minecraft" / "options.txt"), "version:3465\nfov:0.25\n");

    auto picked = page_call("instance_set_graphics", R"({"id":"main","preset":"balanced"})");
    ASSERT_TRUE(picked.ok) << picked.value;
    EXPECT_EQ(picked.value, R"({"kind":"preset","preset":"balanced"})");
    EXPECT_EQ(page_call("instance_graphics", R"({"id":"main"})").value, picked.value);
    EXPECT_NE(zr_testkit::read_file(instances_ / "main" / "minecraft" / "options.txt").find("fov:0.25\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(instances_ / "main" / ".launcher" / "graphics-preset"));

    zr_testkit::write_file(instances_ / "old" / "instance.json",
                           R"({"id":"old","name":"Old","mcVersion":"1.6.4","createdAt":"2025-03-01T18:04:05Z"})");
    EXPECT_EQ(page_call("instance_graphics", R"({"id":"old"})").value, R"({"kind":"unsupported"})");
    auto old = page_call("instance_set_graphics", R"({"id":"old","preset":"balanced"})");
    EXPECT_FALSE(old.ok);
    EXPECT_NE(old.value.find("graphics presets need Minecraft 1.7.2 or newer (got 1.6.4)"), std::string::npos) << old.value;
}

TEST_F(InstanceCommands, ASwitchKeepsACopyThatUndoPutsBack) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    const auto options_txt = instances_ / "main" / "minecraft" / "options.txt";
    const std::string before = "version:3465\r\nfov:0.25\r\n";
    zr_testkit::write_file(options_txt, before);

    auto switched = page_call("instance_switch_graphics", R"({"id":"main","preset":"smooth"})");
    ASSERT_TRUE(switched.ok) << switched.value;
    auto backup_at = switched.value.find(R"("backup":")");
    ASSERT_NE(backup_at, std::string::npos) << switched.value;
    EXPECT_TRUE(switched.value.starts_with(R"({"state":{"kind":"preset","preset":"smooth"},"backup":"options-)")) << switched.value;
    auto backup = switched.value.substr(backup_at + 10, switched.value.size() - backup_at - 12);
    EXPECT_NE(zr_testkit::read_file(options_txt), before);

    // The same pick again changes nothing and keeps no copy.
    auto same = page_call("instance_switch_graphics", R"({"id":"main","preset":"smooth"})");
    EXPECT_EQ(same.value, R"({"state":{"kind":"preset","preset":"smooth"},"backup":null})");

    auto undone = page_call("instance_undo_graphics", R"({"id":"main","backup":")" + backup + R"("})");
    ASSERT_TRUE(undone.ok) << undone.value;
    EXPECT_EQ(zr_testkit::read_file(options_txt), before);
    auto twice = page_call("instance_undo_graphics", R"({"id":"main","backup":")" + backup + R"("})");
    EXPECT_TRUE(twice.ok);
    EXPECT_EQ(twice.value, "null");
    auto unsafe = page_call("instance_undo_graphics", R"({"id":"main","backup":"../instance.json"})");
    EXPECT_FALSE(unsafe.ok);
    EXPECT_NE(unsafe.value.find("not an options.txt backup: ../instance.json"), std::string::npos) << unsafe.value;
}

TEST_F(InstanceCommands, TheShaderSwitchChangesOnlyIrisesSetting) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    const auto game = instances_ / "main" / "minecraft";
    const auto properties = game / "config" / "iris.properties";
    EXPECT_EQ(page_call("instance_shader", R"({"id":"main"})").value, "null");
    EXPECT_EQ(page_call("instance_set_shader", R"({"id":"main","on":false})").value, "null");
    EXPECT_FALSE(fs::exists(properties));

    zr_testkit::write_file(properties, "# Iris\r\nshaderPack=Complementary.zip\r\nmaxShadowRenderDistance=8");
    zr_testkit::write_file(game / "shaderpacks" / "Complementary.zip", "pack");
    EXPECT_EQ(page_call("instance_shader", R"({"id":"main"})").value, "null");  // no Iris yet
    write_one_file_jar(game / "mods" / "iris.jar", "fabric.mod.json", R"({"id":"iris","version":"1.8.0"})");
    EXPECT_EQ(page_call("instance_shader", R"({"id":"main"})").value, R"({"name":"Complementary","on":true})");

    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.push_back({.instance_id = "main", .number = 1});
    }
    auto playing = page_call("instance_set_shader", R"({"id":"main","on":false})");
    {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
    }
    EXPECT_NE(playing.value.find(R"("code":"OYUN-ACIK")"), std::string::npos) << playing.value;

    auto off = page_call("instance_set_shader", R"({"id":"main","on":false})");
    ASSERT_TRUE(off.ok) << off.value;
    EXPECT_EQ(off.value, R"({"name":"Complementary","on":false})");
    EXPECT_EQ(zr_testkit::read_file(properties),
              "# Iris\r\nshaderPack=Complementary.zip\r\nmaxShadowRenderDistance=8\r\nenableShaders=false\r\n");
    EXPECT_EQ(page_call("instance_shader", R"({"id":"main"})").value, off.value);
}

TEST_F(InstanceCommands, SettingsAreTidiedIntoTheRecord) {
    zr_testkit::write_file(instances_ / "main" / "instance.json", instance_record("main", "Main"));
    const std::string settings =
        R"({"javaMode":"custom","javaPath":"  /opt/jdk/bin/java ","minMemoryMb":512,"maxMemoryMb":2048,"memoryAuto":false,)"
        R"("jvmArgs":" -Xss2m ","width":320,"height":900,"fullscreen":true,"preLaunch":"  ","postExit":" echo bye ",)"
        R"("wrapper":"","notes":"  not trimmed "})";
    auto saved = page_call("instance_update_settings", R"({"id":"main","settings":)" + settings + "}");
    ASSERT_TRUE(saved.ok) << saved.value;
    EXPECT_EQ(saved.value, "null");
    auto record = zr_mc::instance::store::load_instance_blocking(instances_, "main");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->java, (zr_mc::instance::JavaSetting{zr_mc::instance::JavaSetting::Custom{"/opt/jdk/bin/java"}}));
    EXPECT_EQ(record->memory.min_mb, 1024u);
    EXPECT_EQ(record->jvm_args, "-Xss2m");
    EXPECT_EQ(record->window.width, 640u);
    EXPECT_EQ(record->window.height, 900u);
    EXPECT_TRUE(record->window.fullscreen);
    EXPECT_FALSE(record->hooks.pre_launch);
    EXPECT_EQ(record->hooks.post_exit, "echo bye");
    EXPECT_FALSE(record->hooks.wrapper);
    EXPECT_EQ(record->notes, "  not trimmed ");
    EXPECT_EQ(record->name, "Main");

    auto automatic = page_call("instance_update_settings",
                               R"({"id":"main","settings":)" + settings.substr(0, 12) + R"("Custom")" + settings.substr(20) + "}");
    ASSERT_TRUE(automatic.ok) << automatic.value;
    EXPECT_EQ(zr_mc::instance::store::load_instance_blocking(instances_, "main")->java,
              (zr_mc::instance::JavaSetting{zr_mc::instance::JavaSetting::Auto{}}));

    auto missing = page_call("instance_update_settings", R"({"id":"gone","settings":)" + settings + "}");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.value.find(R"("code":"BULUNAMADI")"), std::string::npos) << missing.value;
    EXPECT_FALSE(fs::exists(instances_ / "gone"));
}

TEST_F(InstanceCommands, AModSwitchRenamesOnlyAFileOfTheModsFolder) {
    const auto mods = instances_ / "main" / "minecraft" / "mods";
    zr_testkit::write_file(mods / "a.jar", "a");
    zr_testkit::write_file(mods / "b.jar.DISABLED", "b");
    auto call = [](std::string_view file, bool enabled) {
        return page_call("mod_set_enabled", R"({"instanceId":"main","fileName":")" + std::string(file) +
                                                R"(","enabled":)" + (enabled ? "true" : "false") + "}");
    };
    EXPECT_EQ(call("a.jar", false).value, "null");
    EXPECT_TRUE(fs::exists(mods / "a.jar.disabled"));
    EXPECT_EQ(call("b.jar.DISABLED", true).value, "null");
    EXPECT_TRUE(fs::exists(mods / "b.jar"));
    EXPECT_EQ(call("b.jar", true).value, "null");  // already on

    auto missing = call("c.jar", true);
    EXPECT_NE(missing.value.find(R"("code":"DISK")"), std::string::npos) << missing.value;
    zr_testkit::write_file(mods / "a.jar", "again");
    auto taken = call("a.jar.disabled", true);
    EXPECT_NE(taken.value.find(R"("code":"OYUN")"), std::string::npos) << taken.value;
    EXPECT_NE(taken.value.find("a.jar already exists"), std::string::npos) << taken.value;
    EXPECT_EQ(zr_testkit::read_file(mods / "a.jar"), "again");
    for (std::string_view bad : {"../a.jar", "sub/a.jar", "a\\\\b.jar"}) {
        auto refused = call(bad, false);
        EXPECT_NE(refused.value.find(R"("details":"invalid mod file name")"), std::string::npos) << refused.value;
    }
    EXPECT_TRUE(fs::exists(mods / "a.jar.disabled"));
}

// The overlay mod's jar and the files of official pack items are not the switch's to rename:
// the first follows the overlay setting, the others the mod centre's choice of their item.
TEST_F(InstanceCommands, AModSwitchLeavesTheOverlayAndPackItemsWhereTheyAre) {
    namespace overlay = zorvanta_launcher_lib::overlay;
    const auto game = instances_ / "main" / "minecraft";
    const auto mods = game / "mods";
    zr_testkit::write_file(mods / "Zorvanta-Overlay-1.jar", "o");
    zr_testkit::write_file(mods / "published-overlay.jar.disabled", "o");
    zr_testkit::write_file(mods / "sodium.jar.disabled", "s");
    // The record as the overlay installer writes it.
    ASSERT_TRUE(overlay::write_overlay_record(game, {"zorvanta-overlay-1.jar"}));
    zr_testkit::write_file(game / ".zorvanta" / "pack-state.json",
                           R"({"packId":"zorvanta","files":{"mods/sodium.jar":{"sha1":"a","item":"sodium"},)"
                           R"("mods/published-overlay.jar":{"sha1":"b","item":")" +
                               std::string(zr_mc::instance::content_state::overlay_item_ids[1]) + R"("}}})");
    const auto before = overlay::overlay_hub().config();
    auto config = before;
    config.enabled = config.emoji = config.tweaks.dialog_focus = true;
    overlay::overlay_hub().set_config(config);

    auto app = zr_testkit::page_road_app();
    std::vector<std::string> told;
    std::vector<zr_shell::App::ListenerId> listeners;
    for (std::string event : {"overlay-enabled", "overlay-emoji", "overlay-tweaks"})
        listeners.push_back(app->listen(event, [&told, event](const std::string& payload) { told.push_back(event + " " + payload); }));
    auto call = [](std::string_view file, bool enabled) {
        return page_call("mod_set_enabled", R"({"instanceId":"main","fileName":")" + std::string(file) +
                                                R"(","enabled":)" + (enabled ? "true" : "false") + "}");
    };

    // The launcher's jar, named in any letter case: the three overlay switches go off together.
    EXPECT_EQ(call("zorvanta-overlay-1.jar.disabled", false).value, "null");
    (void)page_call("instances_list");  // lets the posted events reach the listeners
    EXPECT_EQ(told, (std::vector<std::string>{"overlay-enabled false", "overlay-emoji false",
                                              R"(overlay-tweaks {"dialogFocus":false})"}));
    auto now = overlay::overlay_hub().config();
    EXPECT_FALSE(now.enabled || now.emoji || now.tweaks.dialog_focus);
    EXPECT_TRUE(fs::exists(mods / "Zorvanta-Overlay-1.jar"));
    EXPECT_NE(zr_testkit::read_file(state_->data_dir() / "overlay.json").find(R"("enabled":false)"), std::string::npos);

    // A file of the pack's overlay item turns them back on and keeps its name.
    told.clear();
    EXPECT_EQ(call("published-overlay.jar.disabled", true).value, "null");
    (void)page_call("instances_list");
    EXPECT_EQ(told.size(), 3u);
    EXPECT_TRUE(overlay::overlay_hub().config().enabled);
    EXPECT_TRUE(fs::exists(mods / "published-overlay.jar.disabled"));

    // A pack item's file, under either name, goes to the mod centre, which cannot plan without
    // the pack's manifest; the file keeps its name.
    for (std::string_view name : {"sodium.jar.disabled", "sodium.jar"}) {
        auto refused = call(name, true);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.value.find(R"("code":"PAKET-YOK")"), std::string::npos) << refused.value;
        EXPECT_NE(refused.value.find("no pack manifest for this instance"), std::string::npos) << refused.value;
    }
    EXPECT_TRUE(fs::exists(mods / "sodium.jar.disabled"));
    EXPECT_FALSE(fs::exists(mods / "sodium.jar"));

    auto unsafe = page_call("mod_set_enabled", R"({"instanceId":"..","fileName":"sodium.jar","enabled":true})");
    EXPECT_NE(unsafe.value.find(R"("code":"OYUN")"), std::string::npos) << unsafe.value;
    EXPECT_NE(unsafe.value.find("unsafe path component `..`"), std::string::npos) << unsafe.value;

    for (auto id : listeners) app->unlisten(id);
    overlay::overlay_hub().set_config(before);
}

TEST_F(InstanceCommands, DetailGathersTheGameFolderIntoOneView) {
    zr_testkit::write_file(instances_ / "main" / "instance.json",
                           R"({"id":"main","name":"Ana","icon":{"kind":"file","path":"/p/icon.png"},"mcVersion":"1.20.1",)"
                           R"("loader":{"kind":"fabric","version":"0.15.7"},"java":{"kind":"custom","path":"/opt/java"},)"
                           R"("memory":{"minMb":1024,"maxMb":3072},"hooks":{"postExit":"echo bitti"},)"
                           R"("window":{"width":1600},"createdAt":"2025-03-01T18:04:05Z"})");
    const auto game = instances_ / "main" / "minecraft";
    const auto fixtures = std::filesystem::path(std::getenv("ZR_FIXTURES_DIR"));
    fs::create_directories(game / "mods");
    fs::copy_file(fixtures / "mod-metadata" / "jars" / "fabric-sample.jar", game / "mods" / "appleskin.jar");
    zr_testkit::write_file(game / "mods" / "plain.jar.disabled", "not a zip");
    zr_testkit::write_file(game / "resourcepacks" / "b.zip.disabled", "x");
    zr_testkit::write_file(game / "resourcepacks" / "A Pack" / "pack.mcmeta", R"({"pack":{"description":"Doku"}})");
    zr_testkit::write_file(game / "resourcepacks" / "A Pack" / "pack.png", "png");
    zr_testkit::write_file(game / "shaderpacks" / "Complementary.zip", "1234");
    fs::create_directories(game / "saves" / "Dunya");
    fs::copy_file(fixtures / "nbt" / "level.dat-26.1.1-fabric", game / "saves" / "Dunya" / "level.dat");
    const auto world_size = fs::file_size(game / "saves" / "Dunya" / "level.dat");
    zr_testkit::write_file(game / "screenshots" / "2025-01-01_10.00.00.png", "p");
    struct utimbuf taken {1'700'000'000, 1'700'000'000};
    ASSERT_EQ(::utime((game / "screenshots" / "2025-01-01_10.00.00.png").c_str(), &taken), 0);
    fs::copy_file(fixtures / "nbt" / "servers.dat-7-servers-no-hidden-key", game / "servers.dat");
    // What the launcher recorded: the pack's files (the overlay's own is never listed), the add-on
    // index beside the game folder with a cached project icon, and an added mod set.
    zr_testkit::write_file(game / "mods" / "overlay.jar.disabled", "o");
    zr_testkit::write_file(game / "mods" / "ZORVANTA-OVERLAY-2.0.1.JAR.disabled", "o");
    zr_testkit::write_file(game / ".zorvanta" / "overlay-mod.json",
                           R"({"files":{"zorvanta-overlay-2.0.1.jar":{"sha1":"ab","minecraft":"1.20.1"}}})");
    zr_testkit::write_file(game / ".zorvanta" / "pack-state.json",
                           R"({"packId":"zorvanta","files":{"mods/PLAIN.jar":{"sha1":"a","item":"plain-item"},)"
                           R"("mods/overlay.jar":{"sha1":"b","item":"zorvanta-overlay"},)"
                           R"("mods/published.jar":{"sha1":"c","item":")" +
                               std::string(zr_mc::instance::content_state::overlay_item_ids[2]) + R"("}}})");
    zr_testkit::write_file(game / "mods" / "published.jar", "o");
    zr_testkit::write_file(instances_ / "main" / ".launcher" / "addons.json",
                           R"({"schemaVersion":1,"files":{)"
                           R"("resourcepacks/b.zip":{"size":1,"modifiedMs":null,"sha1":"c","source":{"projectId":"PackId01",)"
                           R"("versionId":"v","versionNumber":null,"title":null,"iconUrl":null},"lookedUpMs":null},)"
                           R"("shaderpacks/Complementary.zip":{"size":4,"modifiedMs":null,"sha1":"d","source":{)"
                           R"("projectId":"HVnmMxH1","versionId":"v2","versionNumber":"r5.2","title":"Complementary Reimagined",)"
                           R"("iconUrl":null},"lookedUpMs":null}},"modpack":null})");
    const auto icon = state_->data_dir() / "cache" / "modrinth" / "icons" / "HVnmMxH1.png";
    zr_testkit::write_file(icon, "png");
    zr_testkit::write_file(game / ".zorvanta" / "mod-sets.json",
                           R"({"sets":{"pvp-1":{"name":"PvP","purpose":"pvp","state":{"files":{)"
                           R"("mods/appleskin.jar":{"sha1":"e","item":"appleskin"},)"
                           R"("resourcepacks/A Pack":{"sha1":"f","item":"soft"}}},)"
                           R"("applied":{"dependencies":{"minecraft":"1.20.1"},"items":[)"
                           R"({"id":"appleskin","path":"mods/appleskin.jar","title":"Apple Skin"},)"
                           R"({"id":"soft","path":"resourcepacks/A Pack","title":"Soft Pack"}]}}}})");

    auto detail = page_call("instance_detail", R"({"id":"main"})");
    ASSERT_TRUE(detail.ok) << detail.value;
    const auto memory_mb = zr_mc::instance::defaults::total_memory_bytes() / (1024 * 1024);
    zr_mc::instance::Instance fabric;
    fabric.loader.kind = zr_mc::loaders::LoaderKind::Fabric;
    const auto auto_max = zr_mc::launch::util::auto_memory(fabric, memory_mb, 1).second;
    const std::string head =
        R"({"id":"main","name":"Ana","icon":"grass","mcVersion":"1.20.1","loader":"fabric","loaderVersion":"0.15.7",)"
        R"("managed":false,"lastPlayedAt":null,"playTimeSecs":0,"state":"needsInstall","autoJoin":null,"group":null,)"
        R"("createdAt":"2025-03-01T18:04:05Z",)"
        R"("settings":{"javaMode":"custom","javaPath":"/opt/java","minMemoryMb":1024,"maxMemoryMb":3072,)"
        R"("memoryAuto":false,"jvmArgs":"","width":1600,"height":720,"fullscreen":false,"preLaunch":"",)"
        R"("postExit":"echo bitti","wrapper":"","notes":""},)"
        R"("mods":[{"fileName":"appleskin.jar","name":"Apple Skin","version":"1.0.8","authors":["squeek502"],)"
        R"("description":"Adds various food-related HUD improvements","enabled":true,"iconUrl":null,"fromPack":false,)"
        R"("itemId":null,"sizeBytes":)" +
        std::to_string(fs::file_size(game / "mods" / "appleskin.jar")) +
        R"(,"projectId":null,"iconPath":null,"modSet":{"id":"pvp-1","name":"PvP","purpose":"pvp"}},)"
        R"({"fileName":"plain.jar.disabled","name":"plain","version":"","authors":[],"description":"","enabled":false,)"
        R"("iconUrl":null,"fromPack":true,"itemId":"plain-item","sizeBytes":9,"projectId":null,"iconPath":null,)"
        R"("modSet":null}],)"
        R"("resourcePacks":[{"fileName":"A Pack","name":"Soft Pack","description":"Doku","enabled":true,)"
        R"("iconUrl":"data:image/png;base64,cG5n","sizeBytes":34,"projectId":null,"iconPath":null,)"
        R"("modSet":{"id":"pvp-1","name":"PvP","purpose":"pvp"}},)"
        R"({"fileName":"b.zip.disabled","name":"b","description":"","enabled":true,"iconUrl":null,"sizeBytes":1,)"
        R"("projectId":"PackId01","iconPath":null,"modSet":null}],)"
        R"("shaderPacks":[{"fileName":"Complementary.zip","name":"Complementary Reimagined","description":"r5.2",)"
        R"("enabled":true,"iconUrl":null,"sizeBytes":4,"projectId":"HVnmMxH1","iconPath":")" + icon.string() +
        R"(","modSet":null}],)"
        R"("worlds":[{"folder":"Dunya","name":"Fabric","gameMode":"creative","lastPlayedAt":"2026-04-08T10:48:36.399Z",)"
        R"("sizeBytes":)" + std::to_string(world_size) + R"(,"iconUrl":null}],)"
        R"("screenshots":[{"fileName":"2025-01-01_10.00.00.png","path":")" +
        (game / "screenshots" / "2025-01-01_10.00.00.png").string() +
        R"(","takenAt":"2023-11-14T22:13:20Z"}],"servers":[)";
    ASSERT_EQ(detail.value.substr(0, head.size()), head);
    const std::string tail = R"(],"systemMemoryMb":)" + std::to_string(memory_mb) + R"(,"autoMemoryMb":)" +
                             std::to_string(auto_max) + "}";
    EXPECT_TRUE(detail.value.ends_with(tail)) << detail.value.substr(detail.value.size() - 80);
    EXPECT_EQ(detail.value.find(R"("summary")"), std::string::npos);
    EXPECT_NE(detail.value.find(R"({"name":)"), std::string::npos) << "the server list is listed";

    // Only the newest 120 screenshots travel.
    for (int i = 0; i < 130; ++i) {
        const auto shot = game / "screenshots" / ("shot-" + std::to_string(i) + ".png");
        zr_testkit::write_file(shot, "p");
        struct utimbuf at {1'700'000'100 + i, 1'700'000'100 + i};
        ASSERT_EQ(::utime(shot.c_str(), &at), 0);
    }
    auto many = page_call("instance_detail", R"({"id":"main"})");
    ASSERT_TRUE(many.ok) << many.value;
    std::size_t shots = 0;
    for (auto at = many.value.find(R"("takenAt")"); at != std::string::npos; at = many.value.find(R"("takenAt")", at + 1))
        ++shots;
    EXPECT_EQ(shots, 120u);
    EXPECT_NE(many.value.find(R"("screenshots":[{"fileName":"shot-129.png")"), std::string::npos);
    EXPECT_EQ(many.value.find("2025-01-01_10.00.00.png"), std::string::npos) << "the oldest is left out";

    // An unfinished version switch that cannot be carried to its end leaves the detail as it is.
    zr_testkit::write_file(game / ".zorvanta" / "version-switch.json", R"({"step":"parked"})");
    auto half = page_call("instance_detail", R"({"id":"main"})");
    EXPECT_TRUE(half.ok) << half.value;
    EXPECT_EQ(half.value.substr(0, 40), head.substr(0, 40));

    auto missing = page_call("instance_detail", R"({"id":"gone"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.value.starts_with(
        R"({"code":"BULUNAMADI","message":"Gereken bir dosya bulunamadı. Tekrar dene.","details":)"))
        << missing.value;
    auto unsafe = page_call("instance_detail", R"({"id":".."})");
    EXPECT_NE(unsafe.value.find(R"("code":"OYUN")"), std::string::npos) << unsafe.value;
    auto unread = page_call("instance_detail", R"({"id":5})");
    EXPECT_FALSE(unread.ok);
}

TEST_F(InstanceCommands, VersionChoicesComeFromTheVersionServersOrTheKeptCopies) {
    zr_testkit::StandInServer server;
    zr_road_test::StandInVersionServers servers(state_, server);
    std::error_code ignored;
    fs::remove_all(state_->data_dir() / "meta", ignored);

    // First start without a network and without a kept copy.
    server.route("GET", "/mc/version_manifest_v2.json", zr_testkit::Response::close_connection());
    auto nothing = page_call("minecraft_versions");
    EXPECT_FALSE(nothing.ok);
    EXPECT_NE(nothing.value.find(R"("code":"AG-YOK")"), std::string::npos) << nothing.value;

    auto entry = [](std::string_view id, std::string_view type, std::string_view time) {
        return R"({"id":")" + std::string(id) + R"(","type":")" + std::string(type) + R"(","url":"u","time":")" +
               std::string(time) + R"(","releaseTime":")" + std::string(time) + R"(","sha1":"s","complianceLevel":1})";
    };
    server.route("GET", "/mc/version_manifest_v2.json",
                 zr_testkit::Response::json(R"({"latest":{"release":"26.1.2","snapshot":"26.2-snapshot-1"},"versions":[)" +
                                            entry("26.2-snapshot-1", "snapshot", "2026-05-01T10:00:00+00:00") + "," +
                                            entry("26.1.2", "release", "2026-04-01T10:00:00+00:00") + "," +
                                            entry("x", "pending", "2025-01-01T00:00:00+00:00") + "," +
                                            entry("b1.7.3", "old_beta", "2011-07-07T22:00:00+00:00") + "," +
                                            entry("a1.0.4", "old_alpha", "2010-07-08T22:00:00+00:00") + "]}"));
    const std::string golden =
        R"([{"id":"26.2-snapshot-1","kind":"snapshot","releaseTime":"2026-05-01T10:00:00+00:00","recommended":false},)"
        R"({"id":"26.1.2","kind":"release","releaseTime":"2026-04-01T10:00:00+00:00","recommended":true},)"
        R"({"id":"x","kind":"snapshot","releaseTime":"2025-01-01T00:00:00+00:00","recommended":false},)"
        R"({"id":"b1.7.3","kind":"oldBeta","releaseTime":"2011-07-07T22:00:00+00:00","recommended":false},)"
        R"({"id":"a1.0.4","kind":"oldAlpha","releaseTime":"2010-07-08T22:00:00+00:00","recommended":false}])";
    auto listed = page_call("minecraft_versions");
    ASSERT_TRUE(listed.ok) << listed.value;
    EXPECT_EQ(listed.value, golden);
    // Offline again: the kept copy answers.
    server.route("GET", "/mc/version_manifest_v2.json", zr_testkit::Response::close_connection());
    auto kept = page_call("minecraft_versions");
    EXPECT_TRUE(kept.ok) << kept.value;
    EXPECT_EQ(kept.value, golden);

    server.route("GET", "/fabric/v2/versions/loader/1.20.1",
                 zr_testkit::Response::json(R"([{"loader":{"version":"0.15.7","stable":true}},)"
                                            R"({"loader":{"version":"0.16.0-beta.2"}}])"));
    const std::string fabric = R"([{"version":"0.16.0-beta.2","stable":false},{"version":"0.15.7","stable":true}])";
    EXPECT_EQ(page_call("loader_versions", R"({"loader":"fabric","mcVersion":"1.20.1"})").value, fabric);
    EXPECT_EQ(page_call("loader_versions", R"({"loader":"fabric","mcVersion":"  1.20.1 "})").value, fabric);
    EXPECT_EQ(page_call("loader_versions", R"({"loader":"vanilla","mcVersion":"1.20.1"})").value, "[]");
    auto word = page_call("loader_versions", R"({"loader":"neoforge","mcVersion":"1.20.1"})");
    EXPECT_FALSE(word.ok) << word.value;
    server.route("GET", "/fabric/v2/versions/loader/1.21", zr_testkit::Response::json("{broken"));
    auto broken = page_call("loader_versions", R"({"loader":"fabric","mcVersion":"1.21"})");
    EXPECT_NE(broken.value.find(R"("code":"OYUN")"), std::string::npos) << broken.value;
}

TEST_F(InstanceCommands, DroppedFilesAreToldApartAndCopiedInWithoutReplacing) {
    const auto fixtures = fs::path(std::getenv("ZR_FIXTURES_DIR"));
    zr_testkit::TempDir desktop("zr-drop-");
    const auto mod = desktop.path() / "Sodium Extra.JAR";
    const auto pack = desktop.path() / "rlcraft.zip";
    const auto notes = desktop.path() / "notlar.txt";
    fs::copy_file(fixtures / "mod-metadata" / "jars" / "fabric-sample.jar", mod);
    fs::copy_file(fixtures / "packs" / "curseforge" / "rlcraft-2.8.1-trimmed-modpack.zip", pack);
    zr_testkit::write_file(notes, "not a zip");
    auto record = [](std::string_view id, std::string_view loader) {
        return R"({"id":")" + std::string(id) + R"(","name":"x","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z")" +
               std::string(loader) + "}";
    };
    zr_testkit::write_file(instances_ / "fab" / "instance.json", record("fab", R"(,"loader":{"kind":"fabric","version":"0.15.7"})"));
    zr_testkit::write_file(instances_ / "plain" / "instance.json", record("plain", ""));
    const auto paths = nlohmann::json::array({mod.string(), "   ", pack.string(), notes.string()});

    auto classified = page_call("files_classify", nlohmann::json{{"paths", paths}}.dump());
    ASSERT_TRUE(classified.ok) << classified.value;
    EXPECT_EQ(nlohmann::json::parse(classified.value),
              nlohmann::json::parse(R"([{"path":")" + mod.string() + R"(","name":"Sodium Extra.JAR","kind":"mod"},)"
                                    R"({"path":")" + pack.string() + R"(","name":"rlcraft.zip","kind":"modpack"},)"
                                    R"({"path":")" + notes.string() + R"(","name":"notlar.txt","kind":"unknown"}])"));

    auto names = [](const nlohmann::json& list) {
        std::vector<std::string> out;
        for (const auto& file : list) out.push_back(file.at("name").get<std::string>());
        return out;
    };
    auto drop = [&](std::string_view id) {
        auto answer = page_call("files_drop", nlohmann::json{{"instanceId", id}, {"paths", paths}}.dump());
        EXPECT_TRUE(answer.ok) << answer.value;
        return nlohmann::json::parse(answer.value);
    };
    using Names = std::vector<std::string>;
    const auto first = drop("fab");
    EXPECT_EQ(names(first.at("added")), Names{"Sodium Extra.JAR"});
    EXPECT_EQ(names(first.at("modpacks")), Names{"rlcraft.zip"});
    EXPECT_EQ(names(first.at("unknown")), Names{"notlar.txt"});
    const auto copied = instances_ / "fab" / "minecraft" / "mods" / "Sodium Extra.JAR";
    EXPECT_EQ(zr_testkit::read_file(copied), zr_testkit::read_file(mod));

    // the same drop again replaces nothing
    zr_testkit::write_file(copied, "the player's own");
    EXPECT_EQ(names(drop("fab").at("existing")), Names{"Sodium Extra.JAR"});
    EXPECT_EQ(zr_testkit::read_file(copied), "the player's own");

    // no mod loader: the mods are not copied, at once
    const auto vanilla = drop("plain");
    EXPECT_EQ(names(vanilla.at("needsLoader")), Names{"Sodium Extra.JAR"});
    EXPECT_TRUE(vanilla.at("added").empty());
    EXPECT_FALSE(fs::exists(instances_ / "plain" / "minecraft" / "mods"));

    // the instance's mods being changed: the mods are turned away after a short wait
    fs::remove(copied);
    auto lock = state_->content_jobs->instance_lock("fab");
    ASSERT_TRUE(lock->try_lock_for_test());
    const auto busy = drop("fab");
    lock->unlock_for_test();
    EXPECT_EQ(names(busy.at("busy")), Names{"Sodium Extra.JAR"});
    EXPECT_FALSE(fs::exists(copied));

    auto missing = page_call("files_drop", nlohmann::json{{"instanceId", "gone"}, {"paths", paths}}.dump());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.value.find(R"("code":"BULUNAMADI")"), std::string::npos) << missing.value;
}

}  // namespace
