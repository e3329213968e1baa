#include <sys/stat.h>

#include <gtest/gtest.h>

#include "zr_content/sync/state.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace sync = zr_content::sync;
namespace fs = std::filesystem;
using zr_content::model::pack::FilePolicy;

TEST(PackStateRecord, ReadsDefaultsWordsAndRefusals) {
    auto empty = sync::parse_pack_state("{}");
    ASSERT_TRUE(empty.has_value()) << empty.error();
    EXPECT_EQ(*empty, sync::PackState{});
    EXPECT_EQ(sync::write_pack_state(*empty), "{\n  \"packId\": \"\",\n  \"versionId\": \"\",\n  \"files\": {},\n  \"groups\": {}\n}");

    auto full = sync::parse_pack_state(R"({
      "packId": "zorvanta-official", "versionId": "2026.12.1", "family": "", "extra": {"x": [1]},
      "files": {"mods/b.jar": {"sha1": "bb", "policy": "ifMissing", "item": "b", "disabled": true},
                "mods/a.jar": {"sha1": "first"}, "mods/a.jar": {"sha1": "later", "policy": "IfMissing"}},
      "groups": {"ui": true}, "items": {"b": false, "a": true},
      "seenItems": ["b", "a", "b"],
      "manual": {"a": "enabled", "b": "Removed", "c": {"replaced": null}},
      "overrides": {"a": {"path": "mods/a2.jar", "sha1": "s", "url": "https://x.example/a2.jar", "versionId": "V",
                          "versionNumber": "2.0", "packSha1": "p", "reason": "needed", "neededBy": []}},
      "itemMods": {"a": ["sodium", "indium"]}
    })");
    ASSERT_TRUE(full.has_value()) << full.error();
    EXPECT_EQ(full->files.at("mods/a.jar").sha1, "later");  // a repeated map key keeps its later value
    EXPECT_EQ(full->files.at("mods/a.jar").policy, FilePolicy::PreserveUserChanges);
    EXPECT_EQ(full->files.at("mods/b.jar").item, "b");
    EXPECT_TRUE(full->files.at("mods/b.jar").disabled);
    EXPECT_EQ(full->seen_items, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(full->manual.at("a"), sync::ManualChange::Enabled);
    EXPECT_EQ(full->manual.at("b"), sync::ManualChange::Other);
    EXPECT_EQ(full->manual.at("c"), sync::ManualChange::Replaced);
    const auto& override_a = full->overrides.at("a");
    EXPECT_EQ(override_a.reason, sync::OverrideReason::Needed);
    EXPECT_EQ(override_a.size, 0u);
    EXPECT_FALSE(override_a.sha512 || override_a.published);
    EXPECT_EQ(full->item_mods.at("a"), (std::vector<std::string>{"sodium", "indium"}));

    // Written back in declaration order, maps by key bytes, empty members left out; reads the same.
    const auto text = sync::write_pack_state(*full);
    EXPECT_EQ(text.find("\"family\""), std::string::npos);
    EXPECT_EQ(text.find("\"neededBy\""), std::string::npos);
    EXPECT_EQ(text.find("\"extra\""), std::string::npos);
    EXPECT_LT(text.find("\"mods/a.jar\""), text.find("\"mods/b.jar\""));
    EXPECT_NE(text.find("\"mods/a.jar\": {\n      \"sha1\": \"later\",\n      \"policy\": \"preserveUserChanges\"\n    }"),
              std::string::npos)
        << text;
    auto again = sync::parse_pack_state(text);
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, *full);

    const std::pair<std::string, std::string> refused[] = {
        {R"({"packId": null})", "invalid type"},
        {R"({"files": []})", "invalid type"},
        {R"({"files": {"a": {"policy": "overwrite"}}})", "missing field `sha1`"},
        {R"({"items": {}, "items": {}})", "duplicate field `items`"},
        {R"({"overrides": {"a": {"path": "p", "sha1": "s", "url": "u", "versionId": "v", "versionNumber": "n"}}})",
         "missing field `packSha1`"},
        {R"({"overrides": {"a": {"path": "p", "sha1": "s", "size": -1, "url": "u", "versionId": "v",
             "versionNumber": "n", "packSha1": "x"}}})", "invalid"},
        {R"({"files": {"a": {"sha1": "s", "disabled": null}}})", "invalid type"},
        {R"({"seenItems": [1]})", "invalid type"},
        {R"({} {})", "parse error"},
    };
    for (const auto& [text_in, error] : refused) {
        SCOPED_TRACE(text_in);
        auto state = sync::parse_pack_state(text_in);
        ASSERT_FALSE(state.has_value());
        EXPECT_NE(state.error().find(error), std::string::npos) << state.error();
    }
}

