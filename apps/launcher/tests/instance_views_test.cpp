#include <gtest/gtest.h>

#include "commands/instances/views.hpp"
#include "commands/launch/installed_marker.hpp"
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
    EXPECT_TRUE(instances::read_pack_state(dir.path()).empty());
    zr_testkit::write_file(dir.path() / ".zorvanta" / "pack-state.json", R"({"files":{"mods/a.jar":{},"config/b.json":1}})");
    EXPECT_EQ(instances::read_pack_state(dir.path()), (std::set<std::string>{"config/b.json", "mods/a.jar"}));
    zr_testkit::write_file(dir.path() / ".zorvanta" / "pack-state.json", R"({"files":[]})");
    EXPECT_TRUE(instances::read_pack_state(dir.path()).empty());
    EXPECT_EQ(instances::running_instance_ids({"b", "a", "b"}), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
