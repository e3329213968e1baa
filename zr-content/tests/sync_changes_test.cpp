#include <gtest/gtest.h>

#include "zr_content/sync/changes.hpp"

namespace {

namespace sync = zr_content::sync;
namespace pack = zr_content::model::pack;
using zr_content::model::manifest::PackManifest;

PackManifest manifest_with(std::vector<std::string> ids) {
    PackManifest manifest;
    manifest.format_version = 1;
    for (const auto& id : ids) {
        pack::PackItem item;
        item.id = id;
        item.path = "mods/" + id + ".jar";
        item.title = id;
        manifest.zorvanta.items.push_back(item);
    }
    return manifest;
}

sync::InstalledFile file_of(std::string item, bool disabled = false, bool modified = false) {
    return sync::InstalledFile{std::string(40, 'a'), pack::FilePolicy::Overwrite, std::move(item), disabled, modified};
}

TEST(ChangesOutsideTheLauncher, ItemModsFollowTheJarsOnDisk) {
    auto manifest = manifest_with({"foo", "bar", "kept"});
    sync::PackState state;
    state.files["mods/Foo.jar"] = file_of("foo");
    state.files["mods/bar.jar"] = file_of("bar", false, true);  // changed by the player: keeps its old entry
    state.item_mods = {{"bar", {"old-bar"}}, {"gone", {"x"}}, {"kept", {"k"}}};
    const std::vector<sync::ModsFolderEntry> listing = {{"mods/foo.jar", {"sodium", "indium", "sodium"}, false},
                                                        {"mods/bar.jar", {"new-bar"}, false}};
    EXPECT_EQ(sync::item_mods(manifest, state, listing),
              (std::map<std::string, std::vector<std::string>>{
                  {"bar", {"old-bar"}}, {"foo", {"indium", "sodium"}}, {"kept", {"k"}}}));
}

TEST(ChangesOutsideTheLauncher, ThePlayersJarsStandInForPackItems) {
    auto manifest = manifest_with({"fabric-api-item", "sodium", "iris", "zorvanta-overlay"});
    manifest.zorvanta.items[0].modrinth = pack::ModrinthRef{"P7dR8mSH", "v"};
    sync::PackState state;
    state.files["mods/Iris.jar"] = file_of("iris");
    std::map<std::string, std::vector<std::string>> mods{{"sodium", {"sodium"}}, {"iris", {"iris"}},
                                                         {"zorvanta-overlay", {"zorvanta"}}};
    std::map<std::string, sync::ItemOverride> overrides;
    overrides["x"].path = "mods/Override.jar";
    const std::vector<sync::ModsFolderEntry> listing = {
        {"mods/iris.jar", {"iris"}, true},           // the pack's own jar in another letter case
        {"mods/override.jar", {"sodium"}, true},     // an override's jar
        {"mods/unmarked.jar", {"sodium"}, false},    // not marked by the listing
        {"mods/my-sodium.jar", {"sodium"}, true},
        {"mods/other-sodium.jar", {"sodium"}, true},  // a later provider of the same id
        {"mods/my-fapi.jar", {"fabric-api"}, true},
        {"mods/overlay.jar", {"zorvanta"}, true},
    };
    EXPECT_EQ(sync::stand_in_jars(manifest, state, mods, overrides, listing),
              (std::map<std::string, std::string>{{"fabric-api-item", "mods/my-fapi.jar"},
                                                  {"sodium", "mods/my-sodium.jar"}}));
}

TEST(ChangesOutsideTheLauncher, RemovedDisabledAndEnabledModsAreAdopted) {
    auto manifest = manifest_with({"a", "b", "c", "d", "e", "lib", "moved"});
    manifest.zorvanta.items[5].library = true;
    sync::PackState state;
    state.files["mods/a.jar"] = file_of("a");
    state.files["mods/b.jar"] = file_of("b");
    state.files["mods/c.jar"] = file_of("c", true);
    state.files["mods/d.jar"] = file_of("d");
    state.files["mods/e.jar"] = file_of("e");
    state.files["mods/lib.jar"] = file_of("lib");
    state.files["mods/moved-old.jar"] = file_of("moved");
    using D = sync::DiskState;
    std::map<std::string, D> disk{{"mods/a.jar", D::DisabledCopy}, {"mods/b.jar", D::Missing},
                                  {"mods/c.jar", D::Present},      {"mods/d.jar", D::DisabledCopy},
                                  {"mods/e.jar", D::Present},      {"mods/lib.jar", D::Missing},
                                  {"mods/moved-old.jar", D::Missing}};
    sync::PackSelection selection;
    selection.items = {{"d", true}};
    auto found = sync::detect_manual_changes(manifest.zorvanta, state, selection, disk, false, {{"e", "mods/mine.jar"}});
    using M = sync::ManualChange;
    EXPECT_EQ(found.changes, (std::vector<std::pair<std::string, M>>{
                                 {"a", M::Disabled}, {"b", M::Removed}, {"c", M::Enabled}, {"moved", M::Removed}}));
    EXPECT_EQ(found.choices, (std::map<std::string, bool>{{"a", false}, {"b", false}, {"c", true}, {"moved", false}}));

    auto suppressed = sync::detect_manual_changes(manifest.zorvanta, state, std::nullopt, disk, true, {});
    EXPECT_EQ(suppressed.changes, (std::vector<std::pair<std::string, M>>{
                                      {"a", M::Disabled}, {"c", M::Enabled}, {"d", M::Disabled}}));
    EXPECT_TRUE(sync::detect_manual_changes(manifest.zorvanta, state, std::nullopt, {}, false, {}).changes.empty());
}

}  // namespace
