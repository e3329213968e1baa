// Moving a data folder end to end: links, files that change during the copy, a full or
// unwritable target, a cancel, and the old folder deleted at the next start.
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "support.hpp"
#include "zr_data/relocate.hpp"

namespace {

namespace fs = std::filesystem;
namespace relocate = zr_data::relocate;
using zr_data::testing::read_file;
using zr_data::testing::TempDir;
using zr_data::testing::write_file;

// What a folder holds: each entry's kind and content (a file's bytes, a link's text).
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        auto rel = it->path().lexically_relative(root).string();
        auto status = it->symlink_status();
        if (fs::is_symlink(status)) seen[rel] = "link:" + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status)) seen[rel] = "folder";
        else if (fs::is_regular_file(status)) seen[rel] = "file:" + read_file(it->path());
        else seen[rel] = "special";
    }
    return seen;
}

void append(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << text;
}

// A data folder with the shapes a real one has.
fs::path make_data_folder(const fs::path& base) {
    auto data = base / "ZorvantaLauncher";
    write_file(data / "instances" / "a" / "mods" / "m.jar", "mod bytes");
    write_file(data / "assets" / "objects" / "ab" / "abcd", std::string(4096, 'a'));
    write_file(data / "assets" / "release-two" / "index.json", "{}");
    fs::create_directory_symlink("release-two", data / "assets" / "current");
    write_file(data / "versions" / "1.0" / "1.0.jar", std::string(1536 * 1024, 'v'));
    write_file(base / "outside-thing" / "x", "outside");
    fs::create_directory_symlink("../outside-thing", data / "outside");
    fs::create_symlink(data / "versions" / "1.0" / "1.0.jar", data / "abs-inside");
    fs::create_symlink("missing", data / "broken");
    write_file(data / "logs" / "launcher.2026-12-17.log", "line one\n");
    fs::create_directories(data / "empty-folder");
    write_file(data / "script.sh", "#!/bin/sh\n");
    fs::permissions(data / "script.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    write_file(data / ".zorvanta-write-test", "ok");
    write_file(data / ".zorvanta-moved.json", R"({"movedTo": "/elsewhere"})");
    write_file(data / "sub" / ".zorvanta-moved.json", "deep files of that name are data");
    return data;
}

// A pipe and a socket some program left in the data folder.
void add_special_files(const fs::path& data) {
    ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0600), 0) << std::strerror(errno);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    auto path = (data / "sock").string();
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    ::close(fd);
}

struct Recorder {
    std::vector<relocate::MoveProgress> reports;
    std::function<void(const relocate::MoveProgress&)> hook;
    std::function<void(const relocate::MoveProgress&)> callback() {
        return [this](const relocate::MoveProgress& report) {
            reports.push_back(report);
            if (hook) hook(report);
        };
    }
};

relocate::MayDiffer logs_may_differ() { return [](const fs::path& rel) { return zr_data::is_launcher_log_file(rel); }; }

// Each target refuses the move as not writable before any progress is reported.
void expect_not_writable(const fs::path& current, std::initializer_list<fs::path> targets) {
    for (const auto& target : targets) {
        SCOPED_TRACE(target);
        Recorder recorder;
        auto moved = relocate::move_data(current, target, {}, recorder.callback(), logs_may_differ());
        ASSERT_FALSE(moved);
        EXPECT_EQ(moved.error().kind, zr_data::ErrorKind::Move);
        EXPECT_EQ(moved.error().reason, zr_data::MoveReason::NotWritable);
        EXPECT_TRUE(recorder.reports.empty());
    }
}

