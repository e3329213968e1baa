// The launcher trash: moving things in and out, the entry file, and the names of restored things.
#include "zr_mc/gamefiles/trash.hpp"

#include <gtest/gtest.h>

#include "zr_mc/checked_paths.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::gamefiles::trash;

class TrashStore : public ::testing::Test {
protected:
    zr_testkit::TempDir dir_;
    fs::path data_ = dir_.path() / "data";
    fs::path trash_ = data_ / "trash";
};

TEST_F(TrashStore, AFolderMovesInWholeAndBackOut) {
    auto world = data_ / "instances" / "main" / "minecraft" / "saves" / "New World";
    zr_testkit::write_file(world / "level.dat", "12345");
    zr_testkit::write_file(world / "region" / "r.0.0.mca", "123");

    auto entry = move_to_trash(trash_, world, TrashKind::World, "main", "Yeni Dünya");
    ASSERT_TRUE(entry) << zr_mc::to_string(entry.error());
    EXPECT_FALSE(fs::exists(world));
    EXPECT_EQ(entry->id.size(), 24u);
    EXPECT_EQ(entry->id[8], '-');
    EXPECT_EQ(entry->id[15], '-');
    EXPECT_EQ(entry->file_name, "New World");
    EXPECT_EQ(entry->relative_path, "instances/main/minecraft/saves/New World");
    EXPECT_EQ(entry->size, 8u);
    EXPECT_EQ(zr_testkit::read_file(entry->item_path(trash_) / "level.dat"), "12345");

    // The entry file is what reading the slot gives back.
    auto text = zr_testkit::read_file(trash_ / entry->id / "trash.json");
    EXPECT_TRUE(text.starts_with("{\n  \"id\": \"" + entry->id + "\",\n  \"kind\": \"world\",\n  \"instanceId\": \"main\",\n"))
        << text;
    EXPECT_FALSE(text.ends_with("\n"));
    EXPECT_EQ(read_trash_entry(trash_ / entry->id), *entry);
    EXPECT_EQ(find_trash_entry(trash_, entry->id).value(), *entry);

    // Back out into the empty folder that holds its place; the slot goes.
    fs::create_directories(world);
    ASSERT_TRUE(move_from_trash(trash_, entry->id, world));
    EXPECT_EQ(zr_testkit::read_file(world / "region" / "r.0.0.mca"), "123");
    EXPECT_FALSE(fs::exists(trash_ / entry->id));
    auto again = find_trash_entry(trash_, entry->id);
    ASSERT_FALSE(again);
    EXPECT_EQ(zr_mc::to_string(again.error()), "trash item " + entry->id + " not found");
}

TEST_F(TrashStore, FailedMovesLeaveTheThingAndNoSlot) {
    auto missing = move_to_trash(trash_, data_ / "nothing", TrashKind::Screenshot, "main", "nothing");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, zr_mc::ErrorKind::Io);
    auto root = move_to_trash(trash_, "/", TrashKind::Screenshot, "main", "root");
    ASSERT_FALSE(root);
    EXPECT_EQ(zr_mc::to_string(root.error()), "invalid data: / has no file name");
    EXPECT_TRUE(!fs::exists(trash_) || fs::is_empty(trash_));

    // Outside the data folder there is no relative path; restoring onto a folder with content fails.
    zr_testkit::TempDir outside;
    zr_testkit::write_file(outside.path() / "shot.png", "png");
    auto entry = move_to_trash(trash_, outside.path() / "shot.png", TrashKind::Screenshot, "main", "shot.png");
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->relative_path);
    zr_testkit::write_file(outside.path() / "shot.png" / "x", "taken");
    auto refused = move_from_trash(trash_, entry->id, outside.path() / "shot.png");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_mc::ErrorKind::AlreadyExists);
    EXPECT_TRUE(find_trash_entry(trash_, entry->id));
}

TEST_F(TrashStore, OnlyWholeSlotsRead) {
    const std::string good = R"({"id":"s1","kind":"instance","instanceId":"a","name":"A","fileName":"a",)"
                             R"("originalPath":"/x/a","deletedAtMs":5,"size":7})";
    struct Case {
        std::string_view label;
        std::string text;
        bool reads;
    };
    const Case cases[] = {
        {"whole, without relativePath", good, true},
        {"size missing", R"({"id":"s1","kind":"instance","instanceId":"a","name":"A","fileName":"a",)"
                         R"("originalPath":"/x/a","deletedAtMs":5})", false},
        {"kind in the wrong case", R"({"id":"s1","kind":"Instance","instanceId":"a","name":"A","fileName":"a",)"
                                   R"("originalPath":"/x/a","deletedAtMs":5,"size":7})", false},
        {"a key twice", R"({"id":"s1","id":"s1","kind":"instance","instanceId":"a","name":"A","fileName":"a",)"
                        R"("originalPath":"/x/a","deletedAtMs":5,"size":7})", false},
        {"file name leading out", R"({"id":"s1","kind":"instance","instanceId":"a","name":"A","fileName":"..",)"
                                  R"("originalPath":"/x/a","deletedAtMs":5,"size":7})", false},
        {"damaged", "{\"id\":", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.label));
        fs::remove_all(trash_);
        zr_testkit::write_file(trash_ / "s1" / "trash.json", c.text);
        fs::create_directories(trash_ / "s1" / "item" / "a");
        EXPECT_EQ(read_trash_entry(trash_ / "s1").has_value(), c.reads);
    }
    // A slot folder named otherwise than its id, and one without its item, are not slots.
    fs::rename(trash_ / "s1", trash_ / "s2");
    zr_testkit::write_file(trash_ / "s2" / "trash.json", good);
    EXPECT_FALSE(read_trash_entry(trash_ / "s2"));
    zr_testkit::write_file(trash_ / "s1" / "trash.json", good);
    EXPECT_FALSE(read_trash_entry(trash_ / "s1"));
}