TEST(PackStateRecord, WritesEveryMemberItHolds) {
    sync::PackState state;
    state.pack_id = "p";
    state.version_id = "v";
    state.family = "f";
    state.minecraft = "1.21.1";
    state.files["Zeta/x"] = {"z", FilePolicy::Overwrite, std::nullopt, false, true};
    state.files["alpha/y"] = {"a", FilePolicy::IfMissing, "i", true, false};
    state.overrides["i"] = {"mods/i2.jar", "s1", "s512", 42, "https://x.example/i2.jar", "V", "2.0",
                            "2026-01-02T03:04:05Z", "packsha", sync::OverrideReason::Chosen, {"j"}};
    state.seen_items = {"i"};
    EXPECT_EQ(sync::write_pack_state(state),
              R"({
  "packId": "p",
  "versionId": "v",
  "family": "f",
  "minecraft": "1.21.1",
  "files": {
    "Zeta/x": {
      "sha1": "z",
      "policy": "overwrite",
      "modified": true
    },
    "alpha/y": {
      "sha1": "a",
      "policy": "ifMissing",
      "item": "i",
      "disabled": true
    }
  },
  "groups": {},
  "seenItems": [
    "i"
  ],
  "overrides": {
    "i": {
      "path": "mods/i2.jar",
      "sha1": "s1",
      "sha512": "s512",
      "size": 42,
      "url": "https://x.example/i2.jar",
      "versionId": "V",
      "versionNumber": "2.0",
      "published": "2026-01-02T03:04:05Z",
      "packSha1": "packsha",
      "reason": "chosen",
      "neededBy": [
        "j"
      ]
    }
  }
})");
    EXPECT_EQ(sync::parse_pack_state(sync::write_pack_state(state)).value(), state);
}

TEST(PackStateFile, ReadsMissingCorruptAndSavedFiles) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    const auto game = folder.path() / "minecraft";
    auto missing = rt.run(sync::load_pack_state(game));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(*missing);

    sync::PackState state;
    state.pack_id = "zorvanta-official";
    state.files["mods/a.jar"] = {"aa", FilePolicy::Overwrite, "a", false, false};
    ASSERT_TRUE(rt.run(sync::save_pack_state(game, state)).has_value());
    EXPECT_TRUE(fs::is_regular_file(game / ".zorvanta" / "pack-state.json"));
    auto loaded = rt.run(sync::load_pack_state(game));
    ASSERT_TRUE(loaded.has_value() && *loaded);
    EXPECT_EQ(**loaded, state);

    auto capture = zr_testkit::LogCapture::install();
    zr_testkit::write_file(sync::pack_state_path(game), R"({"files": {"a": {}}})");
    auto corrupt = rt.run(sync::load_pack_state(game));
    ASSERT_TRUE(corrupt.has_value());
    EXPECT_FALSE(*corrupt);
    EXPECT_TRUE(capture->contains("ignoring a corrupt pack state"));
    EXPECT_TRUE(fs::exists(sync::pack_state_path(game)));  // left until the next save

    // A folder in the file's place is an error, not a missing state.
    fs::remove(sync::pack_state_path(game));
    fs::create_directories(sync::pack_state_path(game));
    auto blocked = rt.run(sync::load_pack_state(game));
    ASSERT_FALSE(blocked.has_value());
    EXPECT_EQ(blocked.error().kind, zr_content::ErrorKind::Io);
    EXPECT_FALSE(rt.run(sync::save_pack_state(game, state)).has_value());
}

}  // namespace