TEST(MoveData, CopiesEverythingKeepsLinksAndFinishesAtTheNextStart) {
    TempDir dir;
    auto current = make_data_folder(dir.path() / "home" / ".local" / "share");
    add_special_files(current);
    fs::permissions(current, fs::perms::owner_all);
    auto before = snapshot(current);
    auto mtime = fs::last_write_time(current / "versions" / "1.0" / "1.0.jar");
    auto target = relocate::check_target(current, dir.path() / "disk");
    ASSERT_TRUE(target);

    Recorder recorder;
    auto moved = relocate::move_data(current, *target, {}, recorder.callback(), logs_may_differ());
    ASSERT_TRUE(moved) << zr_data::to_string(moved.error());
    EXPECT_EQ(moved->target, dir.path() / "disk" / "ZorvantaLauncher");
    EXPECT_TRUE(moved->created);
    EXPECT_EQ(moved->files, 9u);  // the top-level marker and write test are not data

    // The old folder is untouched.
    EXPECT_EQ(snapshot(current), before);
    auto copy = snapshot(*target);
    EXPECT_EQ(copy.at("instances/a/mods/m.jar"), "file:mod bytes");
    EXPECT_EQ(copy.at("versions/1.0/1.0.jar"), before.at("versions/1.0/1.0.jar"));
    EXPECT_EQ(copy.at("assets/current"), "link:release-two");
    EXPECT_EQ(copy.at("outside"), "link:" + (dir.path() / "home" / ".local" / "share" / "outside-thing").string());
    EXPECT_EQ(copy.at("abs-inside"), "link:" + (*target / "versions" / "1.0" / "1.0.jar").string());
    EXPECT_EQ(copy.at("broken"), "link:missing");
    EXPECT_EQ(copy.at("empty-folder"), "folder");
    EXPECT_EQ(copy.at("pipe"), "file:");
    EXPECT_EQ(copy.at("sock"), "file:");
    EXPECT_EQ(copy.at("sub/.zorvanta-moved.json"), "file:deep files of that name are data");
    EXPECT_FALSE(copy.contains(".zorvanta-moved.json"));
    EXPECT_FALSE(copy.contains(".zorvanta-write-test"));
    EXPECT_EQ(read_file(*target / "outside" / "x"), "outside");
    EXPECT_EQ(fs::status(*target / "script.sh").permissions(), fs::status(current / "script.sh").permissions());
    EXPECT_EQ(fs::status(*target).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::last_write_time(*target / "versions" / "1.0" / "1.0.jar"), mtime);

    ASSERT_GE(recorder.reports.size(), 4u);
    EXPECT_EQ(recorder.reports.front(), (relocate::MoveProgress{0, 0, 0, 0, relocate::MoveStage::Scanning}));
    EXPECT_EQ(recorder.reports[1].stage, relocate::MoveStage::Copying);
    EXPECT_EQ(recorder.reports[1].done_bytes, 0u);
    EXPECT_EQ(recorder.reports.back().stage, relocate::MoveStage::Verifying);
    EXPECT_EQ(recorder.reports.back().done_files, moved->files);
    EXPECT_EQ(recorder.reports.back().done_bytes, moved->bytes);
    auto last_copying = recorder.reports[recorder.reports.size() - 2];
    EXPECT_EQ(last_copying.stage, relocate::MoveStage::Copying);
    EXPECT_EQ(last_copying.done_files, last_copying.total_files);

    // The commit points at the copy; the launcher restarts (nothing more runs here) and the
    // next start, from the new folder, deletes the old one.
    auto home = dir.path() / "home";
    auto pointer = home / ".config" / "app" / "location.json";
    ASSERT_TRUE(relocate::commit_move(pointer, current, *target));
    EXPECT_EQ(relocate::read_marker(current)->moved_to, *target);
    EXPECT_EQ(relocate::resolve_moved_root(pointer), *target);
    auto finished = relocate::finish_move(pointer, *target, current, {home, home / ".local" / "share", home / ".config"});
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->deleted, std::vector<fs::path>{current});
    EXPECT_FALSE(fs::exists(current));
    EXPECT_TRUE(fs::exists(dir.path() / "home" / ".local" / "share" / "outside-thing" / "x"));
    EXPECT_EQ(relocate::read_pointer(pointer), (relocate::Pointer{*target, {}}));
}

TEST(MoveData, ALauncherKilledDuringTheCopyLeavesTheDataWhereItWas) {
    TempDir dir;
    auto current = make_data_folder(dir.path() / "share");
    auto before = snapshot(current);
    auto pointer = dir.path() / "config" / "location.json";
    auto target = dir.path() / "disk" / "ZorvantaLauncher";
    pid_t child = ::fork();
    if (child == 0) {
        auto die_midway = [](const relocate::MoveProgress& report) {
            if (report.stage == relocate::MoveStage::Copying && report.done_files > 0) ::kill(::getpid(), SIGKILL);
        };
        auto moved = relocate::move_data(current, target, {}, die_midway, logs_may_differ());
        if (moved) (void)relocate::commit_move(pointer, current, moved->target);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The next start finds no pointer: it runs from the old folder, which is whole and carries
    // no marker, and finishing has nothing to do.
    EXPECT_EQ(snapshot(current), before);
    EXPECT_FALSE(relocate::resolve_moved_root(pointer));
    auto finished = relocate::finish_move(pointer, current, current, {});
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->kind, relocate::FinishOutcome::Kind::Nothing);
    EXPECT_EQ(snapshot(current), before);
}

