#include "zr_content/index.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace {

using zr_content::RootIndex;

const std::string kDigest(64, 'a');

std::string doc_ref_text(std::string_view path, std::string_view sha = kDigest) {
    return R"({"path":")" + std::string(path) + R"(","sha256":")" + std::string(sha) + R"(","size":10})";
}

std::string index_with(std::string_view extra) {
    return R"({"sequence":4,"generatedAt":"2026-12-01T10:00:00Z","config":)" + doc_ref_text("config.json") +
           R"(,"news":)" + doc_ref_text("news.json") + std::string(extra) + "}";
}

std::string pack_entry(std::string_view id, std::string_view more) {
    return R"({"id":")" + std::string(id) + R"(","name":"N","latest":"1.0.0","manifest":)" + doc_ref_text("packs/" + std::string(id) + ".json") +
           std::string(more) + "}";
}

TEST(RootIndexRead, FillsDefaultsSkipsUnknownKeysAndTreatsNullAsAbsent) {
    auto minimal = RootIndex::read(index_with(""));
    ASSERT_TRUE(minimal) << zr_content::to_string(minimal.error());
    EXPECT_EQ(minimal->schema, 1u);
    EXPECT_EQ(minimal->sequence, 4u);
    EXPECT_TRUE(minimal->packs.empty());
    EXPECT_FALSE(minimal->mod_sets || minimal->diz || minimal->overlay || minimal->item_art || minimal->chat_emojis);
    EXPECT_TRUE(minimal->validate());

    auto nulls = RootIndex::read(index_with(R"(,"diz":null,"modSets":null,"x":[1,{"y":2}],"z":3)"));
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->mod_sets, minimal->mod_sets);
    EXPECT_EQ(nulls->diz, minimal->diz);

    auto largest = RootIndex::read(R"({"sequence":18446744073709551615,"generatedAt":"2026-12-01T13:00:00+03:00","config":)" +
                                   doc_ref_text("c.json") + R"(,"news":)" + doc_ref_text("n.json") + "}");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->sequence, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(largest->generated_at, minimal->generated_at);

    auto schema2 = RootIndex::read(index_with(R"(,"schema":2)"));
    ASSERT_TRUE(schema2);
    EXPECT_EQ(zr_content::to_string(schema2->validate().error()), "root index uses schema 2; this build understands up to 1");
}

TEST(RootIndexRead, RefusesBadValuesNamingIndexJson) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string tail = R"(,"generatedAt":"2026-12-01T10:00:00Z","config":)" + doc_ref_text("c.json") + R"(,"news":)" + doc_ref_text("n.json") + "}";
    const Case cases[] = {
        {R"({"sequence":-1)" + tail, "invalid value: integer `-1`"},
        {R"({"sequence":1.5)" + tail, "invalid type: floating point `1.5`"},
        {R"({"sequence":"1")" + tail, "invalid type: string \"1\""},
        {R"({"sequence":1,"generatedAt":"2026-12-01T10:00:00","config":)" + doc_ref_text("c.json") + R"(,"news":)" + doc_ref_text("n.json") + "}",
         "an RFC 3339 timestamp"},
        {index_with(R"(,"news":)" + doc_ref_text("n.json")), "duplicate field `news`"},
        {R"({"generatedAt":"2026-12-01T10:00:00Z"})", "missing field `sequence`"},
        {R"({"sequence":1,"generatedAt":"2026-12-01T10:00:00Z","news":)" + doc_ref_text("n.json") + "}", "missing field `config`"},
        {index_with("") + " x", ""},
        {index_with(R"(,"config":{"path":"c","sha256":"a"})"), "duplicate field `config`"},
        {index_with(R"(,"packs":[{"id":"a"}])"), "missing field `name`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto refused = RootIndex::read(c.text);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::Json);
        EXPECT_EQ(refused.error().what, "index.json");
        EXPECT_NE(zr_content::to_string(refused.error()).find(c.message), std::string::npos)
            << zr_content::to_string(refused.error());
    }
}

