// The loader version lists: their order, which entries are stable and recommended, the
// readers of each source, and the kept copy that answers when the service does not.
#include "zr_mc/loaders/listing.hpp"

#include "support.hpp"

#include <zr_testkit/files.hpp>
#include <zr_testkit/stand_in_server.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace listing = zr_mc::loaders::listing;
using listing::VersionEntry;

std::vector<std::string> versions_of(const std::vector<VersionEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& entry : entries) out.push_back(entry.version);
    return out;
}

TEST(LoaderListing, VersionsOrderReleasesAfterTheirPreReleasesAndBuildsAfterThem) {
    const std::vector<std::string> lowest_first = {"0.14.9", "0.15.0-beta.1", "0.15.0-rc.1", "0.15.0", "0.15.0+build.1",
                                                   "0.15.1", "0.15.10"};
    for (std::size_t i = 0; i + 1 < lowest_first.size(); ++i) {
        SCOPED_TRACE(lowest_first[i] + " < " + lowest_first[i + 1]);
        EXPECT_LT(listing::compare_loader_versions(lowest_first[i], lowest_first[i + 1]), 0);
        EXPECT_GT(listing::compare_loader_versions(lowest_first[i + 1], lowest_first[i]), 0);
    }
    EXPECT_LT(listing::compare_loader_versions("1.0-snapshot", "1.0-alpha"), 0);
    EXPECT_LT(listing::compare_loader_versions("1.0-b", "1.0-pre"), 0);
    EXPECT_LT(listing::compare_loader_versions("1.20", "1.20.0"), 0) << "equal lists fall back to the bytes";
}

TEST(LoaderListing, MetaListsKeepReadableEntriesOnceAndRecommendTheNewestStable) {
    auto listed = listing::parse_meta_versions(
        R"([{"loader":{"version":"0.15.7","stable":true}},{"loader":{"version":"0.16.0-beta.1"}},)"
        R"({"loader":{"version":"0.16.1","stable":false}},{"loader":{"version":"  "}},{"intermediary":{}},)"
        R"({"loader":{"version":"0.15.7","stable":false}},{"loader":{"version":"0.15.11","stable":null}},7])");
    ASSERT_TRUE(listed);
    EXPECT_EQ(versions_of(*listed), (std::vector<std::string>{"0.16.1", "0.16.0-beta.1", "0.15.11", "0.15.7"}));
    EXPECT_FALSE((*listed)[0].stable);
    EXPECT_FALSE((*listed)[1].stable);
    EXPECT_TRUE((*listed)[2].stable);
    EXPECT_TRUE((*listed)[2].recommended);
    EXPECT_FALSE((*listed)[3].recommended);

    auto unstable = listing::parse_meta_versions(R"([{"loader":{"version":"1-beta"}}])");
    ASSERT_TRUE(unstable);
    EXPECT_FALSE(unstable->front().recommended);
    auto broken = listing::parse_meta_versions(R"({"loader":{}})");
    ASSERT_FALSE(broken);
    EXPECT_EQ(zr_mc::to_string(broken.error()).rfind("invalid JSON in loader version list", 0), 0u);
}

TEST(LoaderListing, MavenMetadataReadsOnlyVersionsUnderVersions) {
    auto listed = listing::parse_maven_metadata(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><m:metadata xmlns:m=\"urn:x\"><m:version>9</m:version><m:versioning>"
        "<m:versions><m:version> 1.20.1-47.2.0 </m:version><m:version/><m:version>a&amp;b</m:version>"
        "<m:version><![CDATA[1.20.1-47.1.0]]></m:version></m:versions></m:versioning></m:metadata>");
    ASSERT_TRUE(listed) << zr_mc::to_string(listed.error());
    EXPECT_EQ(*listed, (std::vector<std::string>{"1.20.1-47.2.0", "a&b", "1.20.1-47.1.0"}));
    auto broken = listing::parse_maven_metadata("<metadata><versions></metadata>");
    ASSERT_FALSE(broken);
    EXPECT_EQ(zr_mc::to_string(broken.error()).rfind("invalid data: maven-metadata.xml: ", 0), 0u);
}

