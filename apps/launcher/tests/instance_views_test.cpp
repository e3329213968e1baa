#include <gtest/gtest.h>

#include "commands/instances/views.hpp"
#include "commands/launch/installed_marker.hpp"
#include "commands/library/views.hpp"
#include "commands/modrinth/views.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zorvanta_launcher_lib::commands;
using zr_mc::loaders::LoaderKind;

zr_mc::instance::Instance fabric_instance() {
    auto record = *zr_mc::instance::read_instance(
        R"({"id":"survival","name":"Survival","mcVersion":"1.20.1","loader":{"kind":"fabric","version":"0.15.11"},)"
        R"("createdAt":"2025-03-01T21:04:05.5+03:00","autoJoin":{"host":"play.example.net","port":25565}})");
    return record;
}

TEST(InstalledMarker, ReadsWritesAndMatches) {
    zr_testkit::TempDir dir;
    auto folder = dir.path() / "survival";
    launch::InstalledMarker marker{"fabric-loader-0.15.11-1.20.1", "1.20.1", LoaderKind::Fabric, "0.15.11"};
    ASSERT_TRUE(launch::write_installed_marker(folder, marker));
    EXPECT_EQ(zr_testkit::read_file(folder / ".launcher" / "installed.json"),
              "{\n  \"versionId\": \"fabric-loader-0.15.11-1.20.1\",\n  \"mcVersion\": \"1.20.1\",\n  \"loader\": \"fabric\",\n"
              "  \"loaderVersion\": \"0.15.11\"\n}");
    EXPECT_EQ(launch::read_installed_marker(folder), marker);
    EXPECT_TRUE(launch::marker_matches(marker, fabric_instance()));

    struct Case {
        std::string_view text;
        bool reads;
    };
    const Case cases[] = {
        {R"({"versionId":"1.20.1","mcVersion":"1.20.1","loader":"vanilla","note":"x"})", true},
        {R"(["1.20.1","1.20.1","vanilla",null])", true},
        {R"({"versionId":"a","mcVersion":"1","loader":"neoforge"})", false},
        {R"({"versionId":"a","mcVersion":"1","loader":"vanilla"} {})", false},
        {R"({"versionId":"a","versionId":"b","mcVersion":"1","loader":"vanilla"})", false},
        {R"({"mcVersion":"1","loader":"vanilla"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(launch::parse_installed_marker(c.text).has_value(), c.reads);
    }
}

TEST(InstanceViewTest, StateFollowsTheMarker) {
    zr_testkit::TempDir dir;
    auto instances = dir.path();
    auto record = fabric_instance();
    auto view = instances::instance_view(instances, record);
    EXPECT_EQ(view.state, "needsInstall");
    EXPECT_EQ(view.icon, "grass");
    EXPECT_EQ(view.loader, LoaderKind::Fabric);
    EXPECT_EQ(view.auto_join, "play.example.net");
    EXPECT_EQ(view.created_at, "2025-03-01T18:04:05.5Z");
    EXPECT_EQ(view.last_played_at, std::nullopt);

    launch::write_installed_marker(instances / "survival", {"x", "1.20.1", LoaderKind::Fabric, "0.15.11"});
    EXPECT_EQ(instances::instance_view(instances, record).state, "ready");
    launch::write_installed_marker(instances / "survival", {"x", "1.20.1", LoaderKind::Fabric, std::nullopt});
    EXPECT_EQ(instances::instance_view(instances, record).state, "needsUpdate");
    zr_testkit::write_file(instances / "survival" / ".launcher" / "installed.json", R"({"versionId":"x","mcVersion":"1.20.1","loader":"neoforge"})");
    EXPECT_EQ(instances::instance_view(instances, record).state, "needsInstall");

    record.auto_join->port = 25566;
    EXPECT_EQ(instances::instance_view(instances, record).auto_join, "play.example.net:25566");
    record.id = "..";
    EXPECT_EQ(instances::instance_view(instances, record).state, "needsInstall");
}

TEST(PackState, ReadsFileNamesAndNeverFails) {
    zr_testkit::TempDir dir;
    EXPECT_TRUE(modrinth::read_pack_state(dir.path()).empty());
    zr_testkit::write_file(dir.path() / ".zorvanta" / "pack-state.json", R"({"files":{"mods/a.jar":{},"config/b.json":1}})");
    EXPECT_EQ(modrinth::read_pack_state(dir.path()), (std::set<std::string>{"config/b.json", "mods/a.jar"}));
    zr_testkit::write_file(dir.path() / ".zorvanta" / "pack-state.json", R"({"files":[]})");
    EXPECT_TRUE(modrinth::read_pack_state(dir.path()).empty());
    EXPECT_EQ(instances::running_instance_ids({"b", "a", "b"}), (std::vector<std::string>{"b", "a"}));
}

TEST(ServerViews, HiddenEntriesLeaveAndOnlyPngIconsBecomeDataUrls) {
    using zr_mc::server::servers_dat::ServerList;
    using zr_mc::server::servers_dat::ServerListEntry;
    ServerList list;
    auto add = [&](std::string name, std::optional<std::string> icon, bool hidden = false) {
        list.servers.push_back({ServerListEntry{name, name + ".example.net", std::move(icon), std::nullopt, hidden}, {}});
    };
    add("png", "iVBORw0K\nGgoAAAA=");             // the PNG signature and two zero bytes, over a line break
    add("direct", std::nullopt, true);            // a "Direct Connection" entry
    add("jpeg", "/9j/4AAQSkZJRgABAQ==");
    add("short", "iVBORw==");                     // fewer than eight bytes
    add("garbage", "***");
    auto views = instances::server_views(list);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0].name, "png");
    EXPECT_EQ(views[0].address, "png.example.net");
    EXPECT_EQ(views[0].icon_url, "data:image/png;base64,iVBORw0KGgoAAAA=");
    for (std::size_t i = 1; i < views.size(); ++i) EXPECT_EQ(views[i].icon_url, std::nullopt) << views[i].name;

    auto real = zr_mc::server::servers_dat::read_servers_dat([] {
        auto text = zr_testkit::read_file(fs::path(std::getenv("ZR_FIXTURES_DIR")) / "nbt" / "servers.dat-1-server-with-icon-1.21");
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }());
    ASSERT_TRUE(real.has_value());
    auto real_views = instances::server_views(*real);
    ASSERT_EQ(real_views.size(), 1u);
    EXPECT_EQ(real_views[0].address, "kernet.pro");
    ASSERT_TRUE(real_views[0].icon_url.has_value());
    auto stored = *real->servers[0].entry.icon;
    std::erase_if(stored, [](char c) { return c == '\n' || c == '\r'; });
    EXPECT_EQ(*real_views[0].icon_url, "data:image/png;base64," + stored) << "standard Base64 with padding again";
}

