#include "zr_mc/shared_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::shared_files;
using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;
using zr_testkit::TempDir;
using zr_testkit::write_file;

ScanContext context_now() {
    ScanContext context;
    context.now = Clock::now();
    return context;
}

// Sets a path's own modification time (a link itself, not what it names).
void age(const fs::path& path, std::chrono::seconds by) {
    auto when = Clock::now() - by;
    auto since = when.time_since_epoch();
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Ages every entry of a tree, the root included.
void age_tree(const fs::path& root, std::chrono::seconds by) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        age(it->path(), by);
    age(root, by);
}

std::vector<std::string> names_of(const std::vector<SharedTarget>& targets, const fs::path& base) {
    std::vector<std::string> out;
    for (const auto& target : targets)
        out.push_back(target.path.lexically_relative(base).string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(SharedOrder, VersionAwareComparison) {
    struct Case {
        std::string_view left, right;
        int order;
    };
    const Case cases[] = {
        {"1.20.10", "1.20.9", 1}, {"1.20.1", "1.20", 1},   {"1.21-pre1", "1.21", 1}, {"007", "7", -1},
        {"1.10", "1.9", 1},       {"", "1", -1},           {"1.20.1", "1.20.1", 0},  {"a", "b", -1},
        {"1..2", "1.2", -1},      {"23w14a", "23w13a", 1}, {"99999999999999999999", "1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + std::string(c.right));
        EXPECT_EQ(compare_versions(c.left, c.right), c.order);
        EXPECT_EQ(compare_versions(c.right, c.left), -c.order);
    }
}

TEST(SharedOrder, ItemsByKindJavaGameVersionAndName) {
    auto item = [](std::string id, SharedKind kind, std::string name, std::optional<std::string> minecraft = {},
                   std::optional<std::uint32_t> java = {}) {
        SharedItem out;
        out.id = std::move(id);
        out.kind = kind;
        out.name = std::move(name);
        out.minecraft = std::move(minecraft);
        out.java_major = java;
        return out;
    };
    std::vector<SharedItem> items = {
        item("assets", SharedKind::Assets, ""),
        item("runtime:java-runtime-gamma", SharedKind::JavaRuntime, "java-runtime-gamma", {}, 17),
        item("runtime:odd", SharedKind::JavaRuntime, "odd"),
        item("runtime:java-runtime-delta", SharedKind::JavaRuntime, "java-runtime-delta", {}, 21),
        item("version:fabric-loader-0.15.7-1.20.4", SharedKind::LoaderProfile, "fabric-loader-0.15.7-1.20.4", "1.20.4"),
        item("version:1.20.1", SharedKind::GameVersion, "1.20.1", "1.20.1"),
        item("libraries", SharedKind::Libraries, ""),
        item("version:1.20.10", SharedKind::GameVersion, "1.20.10", "1.20.10"),
        item("version:1.20.9", SharedKind::GameVersion, "1.20.9", "1.20.9"),
    };
    sort_items(items);
    std::vector<std::string> ids;
    for (const auto& i : items)
        ids.push_back(i.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"version:1.20.10", "version:1.20.9", "version:1.20.1",
                                             "version:fabric-loader-0.15.7-1.20.4", "runtime:java-runtime-delta",
                                             "runtime:java-runtime-gamma", "runtime:odd", "libraries", "assets"}));
}

TEST(SharedTotals, GroupsCountOnlyWhenEveryItemIsChosen) {
    std::vector<SharedItem> items(3);
    items[0].id = "version:a";
    items[0].bytes = 10;
    items[1].id = "version:b";
    items[1].bytes = 20;
    items[2].id = "assets";
    items[2].bytes = 5;
    std::vector<SharedGroup> groups = {{{"version:a", "version:b"}, 100}};
    EXPECT_EQ(bytes_freed_by(items, groups, {"version:a"}), 10u);
    EXPECT_EQ(bytes_freed_by(items, groups, {"version:a", "version:b", "version:a"}), 130u);
    EXPECT_EQ(bytes_freed_by(items, groups, {"version:a", "version:b", "assets", "unknown"}), 135u);
    EXPECT_EQ(bytes_freed_by(items, groups, {}), 0u);
}

TEST(SharedWalks, TimesAndSizesNeverFollowLinks) {
    TempDir dir;
    auto folder = dir.path() / "1.20.1";
    write_file(folder / "1.20.1.jar", std::string(1000, 'j'));
    write_file(folder / "deep/a/b.txt", "12345");
    write_file(dir.path() / "outside/big.bin", std::string(5000, 'o'));
    fs::create_directory_symlink(dir.path() / "outside", folder / "link");
    age_tree(folder, 3 * 86400s);
    age(folder / "link", 3 * 86400s);
    auto context = context_now();

    auto size = folder_size(folder);
    EXPECT_EQ(size.files, 2u);
    EXPECT_EQ(size.bytes, 1005u);
    EXPECT_FALSE(is_recent(newest_mtime(folder), context));
    // The fresh file behind the link does not make the folder recent.
    write_file(dir.path() / "outside/new.txt", "x");
    EXPECT_FALSE(is_recent(newest_mtime(folder), context));
    write_file(folder / "deep/a/new.txt", "x");
    EXPECT_TRUE(is_recent(newest_mtime(folder), context));
    EXPECT_FALSE(newest_mtime(dir.path() / "missing"));

    struct Case {
        std::string name;
        std::optional<Clock::time_point> time;
        bool recent;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"an hour ago", context.now - 1h, true},
        {"two days ago", context.now - 48h, false},
        {"exactly the grace ago", context.now - 86400s, false},
        {"in the future", context.now + 1h, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_recent(c.time, context), c.recent) << c.name;
}

// A store with used index "17" and unused index "1.20", each naming objects.
struct AssetStore {
    TempDir dir;
    fs::path root = dir.path();
    fs::path assets = dir.path() / "assets";
    std::string used_hash = "aa" + std::string(38, '1');
    std::string unused_hash = "bb" + std::string(38, '2');

    AssetStore() {
        write_file(assets / "indexes/17.json", R"({"objects":{"a/used.ogg":{"hash":")" + used_hash + R"(","size":4}}})");
        write_file(assets / "indexes/1.20.json",
                   R"({"objects":{"b/unused.ogg":{"hash":")" + unused_hash + R"(","size":6}}})");
        write_file(assets / "indexes/1.20.json.bak", "old");
        write_file(assets / ("objects/aa/" + used_hash), "used");
        write_file(assets / ("objects/bb/" + unused_hash), "unused");
        write_file(assets / "objects/stray.bin", "top level");
        write_file(assets / "objects/cc/deeper/third.bin", "three levels");
        write_file(assets / "log_configs/client-1.12.xml", "<xml/>");
        write_file(assets / "log_configs/client-old.xml", "<old/>");
        // The legacy copy of 1.20: one file hard-linked to its object, one plain copy.
        fs::create_directories(assets / "virtual/1.20/b");
        fs::create_hard_link(assets / ("objects/bb/" + unused_hash), assets / "virtual/1.20/b/unused.ogg");
        write_file(assets / "virtual/1.20/extra.txt", "12345678");
        write_file(assets / "virtual/17/a/used.ogg", "used");
        age_tree(assets, 3 * 86400s);
    }

    std::optional<std::vector<SharedTarget>> walk() {
        return walk_assets(root, {"17"}, {"client-1.12.xml"}, context_now());
    }
};

TEST(AssetWalk, OffersWhatNoUsedIndexNeeds) {
    AssetStore store;
    write_file(store.assets / "objects/dd/fresh", "new");  // recent: stays
    auto targets = store.walk();
    ASSERT_TRUE(targets);
    EXPECT_EQ(names_of(*targets, store.assets),
              (std::vector<std::string>{"indexes/1.20.json", "log_configs/client-old.xml",
                                        "objects/bb/" + store.unused_hash, "virtual/1.20"}));
    // Objects come first, the legacy copy last; it frees only what it does not share.
    EXPECT_FALSE(targets->front().is_folder);
    const auto& copy = targets->back();
    EXPECT_TRUE(copy.is_folder);
    EXPECT_EQ(copy.files, 2u);
    EXPECT_EQ(copy.bytes, 8u);

    // Without its index the copy's hard links are not recognised and count in full.
    fs::remove(store.assets / "indexes/1.20.json");
    targets = store.walk();
    ASSERT_TRUE(targets);
    EXPECT_EQ(targets->back().bytes, 14u);
}

TEST(AssetWalk, DoubtAboutWhatIsUsedKeepsEverything) {
    struct Case {
        std::string name;
        std::function<void(AssetStore&)> change;
        bool verdict;
    };
    const Case cases[] = {
        {"a used index that was deleted names nothing",
         [](AssetStore& s) { fs::remove(s.assets / "indexes/17.json"); }, true},
        {"a used index that cannot be read",
         [](AssetStore& s) {
             fs::remove(s.assets / "indexes/17.json");
             fs::create_directory(s.assets / "indexes/17.json");
         },
         false},
        {"a used index that does not parse", [](AssetStore& s) { write_file(s.assets / "indexes/17.json", "{"); }, false},
        {"a link in place of virtual",
         [](AssetStore& s) {
             fs::rename(s.assets / "virtual", s.root / "elsewhere");
             fs::create_directory_symlink(s.root / "elsewhere", s.assets / "virtual");
         },
         false},
        {"a link in place of objects",
         [](AssetStore& s) {
             fs::rename(s.assets / "objects", s.root / "elsewhere");
             fs::create_directory_symlink(s.root / "elsewhere", s.assets / "objects");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssetStore store;
        c.change(store);
        auto targets = store.walk();
        EXPECT_EQ(targets.has_value(), c.verdict);
        if (targets && c.name.starts_with("a used index that was deleted")) {
            auto names = names_of(*targets, store.assets);
            EXPECT_NE(std::find(names.begin(), names.end(), "objects/aa/" + store.used_hash), names.end());
        }
    }
    // An index id that cannot name a file is doubt too.
    AssetStore store;
    EXPECT_FALSE(walk_assets(store.root, {"../17"}, {}, context_now()));
}

TEST(Removal, BuriedNamesAndTheSweep) {
    struct Case {
        std::string_view name;
        bool buried;
    };
    const Case cases[] = {{".1.20.1.gone", true}, {".1.20.1.gone7", true},   {".1.20.1.gone99", true},
                          {".1.20.1.gone.tmp", false}, {"1.20.1.gone", false}, {".1.20.1", false},
                          {".a.gone.gone", true},      {".a.gonex", false}};
    for (const auto& c : cases)
        EXPECT_EQ(is_buried_name(c.name), c.buried) << c.name;

    TempDir dir;
    auto versions = dir.path() / "versions";
    write_file(versions / ".1.20.1.gone/a.jar", "a");
    write_file(versions / ".1.20.1.gone7/deep/b.jar", "b");
    write_file(versions / ".1.20.1.gone.tmp/c", "c");
    write_file(versions / "1.20.1.gone/d", "d");
    write_file(dir.path() / "precious/e", "e");
    fs::create_directories(dir.path() / "runtimes");
    fs::create_directory_symlink(dir.path() / "precious", dir.path() / "runtimes/.x.gone");
    sweep_buried(dir.path());
    EXPECT_FALSE(fs::exists(versions / ".1.20.1.gone"));
    EXPECT_FALSE(fs::exists(versions / ".1.20.1.gone7"));
    EXPECT_TRUE(fs::exists(versions / ".1.20.1.gone.tmp/c"));
    EXPECT_TRUE(fs::exists(versions / "1.20.1.gone/d"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "runtimes/.x.gone"));
    EXPECT_TRUE(fs::exists(dir.path() / "precious/e"));
}

SharedTarget folder_target(const fs::path& path, std::uint64_t files, std::uint64_t bytes) {
    return {path, files, bytes, true};
}

TEST(Removal, DeletesChosenItemsAndNeverLeavesTheStore) {
    TempDir dir;
    auto root = dir.path() / "data";
    auto versions = root / "versions";
    write_file(versions / "1.8.9/1.8.9.jar", "jar");
    write_file(versions / "1.9/1.9.jar", "jar");
    write_file(versions / ".1.9.gone/left", "x");  // the first burial name is taken
    write_file(root / "libraries/a/b/c/old.jar", "lib");
    write_file(root / "libraries/keep/kept.jar", "lib");
    fs::create_directories(root / "libraries/empty/x/y");
    write_file(dir.path() / "outside/precious.txt", "mine");
    fs::create_directory_symlink(dir.path() / "outside", versions / "linked");

    SharedScan scan;
    auto add = [&](std::string id, std::uint64_t bytes, std::vector<SharedTarget> targets) {
        SharedItem item;
        item.id = id;
        item.bytes = bytes;
        for (const auto& t : targets)
            item.files += t.files;
        scan.items.push_back(item);
        scan.targets[id] = std::move(targets);
    };
    add("version:1.8.9", 100, {folder_target(versions / "1.8.9", 1, 100)});
    add("version:1.9", 200, {folder_target(versions / "1.9", 1, 200)});
    add("version:gone", 50, {folder_target(versions / "gone", 1, 50)});  // already gone: removed
    add("version:linked", 10, {folder_target(versions / "linked", 1, 10)});
    add("libraries", 30,
        {{root / "libraries/a/b/c/old.jar", 1, 3, false},
         {root / "libraries/keep", 1, 27, false},  // a folder given as a file: it stays
         {dir.path() / "outside/precious.txt", 1, 4, false}});
    add("version:unchosen", 5, {folder_target(versions / "1.8.9", 1, 5)});
    scan.groups = {{{"version:1.8.9", "version:1.9"}, 1000}, {{"libraries", "version:1.9"}, 500}};

    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    auto stats = delete_chosen(root, scan,
                               {"version:1.8.9", "version:1.9", "version:gone", "version:linked", "libraries",
                                "version:1.9", "no-such-item"},
                               {}, [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(stats);
    EXPECT_FALSE(fs::exists(versions / "1.8.9"));
    EXPECT_FALSE(fs::exists(versions / "1.9"));
    EXPECT_TRUE(fs::exists(versions / ".1.9.gone/left"));  // not this removal's to touch
    EXPECT_FALSE(fs::exists(versions / ".1.9.gone1"));
    EXPECT_FALSE(fs::exists(versions / "linked"));
    EXPECT_TRUE(fs::exists(dir.path() / "outside/precious.txt"));  // neither through the link nor by path
    EXPECT_FALSE(fs::exists(root / "libraries/a"));                // emptied folders are pruned
    EXPECT_FALSE(fs::exists(root / "libraries/empty"));
    EXPECT_TRUE(fs::exists(root / "libraries/keep/kept.jar"));
    EXPECT_TRUE(fs::exists(root / "libraries"));
    EXPECT_EQ(stats->removed, 5u);
    EXPECT_EQ(stats->failed, 2u);
    // Whole items and the group of the two versions; libraries kept 31 of its 30 bytes.
    EXPECT_EQ(stats->freed, 100u + 200u + 50u + 10u + 0u + 1000u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(std::uint64_t{0}, std::uint64_t{7}));
    EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t{7}, std::uint64_t{7}));
}

TEST(Removal, BurialNamesRunOutAndCancelStopsAtOnce) {
    TempDir dir;
    auto versions = dir.path() / "versions";
    write_file(versions / "1.20.1/1.20.1.jar", "jar");
    for (int n = 0; n <= 99; ++n)
        fs::create_directories(versions / (".1.20.1.gone" + (n == 0 ? std::string() : std::to_string(n))));
    SharedScan scan;
    scan.items.resize(2);
    scan.items[0].id = "version:other";
    scan.items[0].files = 1;
    scan.items[1].id = "version:1.20.1";
    scan.items[1].files = 1;
    scan.targets["version:1.20.1"] = {folder_target(versions / "1.20.1", 1, 3)};
    write_file(versions / "other/x", "x");
    scan.targets["version:other"] = {folder_target(versions / "other", 1, 1)};

    auto stats = delete_chosen(dir.path(), scan, {"version:1.20.1"}, {}, {});
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->failed, 1u);
    EXPECT_TRUE(fs::exists(versions / "1.20.1/1.20.1.jar"));

    bool stop = false;
    std::uint64_t calls = 0;
    auto cancelled = delete_chosen(dir.path(), scan, {"version:other", "version:1.20.1"}, [&] { return stop; },
                                   [&](std::uint64_t done, std::uint64_t) {
                                       ++calls;
                                       stop = done > 0;  // cancel after the first target
                                   });
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind, zr_mc::ErrorKind::Cancelled);
    EXPECT_FALSE(fs::exists(versions / "other"));  // what was deleted stays deleted
    EXPECT_EQ(calls, 2u);                           // no final progress after a cancel
}

}  // namespace