TEST(LoaderListing, ForgeVersionsFollowTheirMavenTextsAndThePromotions) {
    const auto promotions = listing::read_promotions(R"({"promos":{"1.20.1-recommended":"47.2.0","1.20.1-latest":"47.3.0"}})");
    auto listed = listing::forge_versions({"1.20.1-47.2.0", "1.20.10-50.0.1", "1.20.1-", "1.20.1--x", "1.20.1-47.3.0",
                                           "1.20.1-47.1.0-beta", "1.20.1-47.1.0"},
                                          promotions, "1.20.1");
    EXPECT_EQ(versions_of(listed), (std::vector<std::string>{"47.3.0", "47.2.0", "47.1.0"}));
    EXPECT_TRUE(listed[1].recommended);
    EXPECT_FALSE(listed[0].recommended);
    EXPECT_EQ(listed[1].maven, "1.20.1-47.2.0");
    EXPECT_TRUE(listed[2].stable) << "the stable text replaces the unstable one";
    EXPECT_EQ(listed[2].maven, "1.20.1-47.1.0");

    auto old = listing::forge_versions({"1.7.10-10.13.4.1614-1.7.10", "1.7.10-10.13.0.1150-new"}, {}, "1.7.10");
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].version, "10.13.4.1614");
    EXPECT_TRUE(old[0].stable);
    EXPECT_FALSE(old[1].stable);
    EXPECT_FALSE(old[0].recommended) << "without promotions nothing is recommended";
    EXPECT_TRUE(listing::read_promotions("[1]").empty());
}

TEST(LoaderListing, NeoForgeVersionsBelongToTheirMinecraftVersionByPrefix) {
    struct Case {
        std::string_view minecraft;
        std::optional<listing::NeoForgePrefix> prefix;
    };
    const Case cases[] = {{"1.20.2", listing::NeoForgePrefix{"20.2.", {}}},
                          {"1.21", listing::NeoForgePrefix{"21.0.", {}}},
                          {"1.20", std::nullopt},
                          {"1.19.4", std::nullopt},
                          {"1.20.2-pre1", std::nullopt},
                          {"1.21.1.1", std::nullopt},
                          {"24w14a", std::nullopt},
                          {"26.1", listing::NeoForgePrefix{"26.1.0.", {}}},
                          {"26.1.2", listing::NeoForgePrefix{"26.1.2.", {}}},
                          {"26.1-snapshot-1", listing::NeoForgePrefix{"26.1.0.", "snapshot-1"}},
                          {"23.1", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.minecraft));
        EXPECT_EQ(listing::neoforge_version_prefix(c.minecraft), c.prefix);
    }
    auto listed = listing::neoforge_versions({"21.1.77", "21.1.77-beta", "21.10.4", "21.1.77+snapshot-1", "21.1.80"}, "1.21.1");
    EXPECT_EQ(versions_of(listed), (std::vector<std::string>{"21.1.80", "21.1.77", "21.1.77-beta"}));
    EXPECT_TRUE(listed[0].recommended);
    EXPECT_FALSE(listed[2].stable);
    auto legacy = listing::neoforge_legacy_versions({"1.20.1-47.1.106", "1.20.1-"}, "1.20.1");
    ASSERT_EQ(legacy.size(), 1u);
    EXPECT_EQ(legacy[0].version, "47.1.106");
    EXPECT_EQ(legacy[0].maven, "1.20.1-47.1.106");
}

class LoaderListingFetch : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = zr_mc_test::quick_game_paths(data_.path());
        game_.servers.loaders.fabric_meta = server_.url("/fabric/v2");
        game_.servers.loaders.forge_maven_metadata = server_.url("/forge/maven-metadata.xml");
        game_.servers.loaders.forge_promotions = server_.url("/forge/promotions_slim.json");
    }
    std::expected<std::vector<listing::LoaderVersion>, zr_mc::Error> list(std::string minecraft, zr_mc::loaders::LoaderKind kind) {
        return runtime_.run(listing::loader_versions(game_, std::move(minecraft), kind));
    }

    zr_testkit::TempDir data_;
    zr_mc_test::Runtime runtime_;
    zr_testkit::StandInServer server_;
    zr_mc::paths::GamePaths game_;
};