TEST(ModrinthViews, LoaderFilterAndAddonContext) {
    struct Case {
        LoaderKind loader;
        std::string mc_version;
        std::optional<modrinth::AddonKind> kind;
        std::vector<std::string> loaders;
    };
    const Case cases[] = {
        {LoaderKind::Vanilla, "1.20.1", std::nullopt, {}},
        {LoaderKind::Quilt, "1.20.1", std::nullopt, {"quilt", "fabric"}},
        {LoaderKind::NeoForge, "1.20.1", modrinth::AddonKind::Mods, {"neoforge", "forge"}},
        {LoaderKind::NeoForge, "1.20.10", std::nullopt, {"neoforge"}},
        {LoaderKind::Forge, "1.12.2", modrinth::AddonKind::ShaderPacks, {}},
        {LoaderKind::Fabric, "1.21", modrinth::AddonKind::ResourcePacks, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mc_version + " " + std::string(zr_mc::loaders::to_word(c.loader)));
        auto instance = fabric_instance();
        instance.loader.kind = c.loader;
        instance.mc_version = c.mc_version;
        EXPECT_EQ(modrinth::loader_filter(instance, c.kind), (modrinth::LoaderFilter{c.loaders, {c.mc_version}}));
    }
    auto context = modrinth::addon_context("/data", "survival");
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(context->game_dir, fs::path("/data/instances/survival/minecraft"));
    EXPECT_EQ(context->index_path, fs::path("/data/instances/survival/.launcher/addons.json"));
    EXPECT_EQ(context->icon_cache, fs::path("/data/cache/modrinth/icons"));
    for (const char* id : {"..", "a/b", ""}) {
        auto refused = modrinth::addon_context("/data", id);
        ASSERT_FALSE(refused.has_value()) << id;
        EXPECT_EQ(refused.error().code, "OYUN");
    }
}