namespace {

struct Store {
    TempDir dir;
    fs::path root = dir.path();
    fs::path versions = dir.path() / "versions";
    StoreUse use;

    void version(const std::string& name, std::size_t jar_bytes = 3, std::optional<std::string> parent = {}) {
        write_file(versions / name / (name + ".json"), "{}");
        write_file(versions / name / (name + ".jar"), std::string(jar_bytes, 'j'));
        if (parent)
            use.inherits_from[name] = *parent;
    }

    void make_old() { age_tree(root, 3 * 86400s); }
};

std::vector<std::string> ids_of(const SharedScan& scan) {
    std::vector<std::string> out;
    for (const auto& item : scan.items)
        out.push_back(item.id);
    return out;
}

const SharedItem& item_of(const SharedScan& scan, std::string_view id) {
    for (const auto& item : scan.items)
        if (item.id == id)
            return item;
    throw std::runtime_error("no item " + std::string(id));
}

}  // namespace

TEST(JudgeUnused, VersionsLoadersRuntimesLibrariesAndTheirOrder) {
    Store store;
    store.version("1.20.1");
    store.version("fabric-loader-0.15.7-1.20.1", 3, "1.20.1");
    store.version("fabric-loader-0.14.0-1.19.4", 3, "1.19.4");
    store.version("1.19.4");
    store.version("1.8.9");
    store.version("1.20.1-forge-47.2.0");
    store.version("neoforge-21.1.5", 3, "1.21.1");
    store.version("quilt-loader-0.20");
    write_file(store.dir.path() / "elsewhere/1.7/1.7.jar", "jar");
    fs::create_directory_symlink(store.dir.path() / "elsewhere/1.7", store.versions / "1.7");
    write_file(store.versions / ".1.6.gone/x", "x");
    write_file(store.root / "natives/1.8.9-0a1B2c3D4e/lwjgl.so", "12345");
    write_file(store.root / "natives/1.19.4-0a1b2c3d4/skip.so", "1");
    write_file(store.root / "natives/-0a1b2c3d4e/skip.so", "1");
    write_file(store.root / "natives/1.7.10-0123456789/orphan.so", "1234");
    write_file(store.root / "natives/1.20.1-0123456789/used.so", "1");
    write_file(store.root / "runtimes/java-runtime-gamma/linux/bin/java", "j");
    write_file(store.root / "runtimes/jre-legacy/linux/.zorvanta-runtime.json", R"({"version":" \"1.8.0_392\" "})");
    write_file(store.root / "runtimes/custom/linux/.zorvanta-runtime.json", R"({"version":"17.0.9"})");
    write_file(store.root / "runtimes/java-runtime-delta/linux/bin/java", "j");
    write_file(store.root / "runtimes/java-runtime-beta/linux/bin/java", "j");
    write_file(store.root / "libraries/org/used/used-1.jar", "used");
    write_file(store.root / "libraries/org/old/old-1.jar", "old!!");
    store.make_old();
    store.version("1.21-fresh");  // modified now: stays
    write_file(store.root / "libraries/org/new/new-1.jar", "new");

    store.use.versions = {"1.20.1", "fabric-loader-0.15.7-1.20.1"};
    store.use.library_paths = {"org/used/used-1.jar"};
    store.use.runtime_components = {"java-runtime-beta"};
    auto context = context_now();
    context.java_in_use = {store.root / "runtimes/java-runtime-delta/linux/bin/java"};
    auto scan = judge_unused(store.root, store.use, context);

    EXPECT_TRUE(scan.complete);
    EXPECT_EQ(ids_of(scan),
              (std::vector<std::string>{"version:1.19.4", "version:1.8.9", "version:neoforge-21.1.5",
                                        "version:1.20.1-forge-47.2.0", "version:fabric-loader-0.14.0-1.19.4",
                                        "version:quilt-loader-0.20", "runtime:java-runtime-gamma", "runtime:custom",
                                        "runtime:jre-legacy", "libraries"}));
    const auto& fabric = item_of(scan, "version:fabric-loader-0.14.0-1.19.4");
    EXPECT_EQ(fabric.kind, SharedKind::LoaderProfile);
    EXPECT_EQ(fabric.loader, LoaderKind::Fabric);
    EXPECT_EQ(fabric.loader_version, "0.14.0");
    EXPECT_EQ(fabric.minecraft, "1.19.4");
    const auto& forge = item_of(scan, "version:1.20.1-forge-47.2.0");
    EXPECT_EQ(forge.loader, LoaderKind::Forge);
    EXPECT_EQ(forge.loader_version, "47.2.0");
    EXPECT_EQ(forge.minecraft, "1.20.1");
    const auto& neoforge = item_of(scan, "version:neoforge-21.1.5");
    EXPECT_EQ(neoforge.loader, LoaderKind::NeoForge);
    EXPECT_EQ(neoforge.loader_version, "21.1.5");
    EXPECT_EQ(neoforge.minecraft, "1.21.1");
    const auto& quilt = item_of(scan, "version:quilt-loader-0.20");
    EXPECT_EQ(quilt.loader_version, "0.20");
    EXPECT_FALSE(quilt.minecraft);
    // A plain version carries its native folder along.
    const auto& plain = item_of(scan, "version:1.8.9");
    EXPECT_EQ(plain.kind, SharedKind::GameVersion);
    EXPECT_EQ(plain.minecraft, "1.8.9");
    EXPECT_EQ(plain.files, 3u);
    EXPECT_EQ(plain.bytes, 2u + 3u + 5u);
    EXPECT_EQ(scan.targets["version:1.8.9"].size(), 2u);
    EXPECT_EQ(item_of(scan, "runtime:jre-legacy").java_major, 8u);
    EXPECT_EQ(item_of(scan, "runtime:custom").java_major, 17u);
    EXPECT_EQ(item_of(scan, "runtime:java-runtime-gamma").java_major, 17u);
    // The library item: the native folder left without its version, then the unused file.
    EXPECT_EQ(names_of(scan.targets["libraries"], store.root),
              (std::vector<std::string>{"libraries/org/old/old-1.jar", "natives/1.7.10-0123456789"}));
    EXPECT_EQ(item_of(scan, "libraries").bytes, 9u);

    // A used version that could not be read keeps libraries, assets and runtimes.
    store.use.complete = false;
    auto partial = judge_unused(store.root, store.use, context);
    EXPECT_FALSE(partial.complete);
    for (const auto& item : partial.items)
        EXPECT_TRUE(item.kind == SharedKind::GameVersion || item.kind == SharedKind::LoaderProfile) << item.id;
}

