#include <gtest/gtest.h>

#include "png_writer.hpp"
#include "zr_auth/history.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_auth;
using namespace zr_auth::history;
namespace fs = std::filesystem;
using model::SkinVariant;
using std::chrono::hours;
using std::chrono::seconds;
using zr_auth_test::png_header;

const model::Uuid account = model::Uuid::parse("069a79f444e94726a5befca90e38aaf5").value();

model::Time at(std::int64_t second) { return model::Time(std::chrono::seconds(1'735'689'600 + second)); }

std::string id_of(int n) {
    std::string id = std::to_string(n);
    return std::string(40 - id.size(), 'a') + id;
}

model::Skin skin(std::string id, SkinVariant variant = SkinVariant::Classic) {
    return {"http://textures.minecraft.net/texture/" + id, variant, std::nullopt};
}

std::string file_text(const fs::path& folder) { return zr_testkit::read_file(history_file_path(folder, account)); }

struct Fixture {
    zr_testkit::TempDir dir;
    zr_testkit::ManualClock clock;
    SkinHistory history{dir.path() / "skins", clock};
    fs::path folder() const { return dir.path() / "skins"; }
};

TEST(SkinHistoryFile, ReadsObjectsAndArraysSkippingBadElementsAndDuplicates) {
    const auto entries = parse_history_text(R"({"profile":"x","entries":[
        {"textureId":"0f","variant":"slim","firstSeen":"2025-01-01T00:00:00Z","lastWorn":"2025-01-02T03:00:00+03:00","source":"launcher","favorite":true,"extra":1},
        {"textureId":"ABC","variant":"classic","firstSeen":"2025-01-01T00:00:00Z","lastWorn":"2025-01-01T00:00:00Z","source":"profile"},
        {"textureId":"ABC","variant":"slim","firstSeen":"2025-01-01T00:00:00Z","lastWorn":"2025-01-01T00:00:00Z","source":"profile"},
        {"textureId":"aa","variant":"classic","firstSeen":"2025-01-01T00:00:00Z","lastWorn":"2025-01-01T00:00:00Z","source":"shop"},
        {"textureId":"bb","textureId":"cc","variant":"classic","firstSeen":"2025-01-01T00:00:00Z","lastWorn":"2025-01-01T00:00:00Z","source":"profile"},
        {"textureId":"xyz","variant":"classic","firstSeen":"2025-01-01T00:00:00Z","lastWorn":"2025-01-01T00:00:00Z","source":"profile"},
        ["dd","slim","2025-01-01T00:00:00Z","2025-01-01T00:00:00Z","profile"],
        ["ee","slim","2025-01-01T00:00:00Z","2025-01-01T00:00:00Z","profile",true,1],
        "ff"]})");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0], (HistoryEntry{"0f", SkinVariant::Slim, at(0), at(86'400), HistorySource::Launcher, true}));
    EXPECT_EQ((*entries)[1].texture_id, "abc");
    EXPECT_EQ((*entries)[1].variant, SkinVariant::Classic);
    EXPECT_EQ((*entries)[2].texture_id, "dd");
    EXPECT_FALSE((*entries)[2].favorite);

    for (auto damaged : {"", "[]", R"({"entries":{}})", R"({"profile":"x"})"}) {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(parse_history_text(damaged));
    }
}

TEST(SkinHistoryFile, WritesTheDocumentedShapeAndReadsItBack) {
    const std::vector<HistoryEntry> entries = {
        {"0f", SkinVariant::Slim, at(0) + std::chrono::nanoseconds(500'000'000), at(60), HistorySource::Launcher, true}};
    const auto text = write_history_text(account, entries);
    EXPECT_EQ(text, "{\n  \"profile\": \"069a79f444e94726a5befca90e38aaf5\",\n  \"entries\": [\n    {\n"
                    "      \"textureId\": \"0f\",\n      \"variant\": \"slim\",\n"
                    "      \"firstSeen\": \"2025-01-01T00:00:00.5Z\",\n      \"lastWorn\": \"2025-01-01T00:01:00Z\",\n"
                    "      \"source\": \"launcher\",\n      \"favorite\": true\n    }\n  ]\n}");
    EXPECT_EQ(parse_history_text(text), entries);
    EXPECT_EQ(write_history_text(account, {}), "{\n  \"profile\": \"069a79f444e94726a5befca90e38aaf5\",\n  \"entries\": []\n}");
}

TEST(SkinHistoryFile, ADamagedOrOversizeFileIsSetAsideAndReadsEmpty) {
    Fixture f;
    const auto path = history_file_path(f.folder(), account);
    std::string exact = R"({"entries":[]})";
    exact += std::string(1'048'576 - exact.size(), ' ');
    zr_testkit::write_file(path, exact);
    EXPECT_EQ(read_history_file(f.folder(), account).value(), std::vector<HistoryEntry>{});
    EXPECT_TRUE(fs::exists(path));

    zr_testkit::write_file(path, exact + " ");
    EXPECT_EQ(read_history_file(f.folder(), account).value(), std::vector<HistoryEntry>{});
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(path.string() + ".corrupt"));

    EXPECT_EQ(read_history_file(f.folder(), model::Uuid{}).value(), std::vector<HistoryEntry>{});  // missing
}