TEST(RootIndexValidate, ChecksReferencesInOrderThenThePackList) {
    struct Case {
        std::string extra;
        std::string message;  // empty: valid
    };
    const Case cases[] = {
        {R"(,"modSets":)" + doc_ref_text("sets/mod sets.json"),
         "unsafe path \"sets/mod sets.json\": character not allowed in a mirror path"},
        {R"(,"modSets":)" + doc_ref_text("sets/a+b.json"), "unsafe path \"sets/a+b.json\": character not allowed in a mirror path"},
        {R"(,"itemArt":)" + doc_ref_text("art/\u00e7.json"), "character not allowed in a mirror path"},
        {R"(,"itemArt":)" + doc_ref_text("/art.json"), "unsafe path \"/art.json\": absolute path"},
        {R"(,"itemArt":)" + doc_ref_text("art/../x.json"), "relative path component"},
        {R"(,"chatEmojis":)" + doc_ref_text("e.json", std::string(63, 'a')), "invalid data: bad sha256 for e.json"},
        {R"(,"chatEmojis":)" + doc_ref_text("e.json", std::string(65, 'a')), "invalid data: bad sha256 for e.json"},
        {R"(,"chatEmojis":)" + doc_ref_text("e.json", std::string(63, 'a') + "g"), "invalid data: bad sha256 for e.json"},
        {R"(,"chatEmojis":)" + doc_ref_text("e.json", " " + std::string(64, 'A') + " "), ""},
        // The pack's manifest is checked before the optional documents.
        {R"(,"packs":[)" + pack_entry("p", "").replace(pack_entry("p", "").find("packs/p.json"), 12, "packs/p q.json") +
             R"(],"modSets":)" + doc_ref_text("/x.json"),
         "packs/p q.json"},
        {R"(,"packs":[)" + pack_entry("a", R"(,"default":true)") + "," + pack_entry("a", R"(,"default":true)") + "]",
         "invalid data: family a has two default packs (a, a)"},
        {R"(,"packs":[)" + pack_entry("a", R"(,"family":"f","minecraft":"1.21")") + "," + pack_entry("b", R"(,"minecraft":"1.21")") + "," +
             pack_entry("c", R"(,"family":"f","minecraft":"1.21")") + "]",
         "invalid data: family f lists Minecraft 1.21 twice (a, c)"},
        {R"(,"packs":[)" + pack_entry("a", R"(,"family":")" + std::string(65, 'f') + R"(")") + "]",
         "invalid data: pack a has a bad family id \"" + std::string(65, 'f') + "\""},
        {R"(,"packs":[)" + pack_entry("a", R"(,"family":".."})").substr(0, pack_entry("a", "").size() - 1) + R"(,"family":".."}])",
         "invalid data: pack a has a bad family id \"..\""},
        {R"(,"packs":[)" + pack_entry("a", R"(,"family":"my family"})").substr(0, 0) + pack_entry("a", R"(,"family":"my family")") + "]",
         "invalid data: pack a has a bad family id \"my family\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        auto index = RootIndex::read(index_with(c.extra));
        ASSERT_TRUE(index) << zr_content::to_string(index.error());
        auto valid = index->validate();
        if (c.message.empty()) {
            EXPECT_TRUE(valid) << zr_content::to_string(valid.error());
            continue;
        }
        ASSERT_FALSE(valid);
        EXPECT_NE(zr_content::to_string(valid.error()).find(c.message), std::string::npos)
            << zr_content::to_string(valid.error());
    }
}

TEST(RootIndexFamilies, OrdersMembersAndPicksDefaults) {
    auto index = RootIndex::read(index_with(
        R"(,"packs":[)" + pack_entry("plain", R"(,"family":"f")") + "," + pack_entry("old", R"(,"family":"f","minecraft":"1.20.6")") + "," +
        pack_entry("new", R"(,"family":"f","minecraft":"1.21","default":true)") + "," + pack_entry("solo", R"(,"minecraft":"1.21")") + "]"));
    ASSERT_TRUE(index) << zr_content::to_string(index.error());
    ASSERT_TRUE(index->validate());
    auto family = index->family_packs("f");
    ASSERT_EQ(family.size(), 3u);
    EXPECT_EQ(family[0].id, "new");
    EXPECT_EQ(family[1].id, "old");
    EXPECT_EQ(family[2].id, "plain");
    EXPECT_EQ(index->family_first_pack("f")->id, "new");
    EXPECT_EQ(index->family_first_pack("solo")->id, "solo");
    EXPECT_FALSE(index->family_first_pack("none"));
    EXPECT_EQ(index->find_family_pack("f", "1.20.6")->id, "old");
    EXPECT_FALSE(index->find_family_pack("f", ""));
    EXPECT_EQ(index->family_pack_for("old")->id, "new");
    EXPECT_EQ(index->family_pack_for(std::nullopt)->id, "new");
    EXPECT_EQ(index->pack_by_id("solo")->id, "solo");
    EXPECT_FALSE(index->pack_by_id("Solo"));

    // An instance's pack: the family member for its version wins over its own pack id.
    EXPECT_EQ(index->pack_for_instance("f", "old", "1.21")->id, "new");
    EXPECT_EQ(index->pack_for_instance("f", "old", "1.19")->id, "old");
    EXPECT_EQ(index->pack_for_instance("f", "old", "")->id, "old");
    EXPECT_FALSE(index->pack_for_instance("f", "gone", "1.19"));
    EXPECT_EQ(index->suggested_minecraft("f"), "1.21");
    EXPECT_FALSE(index->suggested_minecraft("none"));
}

TEST(CompareVersions, OrdersGameVersions) {
    struct Case {
        std::string_view left, right;
        int order;
    };
    const Case cases[] = {
        {"1.20", "1.20.0", 0},          {"1.20.1", "1.20.1-pre2", 1}, {"1.20.1-rc1", "1.20.1-pre2", 1},
        {"24w14a", "1.8", 1},           {"1.21", "1.20.6", 1},        {"snapshot", "1.0", -1},
        {"b", "a", 1},                  {" 1.2 ", "1.2", 0},          {"1.99999999999999999999", "1.5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " vs " + std::string(c.right));
        EXPECT_EQ(zr_content::compare_versions(c.left, c.right), c.order);
        EXPECT_EQ(zr_content::compare_versions(c.right, c.left), -c.order);
    }
}

TEST(ContentError, DisplayTexts) {
    EXPECT_EQ(zr_content::to_string(zr_content::Error::rollback(7, 9)),
              "content index sequence 7 is older than the cached sequence 9");
    EXPECT_EQ(zr_content::to_string(zr_content::Error::offline("")), "no content mirror could be reached: ");
    EXPECT_EQ(zr_content::to_string(zr_content::Error::unsafe_path("a\"b", "absolute path")),
              "unsafe path \"a\\\"b\": absolute path");
    auto net = zr_net::error::DownloadError::http_status("https://m/x", 404);
    EXPECT_EQ(zr_content::to_string(zr_content::Error::from_net(net)), zr_net::error::to_string(net));
    EXPECT_TRUE(zr_content::Error::offline("x").is_offline());
    EXPECT_FALSE(zr_content::Error::from_net(net).is_offline());
    EXPECT_TRUE(zr_content::Error::from_net(zr_net::error::DownloadError::request(
                    "https://m/x", {zr_net::error::TransportClass::Connect, 7, 111, "refused"}))
                    .is_offline());
    EXPECT_FALSE(zr_content::Error::integrity("u", "a", "b").is_offline());
}

}  // namespace