TEST(JudgeUnused, HardLinkedJarsFormGroups) {
    Store store;
    store.version("1.16.5", 2000);
    fs::create_directories(store.versions / "1.16.4");
    write_file(store.versions / "1.16.4/1.16.4.json", "{}");
    fs::create_hard_link(store.versions / "1.16.5/1.16.5.jar", store.versions / "1.16.4/1.16.4.jar");
    store.version("1.12", 700);
    fs::create_directories(store.versions / "1.12.2");
    fs::create_hard_link(store.versions / "1.12/1.12.jar", store.versions / "1.12.2/1.12.2.jar");
    store.version("1.10", 700);  // same size as the 1.12 jars, another file
    store.make_old();
    store.use.versions = {"1.12.2"};
    auto scan = judge_unused(store.root, store.use, context_now());

    EXPECT_EQ(item_of(scan, "version:1.16.5").bytes, 2u);  // the document only
    EXPECT_EQ(item_of(scan, "version:1.16.4").bytes, 2u);
    EXPECT_EQ(item_of(scan, "version:1.12").bytes, 2u);     // its partner stays: no group
    EXPECT_EQ(item_of(scan, "version:1.10").bytes, 702u);
    ASSERT_EQ(scan.groups.size(), 1u);
    EXPECT_EQ(scan.groups[0].items, (std::vector<std::string>{"version:1.16.4", "version:1.16.5"}));
    EXPECT_EQ(scan.groups[0].bytes, 2000u);
    EXPECT_EQ(bytes_freed_by(scan.items, scan.groups, {"version:1.16.5"}), 2u);
    EXPECT_EQ(bytes_freed_by(scan.items, scan.groups, {"version:1.16.5", "version:1.16.4"}), 2004u);
}