TEST(RestoreTarget, NumbersANameTakenOnceTrimmedAndLowerCased) {
    const std::vector<std::string> taken = {" Alpha ", "alpha (2)", "Beta"};
    EXPECT_EQ(zr_mc::gamefiles::restore_target("ALPHA", taken), "ALPHA (3)");
    EXPECT_EQ(zr_mc::gamefiles::restore_target("Gamma", taken), "Gamma");
    EXPECT_EQ(zr_mc::gamefiles::restore_target("İnci", std::vector<std::string>{"i̇nci"}), "İnci (2)");
}

}  // namespace

namespace {

// A whole slot written by hand, deleted at `at` with the recorded `size`.
void put_slot(const fs::path& trash, const std::string& id, std::int64_t at, std::uint64_t size) {
    TrashEntry entry;
    entry.id = id;
    entry.kind = TrashKind::Screenshot;
    entry.name = entry.file_name = "a.png";
    entry.original_path = "/elsewhere/a.png";
    entry.deleted_at_ms = at;
    entry.size = size;
    zr_testkit::write_file(trash / id / "trash.json", write_trash_entry(entry));
    zr_testkit::write_file(entry.item_path(trash), std::string(size, 'x'));
}

void age(const fs::path& path, std::chrono::hours by) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - by);
}

}  // namespace

TEST_F(TrashStore, ThePurgeTakesExpiredItemsThenTheOldestOverTheCapAndOldBrokenSlots) {
    const std::int64_t day = 86'400'000;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const PurgePolicy policy{.cap = 12, .ttl = std::chrono::milliseconds(30 * day), .orphan_age = std::chrono::milliseconds(day)};
    struct Slot {
        const char* id;
        std::int64_t at;
        std::uint64_t size;
        bool stays;
    };
    const Slot slots[] = {
        {"expired", now - 30 * day - 1, 1, false},     // older than the keep time
        {"just-kept", now - 30 * day, 4, false},       // kept by age, the oldest over the cap
        {"b-same-time", now - 2 * day, 4, true},       // ties go by id: "a-" first
        {"a-same-time", now - 2 * day, 4, false},
        {"newest", now - day, 8, true},                // never removed for the cap
    };
    for (const auto& s : slots) put_slot(trash_, s.id, s.at, s.size);

    // Broken slots: only an old one without entry file, or whose item is gone, is cleared.
    zr_testkit::write_file(trash_ / "old-no-entry" / "item" / "x", "123");
    age(trash_ / "old-no-entry", std::chrono::hours(25));
    zr_testkit::write_file(trash_ / "new-no-entry" / "item" / "x", "1");
    put_slot(trash_, "old-item-gone", now, 1);
    fs::remove(trash_ / "old-item-gone" / "item" / "a.png");
    age(trash_ / "old-item-gone", std::chrono::hours(25));
    zr_testkit::write_file(trash_ / "old-damaged" / "trash.json", "{");
    age(trash_ / "old-damaged", std::chrono::hours(25));
    put_slot(trash_, "named-wrong", now, 1);
    fs::rename(trash_ / "named-wrong", trash_ / "other-name");
    age(trash_ / "other-name", std::chrono::hours(25));
    zr_testkit::write_file(trash_ / "a-file", "not a slot");

    const auto entry_only = zr_mc::gamefiles::dir_size(trash_ / "old-item-gone");
    auto stats = purge_expired(trash_, policy, now);
    ASSERT_TRUE(stats) << zr_mc::to_string(stats.error());
    // expired (1) + just-kept (4) + a-same-time (4), then the broken slots as measured
    EXPECT_EQ(*stats, (PurgeStats{5, 9 + 3 + entry_only}));
    for (const auto& s : slots) EXPECT_EQ(fs::exists(trash_ / s.id), s.stays) << s.id;
    for (const char* gone : {"old-no-entry", "old-item-gone"}) EXPECT_FALSE(fs::exists(trash_ / gone)) << gone;
    for (const char* kept : {"new-no-entry", "old-damaged", "other-name", "a-file"}) EXPECT_TRUE(fs::exists(trash_ / kept)) << kept;

    // No cap: nothing more goes; a missing trash purges nothing; a trash that is a file fails.
    EXPECT_EQ(purge_expired(trash_, {.ttl = policy.ttl, .orphan_age = policy.orphan_age}, now).value(), PurgeStats{});
    EXPECT_EQ(purge_expired(data_ / "none", policy, now).value(), PurgeStats{});
    auto failed = purge_expired(trash_ / "a-file", policy, now);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, zr_mc::ErrorKind::Io);
}