TEST(SkinHistoryRecord, RecentNewestSkinIsLeftAloneAndOlderOrOtherSkinsMove) {
    Fixture f;
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1)), HistorySource::Profile, at(0)));
    const auto first = file_text(f.folder());
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1)), HistorySource::Launcher, at(3'599)));
    EXPECT_EQ(file_text(f.folder()), first);  // same skin, same arms, within the hour

    // The arm model changes within the hour: the variant follows, lastWorn stays.
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1), SkinVariant::Slim), HistorySource::Launcher, at(60)));
    auto entry = f.history.find_entry(account, id_of(1)).value();
    EXPECT_EQ(entry.variant, SkinVariant::Slim);
    EXPECT_EQ(entry.last_worn, at(0));
    EXPECT_EQ(entry.source, HistorySource::Profile);

    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(2)), HistorySource::Launcher, at(120)));
    // Not the newest: moves to now even within the hour.
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1), SkinVariant::Slim), HistorySource::Profile, at(180)));
    EXPECT_EQ(f.history.find_entry(account, id_of(1))->last_worn, at(180));
    // The newest one hour on: moves too.
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1), SkinVariant::Slim), HistorySource::Profile, at(3'780)));
    EXPECT_EQ(f.history.find_entry(account, id_of(1))->last_worn, at(3'780));

    // Default skins and addresses off the texture host are never recorded.
    model::Skin aliased = skin(id_of(3));
    aliased.alias = "STEVE";
    ASSERT_TRUE(f.history.record_skin(account, aliased, HistorySource::Profile, at(4'000)));
    ASSERT_TRUE(f.history.record_skin(account, {"https://example.org/texture/" + id_of(4), SkinVariant::Classic, std::nullopt},
                                      HistorySource::Profile, at(4'000)));
    EXPECT_EQ(f.history.load_history(account).size(), 2u);
}

TEST(SkinHistoryRecord, PrunesTheOldestNonFavouritesBeyondSixty) {
    Fixture f;
    std::vector<HistoryEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back({id_of(i), SkinVariant::Classic, at(i), at(i), HistorySource::Profile, i == 0});
    entries.push_back({id_of(60), SkinVariant::Classic, at(60), at(60), HistorySource::Profile, false});
    ASSERT_TRUE(write_history_file(f.folder(), account, entries));  // 60 non-favourites, one favourite

    // The new skin is older than all, yet it stays; the oldest non-favourite (id 1) goes.
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(99)), HistorySource::Launcher, at(-100)));
    const auto kept = read_history_file(f.folder(), account).value();
    ASSERT_EQ(kept.size(), 61u);
    EXPECT_TRUE(f.history.find_entry(account, id_of(0)));   // the favourite
    EXPECT_FALSE(f.history.find_entry(account, id_of(1)));
    EXPECT_TRUE(f.history.find_entry(account, id_of(99)));
    EXPECT_EQ(kept.back().texture_id, id_of(99));
}

TEST(SkinHistoryDisplay, FavouritesFirstThenNewest) {
    std::vector<HistoryEntry> entries = {
        {"a1", SkinVariant::Classic, at(0), at(10), HistorySource::Profile, false},
        {"b2", SkinVariant::Classic, at(0), at(5), HistorySource::Profile, true},
        {"c3", SkinVariant::Classic, at(1), at(10), HistorySource::Profile, false},
        {"a0", SkinVariant::Classic, at(1), at(10), HistorySource::Profile, false},
    };
    sort_for_display(entries);
    std::vector<std::string> order;
    for (const auto& entry : entries) order.push_back(entry.texture_id);
    EXPECT_EQ(order, (std::vector<std::string>{"b2", "a0", "c3", "a1"}));
}

TEST(SkinHistoryUndo, RestoresWithinFiveMinutesAndMergesWithAFreshRecord) {
    Fixture f;
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1)), HistorySource::Profile, at(0)));
    ASSERT_TRUE(f.history.set_favorite(account, id_of(1), true).value());
    EXPECT_FALSE(f.history.set_favorite(account, id_of(9), true).value());
    const auto original = f.history.find_entry(account, id_of(1)).value();

    ASSERT_TRUE(f.history.remove_entry(account, id_of(1)).value());
    EXPECT_FALSE(f.history.remove_entry(account, id_of(1)).value());
    EXPECT_FALSE(f.history.find_entry(account, id_of(1)));
    f.clock.advance(seconds(299));
    ASSERT_TRUE(f.history.restore_entry(account, id_of(1)).value());
    EXPECT_EQ(f.history.find_entry(account, id_of(1)), original);
    EXPECT_FALSE(f.history.restore_entry(account, id_of(1)).value());  // the record is used up

    // Removed, worn again with other arms (a fresh entry), then restored: one merged entry.
    ASSERT_TRUE(f.history.remove_entry(account, id_of(1)).value());
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1), SkinVariant::Slim), HistorySource::Launcher, at(7'200)));
    ASSERT_TRUE(f.history.restore_entry(account, id_of(1)).value());
    const auto merged = read_history_file(f.folder(), account).value();
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0], (HistoryEntry{id_of(1), SkinVariant::Slim, at(0), at(7'200), HistorySource::Profile, true}));

    ASSERT_TRUE(f.history.remove_entry(account, id_of(1)).value());
    f.clock.advance(seconds(300));
    EXPECT_FALSE(f.history.restore_entry(account, id_of(1)).value());
}

TEST(SkinHistoryUndo, AFailedWriteKeepsTheEntryAndTheRecord) {
    Fixture f;
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1)), HistorySource::Profile, at(0)));
    // The temporary name taken by a folder: every write fails, also for root.
    const auto temporary = history_file_path(f.folder(), account).string() + ".tmp";
    fs::create_directory(temporary);
    auto removed = f.history.remove_entry(account, id_of(1));
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, AuthErrorKind::Storage);
    EXPECT_EQ(removed.error().op, "write");
    EXPECT_TRUE(f.history.find_entry(account, id_of(1)));
    EXPECT_FALSE(f.history.restore_entry(account, id_of(1)).value());  // never entered the undo list
}

