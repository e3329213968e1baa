// The pointer and marker files, the path comparison rules, checking a picked folder, link
// rewriting and finishing a move at a later start.
#include <sys/stat.h>

#include "support.hpp"
#include "zr_data/relocate.hpp"

namespace {

namespace fs = std::filesystem;
namespace relocate = zr_data::relocate;
using zr_data::testing::LogCapture;
using zr_data::testing::read_file;
using zr_data::testing::TempDir;
using zr_data::testing::write_file;

TEST(DataPointer, ReadsBothFormsAndRefusesDamagedOnes) {
    TempDir dir;
    auto path = dir.path() / "location.json";
    struct Case {
        const char* text;
        bool read;
        bool warned;
        relocate::Pointer pointer;
    };
    const Case cases[] = {
        {R"({"root": "/d/ZorvantaLauncher", "previous": ["/a", "/b"], "other": 1})", true, false,
         {"/d/ZorvantaLauncher", {"/a", "/b"}}},
        {R"(["/d/Z", ["/a"]])", true, false, {"/d/Z", {"/a"}}},
        {R"({"root": "/d/Z"})", true, false, {"/d/Z", {}}},
        {"", false, true, {}},
        {"{}", false, true, {}},
        {R"({"previous": ["/a"]})", false, true, {}},
        {R"({"root": "/a", "root": "/b"})", false, true, {}},
        {R"({"root": "/a"} x)", false, true, {}},
        {R"({"root": 5})", false, true, {}},
        {R"({"root": "relative/path"})", false, false, {}},
        {R"({"root": ""})", false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_file(path, c.text);
        auto log = LogCapture::install();
        auto pointer = relocate::read_pointer(path);
        EXPECT_EQ(pointer.has_value(), c.read);
        if (pointer) {
            EXPECT_EQ(*pointer, c.pointer);
        }
        EXPECT_EQ(log->contains("ignoring an unreadable data folder pointer"), c.warned);
    }
    fs::remove(path);
    EXPECT_FALSE(relocate::read_pointer(path));
}

TEST(DataPointer, WritesRootFirstAndLeavesAnEmptyListOut) {
    TempDir dir;
    auto path = dir.path() / "config" / "app" / "location.json";
    ASSERT_TRUE(relocate::write_pointer(path, {"/d/ZorvantaLauncher", {}}));
    EXPECT_EQ(read_file(path), "{\n  \"root\": \"/d/ZorvantaLauncher\"\n}");
    ASSERT_TRUE(relocate::write_pointer(path, {"/d/Z", {"/a", "/b"}}));
    EXPECT_EQ(read_file(path), "{\n  \"root\": \"/d/Z\",\n  \"previous\": [\n    \"/a\",\n    \"/b\"\n  ]\n}");
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));