TEST(LibraryDownload, WhichRecordGivesTheJar) {
    struct Case {
        std::string name;
        std::string library;
        std::optional<std::string> path;
        std::vector<std::string> urls;
        std::optional<ExpectedHash> hash;
        std::optional<std::uint64_t> size;
    };
    const Case cases[] = {
        {"artifact with a path and an empty address",
         R"({"name":"a:b:1","downloads":{"artifact":{"path":"x/y.jar","url":"","sha1":" ABCDEF ","size":5}}})",
         "x/y.jar", {}, ExpectedHash{HashKind::Sha1, "abcdef"}, 5},
        {"only name and url",
         R"({"name":"net.fabricmc:fabric-loader:0.15.7","url":"https://maven.fabricmc.net/"})",
         "net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar",
         {"https://maven.fabricmc.net/net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar",
          "https://libraries.minecraft.net/net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar",
          "https://repo1.maven.org/maven2/net/fabricmc/fabric-loader/0.15.7/fabric-loader-0.15.7.jar"},
         std::nullopt, std::nullopt},
        {"natives without downloads", R"({"name":"a:b:1","natives":{"linux":"natives-linux"}})", std::nullopt, {},
         std::nullopt, std::nullopt},
        {"classifiers without an artifact",
         R"({"name":"a:b:1","downloads":{"classifiers":{"natives-linux":{"path":"n.jar"}}}})", std::nullopt, {},
         std::nullopt, std::nullopt},
        {"library-level sha256 when sha1 is blank",
         R"({"name":"a:b:1@zip","sha1":"  ","sha256":"FF00","size":9,"url":"https://m.example/"})", "a/b/1/b-1.zip",
         {"https://m.example/a/b/1/b-1.zip", "https://libraries.minecraft.net/a/b/1/b-1.zip",
          "https://repo1.maven.org/maven2/a/b/1/b-1.zip"},
         ExpectedHash{HashKind::Sha256, "ff00"}, 9},
        {"a name that is no coordinate", R"({"name":"not a coordinate"})", std::nullopt, {}, std::nullopt,
         std::nullopt},
        {"a coordinate that climbs out", R"({"name":"..:b:1"})", std::nullopt, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = library_download(zr_json::Json::parse(c.library));
        ASSERT_EQ(file.has_value(), c.path.has_value());
        if (!file)
            continue;
        EXPECT_EQ(file->path, *c.path);
        EXPECT_EQ(file->urls, c.urls);
        EXPECT_EQ(file->hash, c.hash);
        EXPECT_EQ(file->size, c.size);
    }
}

TEST(FindUnusedSharedFiles, WhatUsedVersionsNeedStays) {
    Store store;
    auto json = [&](const std::string& name, const std::string& text) {
        write_file(store.versions / name / (name + ".json"), text);
        write_file(store.versions / name / (name + ".jar"), "jar");
    };
    json("1.20.1", R"({"id":"1.20.1","assetIndex":{"id":"5"},"javaVersion":{"component":"java-runtime-gamma"},
        "logging":{"client":{"file":{"id":"client-1.12.xml"}}},
        "libraries":[
          {"name":"org.lwjgl:lwjgl:3.3.1","natives":{"linux":"natives-linux-${arch}"}},
          {"name":"com.example:mac-only:1","rules":[{"action":"allow","os":{"name":"osx"}}]},
          42]})");
    // An installer-made library (no address) is kept through the profile's installer record.
    json("fabric-loader-0.15.7-1.20.1", R"({"id":"fabric-loader-0.15.7-1.20.1","inheritsFrom":"1.20.1","libraries":[
          {"name":"com.example:made:1","downloads":{"artifact":{"path":"com/example/made/1/made-1.jar","url":""}}}]})");
    write_file(store.versions / "fabric-loader-0.15.7-1.20.1/zorvanta-loader.json",
               R"({"format":1,"kind":"fabric","minecraft":"1.20.1","loader":"0.15.7",
                   "files":[{"path":"\\libraries\\net\\marker\\only.jar","sha1":"x","size":1}]})");
    json("fabric-loader-0.14.0-1.19.4", R"({"id":"fabric-loader-0.14.0-1.19.4","inheritsFrom":"1.19.4"})");
    json("1.19.4", R"({"id":"1.19.4","assets":"3"})");
    json("1.8.9", R"({"id":"1.8.9"})");
    for (auto path : {"org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1.jar", "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux-32.jar",
                      "org/lwjgl/lwjgl/3.3.1/lwjgl-3.3.1-natives-linux-64.jar", "com/example/mac-only/1/mac-only-1.jar",
                      "com/example/made/1/made-1.jar", "net/marker/only.jar", "org/unused/gone/1/gone-1.jar"})
        write_file(store.root / "libraries" / path, "lib");
    write_file(store.root / "runtimes/java-runtime-gamma/x", "x");
    write_file(store.root / "runtimes/jre-legacy/x", "x");
    store.make_old();

    std::vector<InstanceUse> instances = {{"1.20.1", "0.15.7", LoaderKind::Fabric}, {"  ", std::nullopt, std::nullopt}};
    auto context = context_now();
    auto scan = find_unused_shared_files(store.root, instances, context);
    ASSERT_TRUE(scan.complete);
    EXPECT_EQ(ids_of(scan), (std::vector<std::string>{"version:1.19.4", "version:1.8.9",
                                                      "version:fabric-loader-0.14.0-1.19.4", "runtime:jre-legacy",
                                                      "libraries"}));
    EXPECT_EQ(names_of(scan.targets["libraries"], store.root / "libraries"),
              (std::vector<std::string>{"org/unused/gone/1/gone-1.jar"}));

    // An instance whose loader is not known keeps everything built on its game version.
    auto unknown = find_unused_shared_files(store.root, {{"1.19.4", std::nullopt, std::nullopt}}, context);
    auto ids = ids_of(unknown);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "version:fabric-loader-0.14.0-1.19.4"), 0);

    // A used loader profile whose installer record is gone, with a library nobody can fetch:
    // libraries, assets and runtimes are not judged at all.
    fs::remove(store.versions / "fabric-loader-0.15.7-1.20.1/zorvanta-loader.json");
    auto partial = find_unused_shared_files(store.root, instances, context);
    EXPECT_FALSE(partial.complete);
    EXPECT_EQ(ids_of(partial), (std::vector<std::string>{"version:1.19.4", "version:1.8.9",
                                                         "version:fabric-loader-0.14.0-1.19.4"}));
    // So does a used version whose document is missing.
    write_file(store.versions / "fabric-loader-0.15.7-1.20.1/zorvanta-loader.json",
               R"(["fabric"])");  // does not read either
    fs::remove(store.versions / "1.20.1/1.20.1.json");
    EXPECT_FALSE(find_unused_shared_files(store.root, instances, context).complete);
}

