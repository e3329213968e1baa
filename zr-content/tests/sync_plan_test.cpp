#include <gtest/gtest.h>

#include <functional>

#include "content_test_support.hpp"
#include "zr_content/sync/plan.hpp"

namespace {

namespace sync = zr_content::sync;
namespace pack = zr_content::model::pack;
using zr_content::model::manifest::PackManifest;

std::string sha1_of(char digit) { return std::string(40, digit); }

pack::PackItem item(std::string id, std::vector<std::string> requirements = {}, bool default_enabled = true,
                    bool library = false) {
    pack::PackItem made;
    made.id = id;
    made.path = "mods/" + id + ".jar";
    made.title = id;
    made.default_enabled = default_enabled;
    made.requirements = std::move(requirements);
    made.library = library;
    return made;
}

// A manifest whose items each have a file "mods/<id>.jar" of 100 bytes, digest of '1'.
PackManifest manifest_of(std::vector<pack::PackItem> items) {
    PackManifest manifest;
    manifest.format_version = 1;
    manifest.dependencies.minecraft = "1.21.1";
    for (const auto& entry : items)
        manifest.files.push_back({entry.path, {sha1_of('1'), std::nullopt}, std::nullopt, {"https://x.example/f"}, 100});
    manifest.zorvanta.items = std::move(items);
    return manifest;
}

const sync::ItemStatus& status_of(const sync::ItemResolution& resolution, std::string_view id) {
    for (const auto& status : resolution.items)
        if (status.id == id) return status;
    throw std::runtime_error("no status for " + std::string(id));
}

TEST(ItemResolution, FreshStateTakesDefaultsAndSeesEverything) {
    auto manifest = manifest_of({item("a"), item("b", {}, false), item("lib", {}, true, true)});
    sync::PackState installed_b;
    installed_b.files["mods/b.jar"] = {sha1_of('1'), pack::FilePolicy::Overwrite, "b", false, false};
    for (const auto& state : {std::optional<sync::PackState>{}, std::optional<sync::PackState>{installed_b}}) {
        auto resolution = sync::plan_sync(manifest, state, std::nullopt, {});
        EXPECT_TRUE(status_of(resolution, "a").selected);
        // An item with a recorded file counts as chosen on a fresh state.
        EXPECT_EQ(status_of(resolution, "b").selected, state.has_value());
        EXPECT_FALSE(status_of(resolution, "lib").selected);
        EXPECT_FALSE(status_of(resolution, "lib").enabled);
        EXPECT_EQ(resolution.seen, (std::set<std::string>{"a", "b", "lib"}));
        for (const auto& status : resolution.items) EXPECT_FALSE(status.is_new) << status.id;
        EXPECT_FALSE(resolution.choices.contains("lib"));
    }
}

TEST(ItemResolution, LaterItemsAreNewAndUndecided) {
    auto manifest = manifest_of({item("a"), item("x"), item("old")});
    sync::PackState state;
    state.items = {{"a", true}, {"gone", false}};
    state.seen_items = {"a", "old"};
    auto resolution = sync::plan_sync(manifest, state, std::nullopt, {});
    const auto& x = status_of(resolution, "x");
    EXPECT_TRUE(x.is_new);
    EXPECT_FALSE(x.selected || x.enabled);
    EXPECT_FALSE(resolution.choices.contains("x"));
    EXPECT_FALSE(status_of(resolution, "old").is_new);
    EXPECT_EQ(resolution.choices.at("gone"), false);  // kept for an item the pack dropped
    EXPECT_EQ(resolution.seen, (std::set<std::string>{"a", "old"}));

    // A selection, even an empty one, sees every item.
    auto selected = sync::plan_sync(manifest, state, sync::PackSelection{}, {});
    EXPECT_EQ(selected.seen, (std::set<std::string>{"a", "old", "x"}));
}

TEST(ItemResolution, SelectionBeatsManualChoiceBeatsState) {
    auto manifest = manifest_of({item("a"), item("b"), item("c")});
    sync::PackState state;
    state.items = {{"a", true}, {"b", true}, {"c", true}};
    sync::PackSelection selection;
    selection.items = {{"a", false}};
    auto resolution = sync::resolve_items(manifest, state, selection, {{"a", true}, {"b", false}}, {});
    EXPECT_FALSE(status_of(resolution, "a").selected);
    EXPECT_FALSE(status_of(resolution, "b").selected);
    EXPECT_TRUE(status_of(resolution, "c").selected);
    EXPECT_EQ(resolution.choices, (std::map<std::string, bool>{{"a", false}, {"b", false}, {"c", true}}));
}

TEST(ItemResolution, RequirementsAndSpecialItems) {
    struct Case {
        std::string name;
        sync::PlanSwitches switches;
        std::set<std::string> enabled;
        std::set<std::string> launcher_needs;
    };
    auto fabric_api = item("fapi", {}, true, true);
    fabric_api.modrinth = pack::ModrinthRef{std::string(sync::fabric_api_project_id), "v"};
    auto manifest = manifest_of({item("a", {"b"}), item("b", {"c"}, true, true), item("c", {}, true, true),
                                 item("d", {"z4evEvi2", "zorvanta-overlay"}, false), item("z4evEvi2"),
                                 item("zorvanta-overlay"), item("zAREvE4D"), fabric_api, item("e", {"d"})});
    const Case cases[] = {
        {"overlay from the pack", {true, false, false, false}, {"a", "b", "c", "d", "e", "zorvanta-overlay"}, {}},
        {"overlay from the launcher", {true, true, false, false}, {"a", "b", "c", "d", "e", "fapi"}, {"fapi"}},
        {"fast packs", {false, false, true, false}, {"a", "b", "c", "d", "e", "zAREvE4D"}, {}},
        {"fast packs elsewhere", {false, false, true, true}, {"a", "b", "c", "d", "e"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto resolution = sync::plan_sync(manifest, std::nullopt, std::nullopt, c.switches);
        std::set<std::string> enabled, launcher_needs;
        for (const auto& status : resolution.items) {
            if (status.enabled) enabled.insert(status.id);
            if (status.launcher_needs) launcher_needs.insert(status.id);
            if (sync::is_special_item(status.id)) {
                EXPECT_FALSE(status.selected) << status.id;
            }
        }
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(launcher_needs, c.launcher_needs);
        for (auto special : {"zorvanta-overlay", "zAREvE4D", "z4evEvi2"}) {
            EXPECT_FALSE(resolution.choices.contains(special));
            EXPECT_TRUE(resolution.seen.contains(special));
        }
        EXPECT_EQ(status_of(resolution, "b").required_by, std::vector<std::string>{"a"});
        EXPECT_EQ(status_of(resolution, "c").required_by, std::vector<std::string>{"b"});
        EXPECT_TRUE(status_of(resolution, "a").required_by.empty());
        EXPECT_EQ(status_of(resolution, "d").required_by, std::vector<std::string>{"e"});
    }
}

TEST(ItemResolution, InstalledFilesAndUpdates) {
    auto manifest = manifest_of({item("a"), item("b"), item("c"), item("d")});
    manifest.files[2].hashes.sha1 = "not a digest";
    manifest.zorvanta.items[3].path = "mods/nowhere.jar";
    sync::PackState state;
    state.items = {{"a", true}, {"b", true}, {"c", true}, {"d", true}};
    state.files["mods/a.jar"] = {std::string(40, '1'), pack::FilePolicy::Overwrite, "a", false, false};
    state.files["mods/b.jar"] = {"x", pack::FilePolicy::Overwrite, "other", false, false};  // another item's
    state.files["mods/b-old.jar"] = {std::string(40, '1'), pack::FilePolicy::Overwrite, "b", false, false};
    state.files["mods/c.jar"] = {std::string(40, '1'), pack::FilePolicy::Overwrite, std::nullopt, false, false};
    state.files["mods/d.jar"] = {std::string(40, '1'), pack::FilePolicy::Overwrite, "d", false, false};
    manifest.files[0].hashes.sha1 = std::string(40, '1');
    auto resolution = sync::plan_sync(manifest, state, std::nullopt, {});
    const std::tuple<std::string, bool, bool, std::uint64_t> expected[] = {
        {"a", true, false, 100}, {"b", true, true, 100}, {"c", true, true, 100}, {"d", true, true, 0}};
    for (const auto& [id, installed, update, size] : expected) {
        SCOPED_TRACE(id);
        const auto& status = status_of(resolution, id);
        EXPECT_EQ(status.installed, installed);
        EXPECT_EQ(status.update_available, update);
        EXPECT_EQ(status.size_bytes, size);
    }
    auto upper = state;
    upper.files["mods/a.jar"].sha1 = std::string(40, '1');
    manifest.files[0].hashes.sha1 = "  " + std::string(40, '1') + " ";
    EXPECT_FALSE(status_of(sync::plan_sync(manifest, upper, std::nullopt, {}), "a").update_available);
}

TEST(ItemResolution, MarkSeenKeepsChoicesAndForgetsManualChanges) {
    auto manifest = manifest_of({item("a"), item("x")});
    sync::PackState state;
    state.items = {{"a", false}};
    state.seen_items = {"a"};
    state.manual = {{"a", sync::ManualChange::Removed}};
    state.groups = {{"g", true}};
    state.files["mods/a.jar"] = {sha1_of('1'), pack::FilePolicy::Overwrite, "a", false, false};
    auto before = state;
    sync::seen_summary(manifest, state);
    EXPECT_EQ(state.items, (std::map<std::string, bool>{{"a", false}}));
    EXPECT_EQ(state.seen_items, (std::set<std::string>{"a", "x"}));
    EXPECT_TRUE(state.manual.empty());
    EXPECT_EQ(state.groups, before.groups);
    EXPECT_EQ(state.files, before.files);
    EXPECT_FALSE(status_of(sync::plan_sync(manifest, state, std::nullopt, {}), "x").is_new);
    EXPECT_EQ(sync::write_pack_state(state).find("manual"), std::string::npos);
}

sync::ItemOverride good_override(std::string path = "mods/example-1.2.jar") {
    sync::ItemOverride made;
    made.path = std::move(path);
    made.sha1 = std::string(40, 'A');
    made.size = 7;
    made.url = "https://cdn.modrinth.com/data/x/versions/y/example-1.2.jar";
    made.version_id = "y";
    made.version_number = "1.2";
    made.pack_sha1 = sha1_of('1');
    return made;
}

TEST(ItemOverrides, ValidityReplacementAndHonouring) {
    struct Case {
        std::string name;
        std::function<void(sync::ItemOverride&)> change;
        bool valid;
    };
    const Case cases[] = {
        {"good", [](sync::ItemOverride&) {}, true},
        {"trailing space on sha1", [](sync::ItemOverride& o) { o.sha1 += " "; }, true},
        {"sub folder", [](sync::ItemOverride& o) { o.path = "mods/sub/x.jar"; }, false},
        {"config", [](sync::ItemOverride& o) { o.path = "config/x.jar"; }, false},
        {"capital Mods", [](sync::ItemOverride& o) { o.path = "Mods/x.jar"; }, false},
        {"zip", [](sync::ItemOverride& o) { o.path = "mods/x.zip"; }, false},
        {"no name", [](sync::ItemOverride& o) { o.path = "mods/"; }, false},
        {"JAR in capitals", [](sync::ItemOverride& o) { o.path = "mods/x.JAR"; }, true},
        {"39 digits", [](sync::ItemOverride& o) { o.sha1 = std::string(39, 'a'); }, false},
        {"letter g", [](sync::ItemOverride& o) { o.sha1 = "g" + std::string(39, 'a'); }, false},
        {"short sha512", [](sync::ItemOverride& o) { o.sha512 = std::string(127, 'a'); }, false},
        {"http", [](sync::ItemOverride& o) { o.url = "http://cdn.modrinth.com/data/x.jar"; }, false},
        {"space in url", [](sync::ItemOverride& o) { o.url = "https://cdn.modrinth.com/data/x y.jar"; }, false},
        {"other host", [](sync::ItemOverride& o) { o.url = "https://evil.example/x.jar"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto candidate = good_override();
        c.change(candidate);
        EXPECT_EQ(sync::override_is_valid(candidate), c.valid);
    }
    auto replacement = sync::override_file(good_override());
    EXPECT_EQ(replacement.hashes.sha1, std::string(40, 'a'));
    EXPECT_EQ(replacement.downloads, std::vector<std::string>{good_override().url});
    EXPECT_EQ(replacement.file_size, 7u);
    EXPECT_FALSE(replacement.env);

    auto manifest = manifest_of({item("a"), item("b"), item("c"), item("zorvanta-overlay")});
    sync::PackState state;
    state.overrides["a"] = good_override("mods/A.jar");         // its own item's path: honoured
    state.overrides["b"] = good_override("mods/C.JAR");         // another pack file: not honoured
    state.overrides["c"] = good_override("mods/shared.jar");    // honoured
    state.overrides["d"] = good_override("mods/other.jar");     // left the pack
    state.overrides["e"] = good_override("mods/shared.jar");    // left the pack too
    state.overrides["zorvanta-overlay"] = good_override("mods/overlay2.jar");
    auto honoured = sync::effective_overrides(manifest, state, [](std::string_view) { return false; });
    EXPECT_EQ(honoured.size(), 2u);
    EXPECT_TRUE(honoured.contains("a") && honoured.contains("c"));
    auto reverted = sync::effective_overrides(manifest, state, [](std::string_view id) { return id == "a"; });
    EXPECT_FALSE(reverted.contains("a"));
    manifest.zorvanta.items.push_back(item("e"));
    manifest.files.push_back({"mods/e.jar", {sha1_of('1'), std::nullopt}, std::nullopt, {"https://x.example/e"}, 1});
    auto twins = sync::effective_overrides(manifest, state, [](std::string_view) { return false; });
    EXPECT_TRUE(twins.contains("c"));
    EXPECT_FALSE(twins.contains("e"));  // the same path as c's, which sorts first
}

TEST(WantedFiles, GlobsGroupsPoliciesAndCategories) {
    const std::tuple<std::string_view, std::string_view, bool> globs[] = {
        {"*.json", "config/x.json", false}, {"**/x.json", "x.json", true},  {"**/x.json", "a/b/x.json", true},
        {"config/**", "config/a/b.json", true}, {"config/?.txt", "config/a.txt", true}, {"?", "/", false},
        {"config/?.txt", "config/ç.txt", true}, {"", "", true}, {"", "a", false}, {"A*", "a", false},
        {"mods/*", "mods/a/b", false}, {"**", "", true},
    };
    for (const auto& [pattern, path, matches] : globs) {
        SCOPED_TRACE(std::string(pattern) + " on " + std::string(path));
        EXPECT_EQ(sync::glob_match(pattern, path), matches);
    }

    const std::pair<std::string_view, sync::Category> categories[] = {
        {"Mods/x.jar", sync::Category::Mods},        {"options.txt", sync::Category::Configs},
        {"servers.dat", sync::Category::Other},      {"config/x.dat", sync::Category::Configs},
        {"saves/w/level.dat", sync::Category::Other}, {"defaultconfigs/a", sync::Category::Configs},
        {"shaderpacks/s.zip", sync::Category::ShaderPacks}, {"resourcepacks/r.zip", sync::Category::ResourcePacks},
        {"", sync::Category::Other},                 {"/x.toml", sync::Category::Configs},
    };
    for (const auto& [path, category] : categories) {
        SCOPED_TRACE(std::string(path));
        EXPECT_EQ(sync::category_of(path), category);
    }

    auto manifest = manifest_of({item("a"), item("b")});
    auto file = [](std::string path) {
        return pack::PackFile{path, {std::string(40, '2'), std::nullopt}, std::nullopt, {"https://x.example/f"}, 5};
    };
    manifest.files.push_back(file("config/a/b.json"));
    manifest.files.push_back(file("config/two-groups.json"));
    manifest.files.push_back(file("config/off.json"));
    auto server_only = file("mods/server.jar");
    server_only.env = pack::PackEnv{pack::EnvSupport::Unsupported, pack::EnvSupport::Required};
    manifest.files.push_back(server_only);
    manifest.zorvanta.optional_groups = {{"on", "On", "", {"config/two-groups.json"}, true},
                                         {"off", "Off", "", {"config/two-groups.json", "config/off.json"}, false}};
    manifest.zorvanta.config_policy = {pack::FilePolicy::PreserveUserChanges,
                                       {{"config/**", pack::FilePolicy::IfMissing},
                                        {"config/a/*.json", pack::FilePolicy::Overwrite},
                                        {"mods/b2.jar", pack::FilePolicy::Overwrite}}};
    auto groups = sync::group_states(manifest.zorvanta, std::nullopt, std::nullopt);
    EXPECT_EQ(groups, (std::map<std::string, bool>{{"off", false}, {"on", true}}));
    sync::PackState state;
    state.groups = {{"on", false}, {"off", true}};
    sync::PackSelection selection;
    selection.groups = {{"off", false}};
    EXPECT_EQ(sync::group_states(manifest.zorvanta, state, selection),
              (std::map<std::string, bool>{{"off", false}, {"on", false}}));

    std::map<std::string, pack::PackFile> replacements{{"b", file("mods/b2.jar")}};
    auto wanted = sync::wanted_files(manifest, {"a", "b"}, groups, replacements, {{"a", "players-a.jar"}});
    std::vector<std::tuple<std::string, pack::FilePolicy, std::optional<std::string>>> seen;
    for (const auto& entry : wanted) seen.emplace_back(entry.file.path, entry.policy, entry.item);
    using P = pack::FilePolicy;
    EXPECT_EQ(seen, (std::vector<std::tuple<std::string, pack::FilePolicy, std::optional<std::string>>>{
                        {"mods/b2.jar", P::Overwrite, "b"},
                        {"config/a/b.json", P::IfMissing, std::nullopt},
                        {"config/two-groups.json", P::IfMissing, std::nullopt}}));
    auto none_enabled = sync::wanted_files(manifest, {}, {}, {}, {});
    ASSERT_EQ(none_enabled.size(), 1u);
    EXPECT_EQ(none_enabled[0].file.path, "config/a/b.json");

    sync::InstalledFile owned{"x", P::Overwrite, "b", false, false};
    EXPECT_EQ(sync::owner_item(manifest.zorvanta, "mods/whatever.jar", owned), "b");
    owned.item = "gone";
    EXPECT_FALSE(sync::owner_item(manifest.zorvanta, "mods/a.jar", owned));
    owned.item.reset();
    EXPECT_EQ(sync::owner_item(manifest.zorvanta, "mods/a.jar", owned), "a");
}

TEST(DownloadEstimate, CountsWhatTheStateDoesNotHold) {
    auto manifest = manifest_of({item("a"), item("b"), item("c", {}, false)});
    EXPECT_EQ(sync::download_estimate(manifest, std::nullopt), (sync::DownloadEstimate{2, 200}));
    sync::PackState state;
    state.items = {{"a", true}, {"b", true}, {"c", false}};
    state.files["mods/a.jar"] = {std::string(40, '1'), pack::FilePolicy::Overwrite, "a", false, false};
    state.files["mods/b.jar"] = {std::string(40, '1'), pack::FilePolicy::Overwrite, "b", true, false};
    EXPECT_EQ(sync::download_estimate(manifest, state), (sync::DownloadEstimate{1, 100}));
    state.overrides["a"] = good_override("mods/a-2.jar");
    EXPECT_EQ(sync::download_estimate(manifest, state), (sync::DownloadEstimate{2, 107}));

    auto fixture = zr_content::model::manifest::parse_pack_manifest(content_test::test_data("pack-manifest.json"), "m");
    ASSERT_TRUE(fixture.has_value());
    // Sodium and the two files of no item; Zoomify and the shader are off by default, and Fabric API,
    // a library, comes only with Zoomify.
    auto estimate = sync::download_estimate(*fixture, std::nullopt);
    EXPECT_EQ(estimate, (sync::DownloadEstimate{3, 1023877 + 88210 + 412}));
}

}  // namespace

namespace {

TEST(SwitchPackCounts, CountsSelectionCarriedChoicesNewItemsAndDownload) {
    auto manifest = manifest_of({item("a"), item("b"), item("c", {}, false), item("lib", {}, true, true), item("x")});
    manifest.zorvanta.items[0].requirements = {"lib"};
    // First visit: the choices of the set left came along, nothing is installed there yet.
    sync::PackState carried;
    carried.pack_id = "p";
    carried.items = {{"a", true}, {"b", false}, {"c", true}};
    carried.seen_items = {"a", "b", "c", "lib"};
    auto first = sync::switch_pack_counts(manifest, carried, true);
    EXPECT_EQ(first.selected_items, 2u);   // a and c
    EXPECT_EQ(first.carried_choices, 2u);
    EXPECT_EQ(first.new_items, 1u);        // x
    EXPECT_EQ(first.download, (sync::DownloadEstimate{3, 300}));  // a, c and the library a needs
    // A set that comes back carries nothing; what it holds is not downloaded again.
    carried.files["mods/a.jar"] = {sha1_of('1'), pack::FilePolicy::Overwrite, "a", false, false};
    auto back = sync::switch_pack_counts(manifest, carried, false);
    EXPECT_EQ(back.carried_choices, 0u);
    EXPECT_EQ(back.selected_items, 2u);
    EXPECT_EQ(back.download, (sync::DownloadEstimate{2, 200}));
    // No state at all: the defaults, nothing new.
    auto fresh = sync::switch_pack_counts(manifest, std::nullopt, true);
    EXPECT_EQ(fresh, (sync::SwitchPackCounts{3, 0, 0, {4, 400}}));
}

}  // namespace