TEST(MoveData, CopiesAgainWhatChangedAndLetsLauncherLogsDiffer) {
    TempDir dir;
    auto current = make_data_folder(dir.path());
    auto target = dir.path() / "new" / "ZorvantaLauncher";
    fs::create_directories(target);  // an empty target that exists already

    // A file that grows while it is being read: a writer appends until verification starts.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop.load()) {
            append(current / "versions" / "1.0" / "1.0.jar", std::string(4096, 'g'));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    Recorder recorder;
    bool first_verify = true;
    recorder.hook = [&](const relocate::MoveProgress& report) {
        if (report.stage == relocate::MoveStage::Copying && report.done_files == 0 && report.done_bytes == 0) {
            // Gone after the inventory: skipped, and the fresh inventory no longer lists it.
            fs::remove(current / "instances" / "a" / "mods" / "m.jar");
        }
        if (report.stage == relocate::MoveStage::Verifying && first_verify) {
            first_verify = false;
            stop = true;
            writer.join();
            append(current / "assets" / "release-two" / "index.json", "changed");
            append(current / "logs" / "launcher.2026-12-17.log", "line two\n");
        }
    };
    auto moved = relocate::move_data(current, target, {}, recorder.callback(), logs_may_differ());
    if (writer.joinable()) {
        stop = true;
        writer.join();
    }
    ASSERT_TRUE(moved) << zr_data::to_string(moved.error());
    EXPECT_FALSE(moved->created);
    EXPECT_EQ(read_file(target / "versions" / "1.0" / "1.0.jar"), read_file(current / "versions" / "1.0" / "1.0.jar"));
    EXPECT_EQ(read_file(target / "assets" / "release-two" / "index.json"), "{}changed");
    EXPECT_EQ(read_file(target / "logs" / "launcher.2026-12-17.log"), "line one\n");  // not copied again
    EXPECT_FALSE(fs::exists(target / "instances" / "a" / "mods" / "m.jar"));
    EXPECT_EQ(recorder.reports.back().stage, relocate::MoveStage::Verifying);
}

TEST(MoveData, FailsWhenTheCopyStillDiffersAndRemovesIt) {
    TempDir dir;
    auto current = make_data_folder(dir.path());
    auto before = snapshot(current);
    auto target = dir.path() / "new" / "ZorvantaLauncher";
    fs::create_directories(target);
    // From the verification on, the file changes between every two steps of the move.
    bool changing = false;
    Recorder recorder;
    recorder.hook = [&](const relocate::MoveProgress& report) {
        if (report.stage == relocate::MoveStage::Verifying) changing = true;
    };
    auto still_changing = [&] {
        if (changing) append(current / "script.sh", "#");
        return false;
    };
    auto moved = relocate::move_data(current, target, still_changing, recorder.callback(), logs_may_differ());
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().kind, zr_data::ErrorKind::Differs);
    EXPECT_EQ(zr_data::to_string(moved.error()), "1 copied files differ from the original (first: script.sh)");
    // The existing empty target is emptied again, not removed.
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_TRUE(fs::is_empty(target));
    auto after = snapshot(current);
    EXPECT_TRUE(after.at("script.sh").starts_with(before.at("script.sh") + "#"));
    after.erase("script.sh");
    before.erase("script.sh");
    EXPECT_EQ(after, before);
}

TEST(MoveData, CancelRemovesTheCopy) {
    TempDir dir;
    auto current = make_data_folder(dir.path());
    auto before = snapshot(current);
    auto target = dir.path() / "new" / "ZorvantaLauncher";
    std::atomic<bool> cancel{false};
    Recorder recorder;
    recorder.hook = [&](const relocate::MoveProgress& report) {
        if (report.stage == relocate::MoveStage::Copying) cancel = true;
    };
    auto moved = relocate::move_data(current, target, [&] { return cancel.load(); }, recorder.callback(), logs_may_differ());
    ASSERT_FALSE(moved);
    EXPECT_EQ(zr_data::to_string(moved.error()), "cancelled");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::exists(target.parent_path()));  // the target goes, its parents stay
    EXPECT_EQ(snapshot(current), before);
}