TEST(SkinHistoryMove, MovesToANewIdOrMergesIntoAnExistingOne) {
    Fixture f;
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1)), HistorySource::Launcher, at(0)));
    ASSERT_TRUE(f.history.move_entry(account, id_of(1), id_of(2)));
    EXPECT_FALSE(f.history.find_entry(account, id_of(1)));
    EXPECT_EQ(f.history.find_entry(account, id_of(2))->first_seen, at(0));

    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(3), SkinVariant::Slim), HistorySource::Profile, at(100)));
    ASSERT_TRUE(f.history.move_entry(account, id_of(2), id_of(3)));
    const auto entries = read_history_file(f.folder(), account).value();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (HistoryEntry{id_of(3), SkinVariant::Slim, at(0), at(100), HistorySource::Launcher, false}));
    ASSERT_TRUE(f.history.move_entry(account, id_of(3), "NOT-HEX"));  // ignored
    EXPECT_TRUE(f.history.find_entry(account, id_of(3)));
}

TEST(SkinHistoryCache, TexturesNeedSkinDimensionsAndValidIds) {
    Fixture f;
    struct Case {
        std::string name;
        Bytes bytes;
        bool kept;
    };
    const Case cases[] = {
        {"64x32", png_header(64, 32), true},
        {"64x16", png_header(64, 16), false},
        {"too large", png_header(64, 64, 1'048'577), false},
        {"not png", Bytes(64, 'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_cached_texture(f.folder(), "abc", c.bytes));
        EXPECT_EQ(read_cached_texture(f.folder(), "abc").has_value(), c.kept);
    }
    auto refused = write_cached_texture(f.folder(), "../abc", png_header(64, 64));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, AuthErrorKind::UnexpectedResponse);
    EXPECT_EQ(refused.error().detail, "invalid texture id");
    EXPECT_FALSE(read_cached_texture(f.folder(), "ABC"));
}

void set_age(const fs::path& path, std::chrono::system_clock::time_point now, std::chrono::seconds age) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(now - age));
}