    auto bad = relocate::write_pointer(path, {"/d/\xff", {}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(zr_data::to_string(bad.error()), "JSON: path contains invalid UTF-8 characters");
    EXPECT_EQ(relocate::read_pointer(path)->root, "/d/Z");  // the old pointer stays
}

TEST(DataPointer, FollowsOnlyAnExistingFolder) {
    TempDir dir;
    auto path = dir.path() / "location.json";
    fs::create_directories(dir.path() / "real");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
    write_file(dir.path() / "file", "x");
    struct Case {
        fs::path root;
        bool followed;
    };
    for (const auto& c : {Case{dir.path() / "real", true}, Case{dir.path() / "link", true},
                          Case{dir.path() / "file", false}, Case{dir.path() / "missing", false}}) {
        SCOPED_TRACE(c.root);
        ASSERT_TRUE(relocate::write_pointer(path, {c.root, {}}));
        auto log = LogCapture::install();
        auto root = relocate::resolve_moved_root(path);
        EXPECT_EQ(root.has_value(), c.followed);
        EXPECT_EQ(log->contains("the moved data folder is missing; using the default one"), !c.followed);
        EXPECT_TRUE(fs::exists(path));
    }
}

TEST(MovedMarker, RoundTripsAndNeedsItsKey) {
    TempDir dir;
    ASSERT_TRUE(relocate::write_marker(dir.path(), {"/new/ZorvantaLauncher"}));
    EXPECT_EQ(read_file(dir.path() / ".zorvanta-moved.json"), "{\n  \"movedTo\": \"/new/ZorvantaLauncher\"\n}");
    EXPECT_EQ(relocate::read_marker(dir.path())->moved_to, "/new/ZorvantaLauncher");
    EXPECT_EQ(relocate::parse_marker(R"({"movedTo": "/x", "extra": true})")->moved_to, "/x");
    for (const char* bad : {"{}", R"({"movedTo": 1})", "[]", R"({"movedTo": "/a", "movedTo": "/b"})", "nope"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(relocate::parse_marker(bad));
    }
}

TEST(PathComparison, ComparesWholeComponentsOfResolvedPaths) {
    TempDir dir;
    auto base = dir.path();
    fs::create_directories(base / "mnt" / "d");
    fs::create_directory_symlink(base / "mnt" / "d", base / "data");
    struct Case {
        fs::path a, b;
        bool same;
        bool a_inside_b;
    };
    const Case cases[] = {
        {"/a/b/../c", "/a/c", true, false},
        {"/a/c/d", "/a/c", false, true},
        {"/a/c", "/a/c", true, false},
        {"/a/bc", "/a/b", false, false},
        {"/a/c/", "/a/c", true, false},
        {"/a/./c/d/..", "/a/c", true, false},
        {base / "data" / "x", base / "mnt" / "d" / "x", true, false},
        {base / "data" / "x" / "y", base / "mnt" / "d", false, true},
        {"/", "/", true, false},
        {"/a", "/", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.string() + " vs " + c.b.string());
        EXPECT_EQ(relocate::same_place(c.a, c.b), c.same);
        EXPECT_EQ(relocate::strictly_inside(c.a, c.b), c.a_inside_b);
    }
}

TEST(CheckTarget, ChoosesTheFolderAndRefusesBadPicks) {
    TempDir dir;
    auto base = dir.path();
    auto current = base / "a" / "ZorvantaLauncher";
    fs::create_directories(current / "b");
    fs::create_directories(base / "games");
    fs::create_directories(base / "empty" / "ZorvantaLauncher");
    fs::create_directories(base / "full" / "ZorvantaLauncher");
    write_file(base / "full" / "ZorvantaLauncher" / "x", "1");
    write_file(base / "file", "x");
    fs::create_directories(base / "holder");
    write_file(base / "holder" / "ZorvantaLauncher", "not a folder");
    auto deep_current = base / "z" / "ZorvantaLauncher" / "b";
    fs::create_directories(deep_current);

    using zr_data::MoveReason;
    struct Case {
        fs::path current, picked;
        std::optional<fs::path> target;
        MoveReason reason;
        fs::path refused;
    };
    const Case cases[] = {
        {current, base / "games", base / "games" / "ZorvantaLauncher", {}, {}},
        {current, base / "games" / "ZORVANTALAUNCHER", base / "games" / "ZORVANTALAUNCHER", {}, {}},
        {current, base / "new" / "place", base / "new" / "place" / "ZorvantaLauncher", {}, {}},
        {current, base / "empty", base / "empty" / "ZorvantaLauncher", {}, {}},
        {current, "relative/place", std::nullopt, MoveReason::NotAbsolute, "relative/place"},
        {current, "", std::nullopt, MoveReason::NotAbsolute, ""},
        {current, current, std::nullopt, MoveReason::Same, current},
        {current, base / "a", std::nullopt, MoveReason::Same, base / "a" / "ZorvantaLauncher"},
        {current, current / "b", std::nullopt, MoveReason::InsideCurrent, current / "b" / "ZorvantaLauncher"},
        {deep_current, base / "z", std::nullopt, MoveReason::ContainsCurrent, base / "z" / "ZorvantaLauncher"},
        {current, base / "file", std::nullopt, MoveReason::NotAFolder, base / "file"},
        {current, base / "holder", std::nullopt, MoveReason::NotAFolder, base / "holder" / "ZorvantaLauncher"},
        {current, base / "full", std::nullopt, MoveReason::NotEmpty, base / "full" / "ZorvantaLauncher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picked);
        auto target = relocate::check_target(c.current, c.picked);
        if (c.target) {
            ASSERT_TRUE(target) << zr_data::to_string(target.error());
            EXPECT_EQ(*target, *c.target);
        } else {
            ASSERT_FALSE(target);
            EXPECT_EQ(target.error().kind, zr_data::ErrorKind::Move);
            EXPECT_EQ(target.error().reason, c.reason);
            EXPECT_EQ(target.error().path, c.refused);
        }
    }
}

TEST(RelinkTarget, KeepsLinksReachingTheSameThing) {
    fs::path source = "/old/ZorvantaLauncher", target = "/new/ZorvantaLauncher";
    struct Case {
        fs::path rel, text, expected;
    };
    const Case cases[] = {
        {"assets/current", "release-two", "release-two"},
        {"assets/deep/current", "../other/x", "../other/x"},
        {"other", "../other", "/old/other"},
        {"top", "/old/ZorvantaLauncher/versions/a.jar", "/new/ZorvantaLauncher/versions/a.jar"},
        {"top", "../ZorvantaLauncher/x", "/new/ZorvantaLauncher/x"},
        {"top", "/usr/lib/jvm", "/usr/lib/jvm"},
        {"a/b", "../../../elsewhere/./y", "/elsewhere/y"},
        {"a/broken", "missing-file", "missing-file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel.string() + " -> " + c.text.string());
        EXPECT_EQ(relocate::relink_target(source, target, c.rel, c.text), c.expected);
    }
}

TEST(UserDirs, ReadsTheDesktopsFolderSettings) {
    auto dirs = relocate::parse_user_dirs(
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\nXDG_DOCUMENTS_DIR=\"/data/docs\"\n"
        "XDG_DOWNLOAD_DIR=\"relative\"\nXDG_MUSIC_DIR=\"$HOME\"\nbroken line\nXDG_X_DIR=unquoted\n",
        "/home/p");
    EXPECT_EQ(dirs.at("XDG_DESKTOP_DIR"), "/home/p/Masaüstü");
    EXPECT_EQ(dirs.at("XDG_DOCUMENTS_DIR"), "/data/docs");
    EXPECT_EQ(dirs.at("XDG_MUSIC_DIR"), "/home/p");
    EXPECT_FALSE(dirs.contains("XDG_DOWNLOAD_DIR"));
    EXPECT_FALSE(dirs.contains("XDG_X_DIR"));
}

// ---- Finishing a move ------------------------------------------------------------------------

struct Machine {
    TempDir dir;
    fs::path home = dir.path() / "home";
    fs::path pointer = home / ".config" / "app" / "location.json";
    fs::path default_root = home / ".local" / "share" / "ZorvantaLauncher";
    std::vector<fs::path> personal{home, home / "Desktop", home / "Documents", home / "Downloads",
                                   home / ".local" / "share", home / ".config"};

    Machine() {
        for (const auto& folder : personal) fs::create_directories(folder);
    }
    fs::path data_folder(const fs::path& place) {
        fs::create_directories(place / "instances");
        write_file(place / "instances" / "x.json", "{}");
        return place;
    }
};

TEST(FinishMove, DeletesTheOldFolderItsMarkerProves) {
    for (bool back_to_default : {false, true}) {
        SCOPED_TRACE(back_to_default);
        Machine machine;
        auto old_root = machine.data_folder(back_to_default ? machine.dir.path() / "disk" / "ZorvantaLauncher"
                                                             : machine.default_root);
        auto new_root = machine.data_folder(back_to_default ? machine.default_root
                                                            : machine.dir.path() / "disk" / "ZorvantaLauncher");
        ASSERT_TRUE(relocate::commit_move(machine.pointer, old_root, new_root));

        // Nothing happens while the launcher runs from the old folder.
        auto early = relocate::finish_move(machine.pointer, old_root, machine.default_root, machine.personal);
        ASSERT_TRUE(early);
        EXPECT_EQ(early->kind, relocate::FinishOutcome::Kind::NotFromMoved);
        EXPECT_TRUE(fs::exists(old_root));

        auto outcome = relocate::finish_move(machine.pointer, new_root, machine.default_root, machine.personal);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, relocate::FinishOutcome::Kind::Done);
        EXPECT_EQ(outcome->deleted, std::vector<fs::path>{old_root});
        EXPECT_TRUE(outcome->kept.empty());
        EXPECT_FALSE(fs::exists(old_root));
        EXPECT_TRUE(fs::exists(new_root / "instances" / "x.json"));
        if (back_to_default) {
            EXPECT_FALSE(fs::exists(machine.pointer));
        } else {
            EXPECT_EQ(read_file(machine.pointer), "{\n  \"root\": \"" + new_root.string() + "\"\n}");
        }
        auto again = relocate::finish_move(machine.pointer, new_root, machine.default_root, machine.personal);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->kind, relocate::FinishOutcome::Kind::Nothing);
    }
}

TEST(FinishMove, FollowsTheMarkersOfLaterMoves) {
    Machine machine;
    auto a = machine.data_folder(machine.dir.path() / "a" / "ZorvantaLauncher");
    auto b = machine.data_folder(machine.dir.path() / "b" / "ZorvantaLauncher");
    auto c = machine.data_folder(machine.dir.path() / "c" / "ZorvantaLauncher");
    ASSERT_TRUE(relocate::commit_move(machine.pointer, a, b));
    // The first start from B could not delete A (kept busy): it stays listed.
    ASSERT_TRUE(fs::exists(a));
    ASSERT_TRUE(relocate::commit_move(machine.pointer, b, c));
    EXPECT_EQ(relocate::read_pointer(machine.pointer)->previous, (std::vector<fs::path>{b, a}));
    auto outcome = relocate::finish_move(machine.pointer, c, machine.default_root, machine.personal);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->deleted, (std::vector<fs::path>{b, a}));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
}

TEST(FinishMove, NeverDeletesWhatItCannotProveOrMustNotTouch) {
    Machine machine;
    auto in_use = machine.data_folder(machine.dir.path() / "disk" / "ZorvantaLauncher");
    auto stranger = machine.data_folder(machine.dir.path() / "stranger");
    auto elsewhere = machine.data_folder(machine.dir.path() / "elsewhere");
    ASSERT_TRUE(relocate::write_marker(elsewhere, {machine.dir.path() / "other"}));
    auto gone = machine.dir.path() / "gone";
    auto inner = machine.data_folder(in_use / "inner");
    // Hostile pointer: every personal folder and a folder holding the home folder, each with
    // a marker naming the folder in use, whatever that would prove.
    auto holder = machine.dir.path();
    std::vector<fs::path> listed{stranger, elsewhere, gone, inner, in_use.parent_path(), "/", "relative/old"};
    for (const auto& own : machine.personal) listed.push_back(own);
    listed.push_back(holder);
    listed.push_back(machine.dir.path() / "home" / "." / "Documents" / "..");
    for (const auto& folder : listed)
        if (folder != stranger && folder != elsewhere && folder.is_absolute() && folder != "/" && fs::exists(folder)) {
            ASSERT_TRUE(relocate::write_marker(folder, {in_use}));
        }
    ASSERT_TRUE(relocate::write_pointer(machine.pointer, {in_use, listed}));

    auto outcome = relocate::finish_move(machine.pointer, in_use, machine.default_root, machine.personal);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->deleted.empty());
    EXPECT_FALSE(outcome->retry);
    std::map<std::string, std::string> reasons;
    for (const auto& kept : outcome->kept) reasons[kept.path.string()] = kept.reason;
    EXPECT_EQ(reasons.at(stranger.string()), relocate::kept_no_marker);
    EXPECT_EQ(reasons.at(elsewhere.string()), relocate::kept_no_marker);
    EXPECT_EQ(reasons.at(gone.string()), relocate::kept_gone);
    EXPECT_EQ(reasons.at(inner.string()), relocate::kept_overlaps);
    EXPECT_EQ(reasons.at(in_use.parent_path().string()), relocate::kept_overlaps);
    EXPECT_EQ(reasons.at("/"), relocate::kept_overlaps);
    EXPECT_EQ(reasons.at("relative/old"), relocate::kept_no_marker);
    for (const auto& own : machine.personal) EXPECT_EQ(reasons.at(own.string()), relocate::kept_personal) << own;
    EXPECT_EQ(reasons.at(holder.string()), relocate::kept_overlaps);  // it holds the folder in use too
    EXPECT_EQ(reasons.at((machine.dir.path() / "home" / "." / "Documents" / "..").string()), relocate::kept_personal);
    for (const auto& own : machine.personal) EXPECT_TRUE(fs::exists(own)) << own;
    EXPECT_TRUE(fs::exists(stranger / "instances" / "x.json"));
    // Every folder was decided for good: the pointer keeps no list.
    EXPECT_TRUE(relocate::read_pointer(machine.pointer)->previous.empty());
}

TEST(FinishMove, KeepsAFolderHoldingAPersonalFolder) {
    Machine machine;
    auto in_use = machine.data_folder(machine.dir.path() / "disk" / "ZorvantaLauncher");
    // /…/users holds the home folder; a marker there must not make it deletable.
    auto users = machine.dir.path() / "users";
    fs::create_directories(users);
    std::vector<fs::path> personal{users / "p", users / "p" / "Documents"};
    fs::create_directories(personal[1]);
    auto root_link = machine.dir.path() / "root-link";
    fs::create_directory_symlink(users, root_link);
    for (const auto& folder : {users, root_link}) ASSERT_TRUE(relocate::write_marker(folder, {in_use}));
    ASSERT_TRUE(relocate::write_pointer(machine.pointer, {in_use, {users, root_link}}));
    auto outcome = relocate::finish_move(machine.pointer, in_use, std::nullopt, personal);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->deleted.empty());
    ASSERT_EQ(outcome->kept.size(), 2u);
    EXPECT_EQ(outcome->kept[0].reason, relocate::kept_personal);
    EXPECT_EQ(outcome->kept[1].reason, relocate::kept_personal);
    EXPECT_TRUE(fs::exists(personal[1]));
}

