// This computer's copy of the community skins: pending changes, their settling, and tidying.
#include <gtest/gtest.h>

#include "zr_social/minecraft/store.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace store = zr_social::minecraft::store;
namespace wire = zr_social::minecraft::wire;
namespace fs = std::filesystem;

const std::string account = "11111111-1111-4111-8111-111111111111";
const store::Bytes png_a = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'a'};
const store::Bytes png_b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 'b'};

TEST(SkinStore, APendingChangeBecomesCurrentAndTheOldOneTheUndoTarget) {
    zr_testkit::TempDir folder;
    const auto& root = folder.path();
    ASSERT_TRUE(store::save_pending_skin(root, account, "Kaan", "j1", store::KeptPng{zr_auth::model::SkinVariant::Slim, "aa", {}}, png_a));
    EXPECT_EQ(store::read_picture(root, account, store::KeptPicture::Pending), png_a);
    EXPECT_FALSE(store::apply_pending(root, account, "Kaan", "j-other", std::nullopt).value());
    ASSERT_TRUE(store::apply_pending(root, account, "KAAN", "j1", "ff").value());
    auto kept = store::load_record(root, account, "kaan");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::get<store::KeptPng>(*kept->current).texture, "ff");
    EXPECT_FALSE(kept->previous);
    EXPECT_FALSE(store::can_undo(root, account, *kept));

    ASSERT_TRUE(store::save_pending_skin(root, account, "Kaan", "j2", store::KeptPng{zr_auth::model::SkinVariant::Classic, "bb", {}}, png_b));
    ASSERT_TRUE(store::apply_pending(root, account, "Kaan", "j2", std::nullopt).value());
    kept = store::load_record(root, account, "Kaan");
    EXPECT_EQ(store::read_picture(root, account, store::KeptPicture::Current), png_b);
    EXPECT_EQ(store::read_picture(root, account, store::KeptPicture::Previous), png_a);
    EXPECT_TRUE(store::can_undo(root, account, *kept));
    EXPECT_EQ(store::read_kept(store::write_kept(*kept)).value(), *kept);

    // A cancelled change is forgotten with its picture; another job's change stays.
    ASSERT_TRUE(store::save_pending_skin(root, account, "Kaan", "j3", wire::DefaultSource{}, png_a));
    store::forget_pending_skin(root, account, "j4");
    EXPECT_TRUE(store::load_record(root, account, "Kaan")->pending);
    store::forget_pending_skin(root, account, "j3");
    EXPECT_FALSE(store::load_record(root, account, "Kaan")->pending);
    EXPECT_FALSE(store::read_picture(root, account, store::KeptPicture::Pending));

    // Another name's record does not count and goes with its folder; ids that are no folder name are refused.
    EXPECT_FALSE(store::load_record(root, account, "Baska"));
    EXPECT_FALSE(fs::exists(root / account));
    EXPECT_FALSE(store::save_pending_skin(root, "../x", "Kaan", "j1", wire::DefaultSource{}, std::nullopt));
}

TEST(SkinStore, RecordsReadStrictlyAndTidyingKeepsOnlyKnownFreshAccounts) {
    for (const std::string bad : {R"({"current":{"kind":"Png"}})", R"({"current":{"kind":"premium","name":"a","id":"b","texture":"c","variant":"slim","value":"d"}})",
                                  R"({"v":1,"v":2})", R"({"pending":{"job":"j"}})", "{} x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(store::read_kept(bad));
    }
    EXPECT_TRUE(std::holds_alternative<wire::DefaultSource>(*store::read_kept(R"({"current":{"kind":"default","x":1}})")->current));

    zr_testkit::TempDir folder;
    const auto& root = folder.path();
    const std::string other = "22222222-2222-4222-8222-222222222222", gone = "33333333-3333-4333-8333-333333333333";
    for (const auto& id : {account, other, gone})
        ASSERT_TRUE(store::save_pending_skin(root, id, "Kaan", "j1", wire::DefaultSource{}, std::nullopt));
    fs::last_write_time(root / account / "state.json", fs::file_time_type::clock::now() - std::chrono::hours(24 * 181));
    store::tidy_store(root, {{account, "Kaan"}, {other, "kaan"}});
    EXPECT_FALSE(fs::exists(root / account)) << "too old";
    EXPECT_TRUE(fs::exists(root / other));
    EXPECT_FALSE(fs::exists(root / gone)) << "no such launcher account";
}

}  // namespace