TEST(MoveData, RefusesAnUnwritableTargetAndAnUnreadableFile) {
    if (::geteuid() == 0) return zr_data::testing::rerun_unprivileged("MoveData.RefusesAnUnwritableTargetAndAnUnreadableFile");
    TempDir dir;
    auto current = make_data_folder(dir.path());
    auto before = snapshot(current);
    auto locked = dir.path() / "locked";
    fs::create_directories(locked / "ZorvantaLauncher");
    fs::permissions(locked / "ZorvantaLauncher", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directories(dir.path() / "parent-locked");
    fs::permissions(dir.path() / "parent-locked", fs::perms::owner_read | fs::perms::owner_exec);
    expect_not_writable(current, {locked / "ZorvantaLauncher", dir.path() / "parent-locked" / "ZorvantaLauncher"});
    EXPECT_TRUE(fs::is_empty(locked / "ZorvantaLauncher"));

    // A file the launcher cannot read stops the copy with its path; the copy goes.
    fs::permissions(current / "script.sh", fs::perms::none);
    auto target = dir.path() / "new" / "ZorvantaLauncher";
    auto moved = relocate::move_data(current, target, {}, {}, logs_may_differ());
    fs::permissions(current / "script.sh", fs::perms::owner_all);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error().kind, zr_data::ErrorKind::Io);
    EXPECT_EQ(moved.error().source, std::errc::permission_denied);
    EXPECT_EQ(moved.error().path, current / "script.sh");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(snapshot(current), before);
    fs::permissions(locked / "ZorvantaLauncher", fs::perms::owner_all);
    fs::permissions(dir.path() / "parent-locked", fs::perms::owner_all);
}

TEST(MoveData, LinkThatCannotBeMadeNamesItsKind) {
    TempDir dir;
    auto source = make_data_folder(dir.path());
    auto target = dir.path() / "copy";
    fs::create_directories(target / "assets" / "current");  // a real folder where a link belongs
    std::vector<relocate::Entry> entries{{"assets", 0, relocate::EntryKind::Folder},
                                         {"assets/current", 0, relocate::EntryKind::Link}};
    auto copied = relocate::copy_entries(source, target, entries, {}, {});
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().kind, zr_data::ErrorKind::Link);
    EXPECT_TRUE(copied.error().to_folder);
    EXPECT_EQ(copied.error().path, target / "assets" / "current");
    EXPECT_EQ(zr_data::to_string(copied.error()),
              "cannot make the link " + (target / "assets" / "current").string() + " in the copy: a folder is where a link belongs");
}

TEST(MoveData, EmptyDataFolderReportsEveryStage) {
    TempDir dir;
    auto current = dir.path() / "ZorvantaLauncher";
    fs::create_directories(current);
    auto plan = relocate::plan_move(current, dir.path() / "other");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->total_bytes, 0u);
    EXPECT_EQ(plan->file_count, 0u);
    Recorder recorder;
    auto moved = relocate::move_data(current, plan->target, {}, recorder.callback(), logs_may_differ());
    ASSERT_TRUE(moved);
    std::vector<relocate::MoveStage> stages;
    for (const auto& report : recorder.reports) stages.push_back(report.stage);
    EXPECT_EQ(stages, (std::vector<relocate::MoveStage>{relocate::MoveStage::Scanning, relocate::MoveStage::Copying,
                                                        relocate::MoveStage::Copying, relocate::MoveStage::Verifying}));
}

// ---- A full target, on a small tmpfs in a private mount namespace ---------------------------

void move_onto_full_disks(const fs::path& folder) {
    auto small = folder / "small", few_inodes = folder / "few-inodes";
    fs::create_directories(small);
    fs::create_directories(few_inodes);
    ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m"), 0) << std::strerror(errno);
    // Plenty of bytes (nothing is used until written), but room for only a few files.
    ASSERT_EQ(::mount("tmpfs", few_inodes.c_str(), "tmpfs", 0, "size=1g,nr_inodes=12"), 0) << std::strerror(errno);
    TempDir dir;
    auto current = make_data_folder(dir.path());
    for (int i = 0; i < 20; ++i) write_file(current / "cache" / ("c" + std::to_string(i)), "cached");
    auto before = snapshot(current);

    // The space check: the data plus 512 MiB must fit.
    auto plan = relocate::plan_move(current, small);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->enough_space);
    Recorder recorder;
    auto refused = relocate::move_data(current, plan->target, {}, recorder.callback(), logs_may_differ());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_data::ErrorKind::NoSpace);
    EXPECT_EQ(refused.error().need, plan->total_bytes + relocate::space_margin);
    EXPECT_EQ(recorder.reports.size(), 1u);  // scanning only
    EXPECT_FALSE(fs::exists(plan->target));

    // The disk fills up during the copy: the error says so, the copy goes.
    auto target = few_inodes / "ZorvantaLauncher";
    auto full = relocate::move_data(current, target, {}, {}, logs_may_differ());
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind, zr_data::ErrorKind::Io);
    EXPECT_EQ(full.error().source, std::errc::no_space_on_device) << zr_data::to_string(full.error());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(snapshot(current), before);

    // The bytes run out inside a file.
    std::vector<relocate::Entry> entries{{"versions", 0, relocate::EntryKind::Folder},
                                         {"versions/1.0", 0, relocate::EntryKind::Folder},
                                         {"versions/1.0/1.0.jar", 1536 * 1024, relocate::EntryKind::File}};
    write_file(small / "filler", std::string(1024 * 1024, 'f'));
    auto copied = relocate::copy_entries(current, small / "copy", entries, {}, {});
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().source, std::errc::no_space_on_device);
    EXPECT_EQ(copied.error().path, small / "copy" / "versions" / "1.0" / "1.0.jar");
}