TEST(FinishMove, RetriesAFolderThatCouldNotBeDeleted) {
    if (::geteuid() == 0) return zr_data::testing::rerun_unprivileged("FinishMove.RetriesAFolderThatCouldNotBeDeleted");
    Machine machine;
    auto old_root = machine.data_folder(machine.dir.path() / "old" / "ZorvantaLauncher");
    auto new_root = machine.data_folder(machine.dir.path() / "new" / "ZorvantaLauncher");
    ASSERT_TRUE(relocate::commit_move(machine.pointer, old_root, new_root));
    fs::permissions(old_root / "instances", fs::perms::owner_read | fs::perms::owner_exec);
    auto log = LogCapture::install();
    auto outcome = relocate::finish_move(machine.pointer, new_root, machine.default_root, machine.personal);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->retry);
    ASSERT_EQ(outcome->kept.size(), 1u);
    EXPECT_EQ(outcome->kept[0].reason, relocate::kept_in_use);
    EXPECT_TRUE(log->contains("could not delete an old data folder yet"));
    EXPECT_EQ(relocate::read_pointer(machine.pointer)->previous, std::vector<fs::path>{old_root});
    EXPECT_EQ(relocate::read_marker(old_root)->moved_to, new_root);  // still proves the move

    // The next start tries again and succeeds.
    fs::permissions(old_root / "instances", fs::perms::owner_all);
    auto later = relocate::finish_move(machine.pointer, new_root, machine.default_root, machine.personal);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->deleted, std::vector<fs::path>{old_root});
    EXPECT_FALSE(later->retry);
    EXPECT_FALSE(fs::exists(old_root));
}