TEST(SkinHistoryHousekeeping, RemovesUnnamedPicturesAndOldFilesByAge) {
    Fixture f;
    const auto now = f.clock.now();
    const model::Uuid gone = model::Uuid::parse("11111111111111111111111111111111").value();
    ASSERT_TRUE(f.history.record_skin(account, skin(id_of(1)), HistorySource::Profile, at(0)));
    ASSERT_TRUE(write_history_file(f.folder(), gone, {}));
    const auto folder = f.folder();
    auto picture = [&](const fs::path& path, std::chrono::seconds age) {
        zr_testkit::write_file(path, std::string(10, 'p'));
        set_age(path, now, age);
    };
    picture(texture_file_path(folder, id_of(1)), hours(5));                             // named: stays
    picture(thumb_path(folder, id_of(1), SkinVariant::Classic), hours(5));              // named: stays
    picture(texture_file_path(folder, "dead"), std::chrono::minutes(10));               // too young
    picture(texture_file_path(folder, "beef"), hours(2));                               // removed
    picture(thumb_path(folder, id_of(1), SkinVariant::Slim), hours(2));                 // other arms: removed
    picture(folder / "textures" / "x.png.tmp", hours(25));                              // removed
    set_age(history_file_path(folder, gone), now, hours(24 * 179));                     // not yet

    auto counts = f.history.clean_history_folder({account}, now);
    EXPECT_EQ(counts, (CleanCounts{0, 3, 30}));
    EXPECT_TRUE(fs::exists(texture_file_path(folder, id_of(1))));
    EXPECT_TRUE(fs::exists(texture_file_path(folder, "dead")));
    EXPECT_FALSE(fs::exists(texture_file_path(folder, "beef")));

    set_age(history_file_path(folder, gone), now, hours(24 * 180));
    EXPECT_EQ(f.history.clean_history_folder({account}, now).histories_removed, 1u);
}

TEST(SkinHistoryHousekeeping, AnUnreadableHistoryKeepsEveryPicture) {
    Fixture f;
    const auto now = f.clock.now();
    const auto stray = texture_file_path(f.folder(), "beef");
    zr_testkit::write_file(stray, "png");
    set_age(stray, now, hours(2));
    fs::create_directories(history_file_path(f.folder(), account));  // a folder: reading it fails
    EXPECT_EQ(f.history.clean_history_folder({account}, now).files_removed, 0u);
    EXPECT_TRUE(fs::exists(stray));
    auto read = f.history.record_skin(account, skin(id_of(1)), HistorySource::Profile, at(0));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().op, "read");
    EXPECT_TRUE(f.history.load_history(account).empty());
}

}  // namespace