// Runs `body` in a child with a private mount namespace (where it may mount), or skips.
void in_mount_namespace(const char* test_name, void (*body)(const fs::path& folder)) {
    if (const char* folder = std::getenv("ZR_DATA_NAMESPACE_FOLDER")) {
        body(folder);
        return;
    }
    if (std::system("unshare -Urm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "private mount namespaces are not available here";
    TempDir dir;
    auto self = fs::read_symlink("/proc/self/exe");
    auto command = "ZR_DATA_NAMESPACE_FOLDER='" + dir.path().string() + "' unshare -Urm '" + self.string() +
                   "' --gtest_filter=" + test_name + " --gtest_brief=1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(MoveData, FullTargetFailsCleanly) { in_mount_namespace("MoveData.FullTargetFailsCleanly", move_onto_full_disks); }

// A read-only disk refuses the move before anything is copied, whether the move has to make
// the target or finds it empty; runs as root too, where permission bits would not refuse.
void move_onto_read_only_disks(const fs::path& folder) {
    auto blank = folder / "blank", prepared = folder / "prepared";
    fs::create_directories(blank);
    fs::create_directories(prepared);
    ASSERT_EQ(::mount("tmpfs", blank.c_str(), "tmpfs", MS_RDONLY, "size=1m"), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("tmpfs", prepared.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    fs::create_directories(prepared / "ZorvantaLauncher");
    ASSERT_EQ(::mount(nullptr, prepared.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    TempDir dir;
    auto current = make_data_folder(dir.path());
    auto before = snapshot(current);
    expect_not_writable(current, {blank / "ZorvantaLauncher", prepared / "ZorvantaLauncher"});
    EXPECT_TRUE(fs::is_empty(prepared / "ZorvantaLauncher"));
    EXPECT_EQ(snapshot(current), before);

    // An old folder that cannot be deleted yet (a disk still mounted inside it) stays listed
    // and goes at a later start.
    auto old_root = folder / "old" / "ZorvantaLauncher";
    auto new_root = folder / "new" / "ZorvantaLauncher";
    fs::create_directories(old_root / "mounted");
    fs::create_directories(new_root);
    write_file(old_root / "instances" / "x.json", "{}");
    ASSERT_EQ(::mount("tmpfs", (old_root / "mounted").c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    write_file(old_root / "mounted" / "busy", "x");
    auto pointer = folder / "config" / "location.json";
    ASSERT_TRUE(relocate::commit_move(pointer, old_root, new_root));
    auto outcome = relocate::finish_move(pointer, new_root, std::nullopt, {});
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->retry);
    ASSERT_EQ(outcome->kept.size(), 1u);
    EXPECT_EQ(outcome->kept[0].reason, relocate::kept_in_use);
    EXPECT_EQ(relocate::read_pointer(pointer)->previous, std::vector<fs::path>{old_root});
    EXPECT_EQ(relocate::read_marker(old_root)->moved_to, new_root);  // what is left still proves the move
    ASSERT_EQ(::umount((old_root / "mounted").c_str()), 0) << std::strerror(errno);
    auto later = relocate::finish_move(pointer, new_root, std::nullopt, {});
    ASSERT_TRUE(later);
    EXPECT_EQ(later->deleted, std::vector<fs::path>{old_root});
    EXPECT_FALSE(fs::exists(old_root));
    EXPECT_TRUE(relocate::read_pointer(pointer)->previous.empty());
}

TEST(MoveData, ReadOnlyDisksAndBusyOldFolders) {
    in_mount_namespace("MoveData.ReadOnlyDisksAndBusyOldFolders", move_onto_read_only_disks);
}

}  // namespace