TEST(CommitMove, TakesTheMarkerBackWhenThePointerCannotBeWritten) {
    Machine machine;
    auto old_root = machine.data_folder(machine.dir.path() / "old");
    auto new_root = machine.data_folder(machine.dir.path() / "new");
    // A folder where the pointer's parent belongs.
    write_file(machine.dir.path() / "blocked", "x");
    auto failed = relocate::commit_move(machine.dir.path() / "blocked" / "location.json", old_root, new_root);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, zr_data::ErrorKind::Io);
    EXPECT_FALSE(fs::exists(old_root / ".zorvanta-moved.json"));
}

TEST(RemoveTree, RemovesLinksWithoutFollowingThem) {
    TempDir dir;
    fs::create_directories(dir.path() / "keep");
    write_file(dir.path() / "keep" / "precious", "x");
    fs::create_directories(dir.path() / "gone" / "sub");
    fs::create_directory_symlink(dir.path() / "keep", dir.path() / "gone" / "sub" / "link");
    ASSERT_TRUE(relocate::remove_tree(dir.path() / "gone"));
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_TRUE(fs::exists(dir.path() / "keep" / "precious"));
    EXPECT_TRUE(relocate::remove_tree(dir.path() / "never-there"));
}

TEST(OverviewSizes, CountsRegularFilesOnly) {
    TempDir dir;
    write_file(dir.path() / "cache" / "a", "12345");
    write_file(dir.path() / "cache" / "deep" / "b", "123");
    write_file(dir.path() / "big", std::string(4096, 'x'));
    fs::create_symlink(dir.path() / "big", dir.path() / "cache" / "link");
    fs::create_hard_link(dir.path() / "cache" / "a", dir.path() / "cache" / "hard");
    auto usage = relocate::overview_sizes(dir.path());
    EXPECT_EQ(usage.cache, 13u);
    EXPECT_EQ(usage.logs, 0u);
    EXPECT_TRUE(usage.free.has_value());
}

}  // namespace