TEST(DeleteUnusedSharedFiles, ItemsUsedAgainStay) {
    Store store;
    write_file(store.versions / "1.8.9/1.8.9.json", "{}");
    write_file(store.versions / "1.12/1.12.json", "{}");
    write_file(store.versions / ".old.gone3/x", "x");
    store.make_old();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    auto stats = delete_unused_shared_files(store.root, {{"1.12", std::nullopt, LoaderKind::Vanilla}}, context_now(),
                                            {"version:1.8.9", "version:1.12"}, {},
                                            [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); });
    ASSERT_TRUE(stats);
    EXPECT_FALSE(fs::exists(store.versions / "1.8.9"));
    EXPECT_TRUE(fs::exists(store.versions / "1.12/1.12.json"));
    EXPECT_FALSE(fs::exists(store.versions / ".old.gone3"));
    EXPECT_EQ(stats->removed, 1u);
    EXPECT_EQ(stats->freed, 2u);
    EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t{1}, std::uint64_t{1}));
}

TEST(FreedBytes, ItemsAndWholeGroups) {
    using namespace zr_mc::shared_files;
    std::vector<SharedItem> items(2);
    items[0].id = "version:a", items[0].bytes = 100;
    items[1].id = "version:b", items[1].bytes = 200;
    std::vector<SharedGroup> groups{{{"version:a", "version:b"}, 50}, {{"version:a", "runtime:gone"}, 7}, {{}, 3}};
    EXPECT_EQ(total_freed_bytes(items, groups), 353u);  // the group naming a missing item never counts
    EXPECT_EQ(bytes_freed_by(items, groups, {"version:a"}), 103u);
    EXPECT_EQ(bytes_freed_by(items, groups, {}), 3u);  // a group naming nothing always counts
    EXPECT_EQ(total_freed_bytes({}, {}), 0u);
    items[1].bytes = UINT64_MAX;
    EXPECT_EQ(total_freed_bytes(items, groups), UINT64_MAX);
}