TEST(LibraryViews, TrashAndBackupTimes) {
    zr_mc::gamefiles::trash::TrashEntry entry{"t1", zr_mc::gamefiles::trash::TrashKind::World, "Island", "Island", "/x",
                                              std::nullopt, 0, 4096};
    auto view = library::trash_item_view(entry);
    EXPECT_EQ(view.deleted_at, "1970-01-01T00:00:00Z");
    EXPECT_EQ(view.expires_at, "1970-01-31T00:00:00Z");
    EXPECT_EQ(view.size_bytes, 4096u);
    entry.deleted_at_ms = std::numeric_limits<std::int64_t>::max() - 5;
    view = library::trash_item_view(entry);
    EXPECT_EQ(view.deleted_at, std::nullopt);
    EXPECT_EQ(view.expires_at, std::nullopt) << "the sum stops at the largest time, which no timestamp holds";
    EXPECT_EQ(library::utc_time_of_ms(1741356330123), "2025-03-07T14:05:30.123Z");
    EXPECT_EQ(library::utc_time_of_ms(-1), "1969-12-31T23:59:59.999Z");

    zr_mc::gamefiles::worlds::WorldBackup backup{"2025-03-07_Island.zip", 10, 1741356330000, "Island", "Island",
                                                 true, std::nullopt, "/hidden/path.zip"};
    auto backup_view = library::world_backup_view(backup);
    EXPECT_EQ(backup_view.created_at, "2025-03-07T14:05:30Z");
    EXPECT_EQ(backup_view.world_folder, "Island");
    backup.created_ms.reset();
    EXPECT_EQ(library::world_backup_view(backup).created_at, std::nullopt);
}

}  // namespace

namespace {

zr_mc::addons::AddonEntry addon(zr_mc::gamefiles::fsops::ImportKind kind, std::string file, std::optional<std::string> update,
                                std::optional<std::string> project = std::nullopt) {
    zr_mc::addons::AddonEntry entry;
    entry.kind = kind;
    entry.file_name = std::move(file);
    entry.enabled = !entry.file_name.ends_with(".disabled");
    if (update) entry.update = zr_mc::addons::AddonUpdate{*update, "2.0", {}, "2026-01-01T00:00:00Z"};
    if (project) entry.source = zr_mc::addons::AddonSource{*project, "v1", std::nullopt, std::nullopt, std::nullopt};
    return entry;
}

}  // namespace

TEST(ModrinthViews, UpdateSelectionLeavesPackFilesAndTheUnrequested) {
    using zr_mc::gamefiles::fsops::ImportKind;
    const std::vector<zr_mc::addons::AddonEntry> addons{
        addon(ImportKind::Mod, "sodium.jar", "u-sodium"),
        addon(ImportKind::Mod, "iris.jar.disabled", "u-iris"),  // the pack's file, turned off
        addon(ImportKind::Mod, "lithium.jar", std::nullopt),
        addon(ImportKind::ResourcePack, "faithful.zip", "u-faithful"),
    };
    const std::set<std::string> pack{"mods/iris.jar"};
    using zorvanta_launcher_lib::commands::modrinth::update_selection;
    EXPECT_EQ(update_selection(addons, {}, pack), (std::vector<std::string>{"u-sodium", "u-faithful"}));
    EXPECT_EQ(update_selection(addons, {"faithful.zip", "iris.jar.disabled"}, pack),
              std::vector<std::string>{"u-faithful"});
    // A resource pack of the same name as a pack mod is another path.
    EXPECT_EQ(update_selection({addon(ImportKind::ResourcePack, "iris.jar", "u-rp")}, {}, pack),
              std::vector<std::string>{"u-rp"});
}

TEST(ModrinthViews, ScanAnnotationMarksPackAndSetFilesAndFindsIcons) {
    using zr_mc::gamefiles::fsops::ImportKind;
    zr_testkit::TempDir icons;
    zr_testkit::write_file(icons.path() / "AANobbMI.webp", "x");
    zr_testkit::write_file(icons.path() / "gvQqBUqZ.png", "x");
    zorvanta_launcher_lib::commands::modsets::SetBadgeView badge{"set-1", "Performans", {}};
    auto views = zorvanta_launcher_lib::commands::modrinth::annotate_scan(
        {addon(ImportKind::Mod, "zorvanta-overlay.jar", std::nullopt),
         addon(ImportKind::Mod, "sodium.jar.disabled", "u1", "AANobbMI"),
         addon(ImportKind::Mod, "lithium.jar", "u2", "gvQqBUqZ"),
         addon(ImportKind::Mod, "free.jar", "u3", "../../etc")},
        {"mods/sodium.jar"}, {{"mods/lithium.jar", badge}}, {"zorvanta-overlay.jar"}, icons.path());
    ASSERT_EQ(views.size(), 3u);
    EXPECT_TRUE(views[0].from_pack);
    EXPECT_FALSE(views[0].entry.update) << "the pack updates its own files";
    EXPECT_EQ(views[0].icon_path, (icons.path() / "AANobbMI.webp").string());
    EXPECT_EQ(views[1].mod_set, badge);
    EXPECT_FALSE(views[1].entry.update) << "the set updates its own files";
    EXPECT_EQ(views[1].icon_path, (icons.path() / "gvQqBUqZ.png").string());
    EXPECT_FALSE(views[2].from_pack);
    EXPECT_TRUE(views[2].entry.update);
    EXPECT_FALSE(views[2].icon_path) << "an unfit project id never names a file";
}