TEST_F(LoaderListingFetch, AFetchedListIsKeptAndAnswersWhenTheServiceFails) {
    using zr_mc::loaders::LoaderKind;
    server_.route("GET", "/fabric/v2/versions/loader/1.20.1",
                  zr_testkit::Response::json(R"([{"loader":{"version":"0.15.7","stable":true}}])"));
    auto first = list(" 1.20.1 ", LoaderKind::Fabric);
    ASSERT_TRUE(first) << zr_mc::to_string(first.error());
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ((*first)[0], (listing::LoaderVersion{"0.15.7", true, true}));
    const auto kept = data_.path() / "meta" / "loaders" / "fabric" / "1.20.1.json";
    EXPECT_EQ(zr_testkit::read_file(kept),
              R"({"format":1,"versions":[{"version":"0.15.7","stable":true,"recommended":true}]})");

    server_.route("GET", "/fabric/v2/versions/loader/1.20.1", zr_testkit::Response::text("down", 500));
    auto cached = list("1.20.1", LoaderKind::Fabric);
    ASSERT_TRUE(cached);
    EXPECT_EQ(*cached, *first);

    // A version the service does not know lists nothing, and that replaces the kept copy.
    server_.route("GET", "/fabric/v2/versions/loader/1.20.1", zr_testkit::Response::text("no", 404));
    auto unknown = list("1.20.1", LoaderKind::Fabric);
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(unknown->empty());
    EXPECT_EQ(zr_testkit::read_file(kept), R"({"format":1,"versions":[]})");

    // A copy of another format is no copy.
    zr_testkit::write_file(data_.path() / "meta" / "loaders" / "fabric" / "1.21.json", R"({"format":2,"versions":[]})");
    server_.route("GET", "/fabric/v2/versions/loader/1.21", zr_testkit::Response::json("{"));
    auto broken = list("1.21", LoaderKind::Fabric);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, zr_mc::ErrorKind::InvalidJson);

    EXPECT_TRUE(list("", LoaderKind::Vanilla).value().empty());
    auto blank = list("  ", LoaderKind::Fabric);
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().kind, zr_mc::ErrorKind::InvalidData);
    EXPECT_TRUE(list("1.19.2", LoaderKind::NeoForge).value().empty()) << "no request without a NeoForge prefix";
}

TEST_F(LoaderListingFetch, ForgeReadsItsMavenListAndPromotionsTogether) {
    using zr_mc::loaders::LoaderKind;
    server_.route("GET", "/forge/maven-metadata.xml",
                  zr_testkit::Response::text("<metadata><versioning><versions><version>1.20.1-47.2.0</version>"
                                             "<version>1.20.1-47.3.0</version></versions></versioning></metadata>"));
    auto without_promotions = list("1.20.1", LoaderKind::Forge);
    ASSERT_TRUE(without_promotions) << zr_mc::to_string(without_promotions.error());
    EXPECT_EQ(without_promotions->size(), 2u);
    EXPECT_FALSE((*without_promotions)[1].recommended);
    server_.route("GET", "/forge/promotions_slim.json",
                  zr_testkit::Response::json(R"({"promos":{"1.20.1-recommended":"47.2.0"}})"));
    auto listed = list("1.20.1", LoaderKind::Forge);
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed)[1], (listing::LoaderVersion{"47.2.0", true, true}));
    EXPECT_TRUE(fs::exists(data_.path() / "meta" / "loaders" / "forge" / "1.20.1.json"));

    server_.stop();
    auto offline = list("1.21", LoaderKind::Forge);
    ASSERT_FALSE(offline);
    EXPECT_EQ(offline.error().kind, zr_mc::ErrorKind::Offline) << zr_mc::to_string(offline.error());
}

}  // namespace
