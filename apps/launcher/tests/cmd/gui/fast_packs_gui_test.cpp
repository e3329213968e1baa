// fast_packs_state on the page road, with the signed content served by a loopback stand-in.
#include <gtest/gtest.h>

#include "commands/modcenter/pack_manifest.hpp"
#include "content_stand_in.hpp"
#include "road_state.hpp"
#include "state/app_state.hpp"
#include "zr_content/client/client.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/runtime.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
using zr_testkit::page_call;

std::string manifest_with(std::string_view items) {
    return R"({"formatVersion":1,"versionId":"v1","name":"Official","dependencies":{"minecraft":"1.21.1"},)"
           R"("files":[{"path":"mods/quick-pack.jar","hashes":{"sha1":")" +
           std::string(40, 'a') + R"("},"downloads":["https://cdn.example/q.jar"],"fileSize":1}],)"
           R"("zorvanta":{"packId":"official","family":"official","items":)" +
           std::string(items) + "}}";
}

class FastPacksState : public zr_road_test::InstancesTest {
protected:
    void SetUp() override {
        InstancesTest::SetUp();
        kept_client_ = state_->content_client;
        kept_flag_ = state::switches().fast_packs_flag.exchange(true);
        write_instance("off", R"(,"managedPack":{"packId":"official","version":"v1"})");
        write_instance("own", "");
    }
    void TearDown() override {
        state_->content_client = kept_client_;
        state::switches().fast_packs_flag = kept_flag_;
        InstancesTest::TearDown();
    }

    void write_instance(std::string_view id, std::string_view extra) {
        zr_testkit::write_file(instances_ / id / "instance.json",
                               R"({"id":")" + std::string(id) + R"(","name":"x","mcVersion":"1.21.1",)"
                               R"("createdAt":"2025-03-01T18:04:05Z")" + std::string(extra) + "}");
    }
    // A content client of the test's own key, over a fresh cache folder.
    void use_mirror(const std::string& mirror) {
        zr_content::client::ClientSettings settings;
        settings.mirrors = {mirror};
        settings.cache_folder = cache_.path() / std::to_string(++clients_);
        const std::string keys[] = {key_.public_text()};
        settings.keys = zr_content::signing::trusted_keys(keys);
        state_->content_client = zr_content::client::ContentClient::create(std::move(settings), state_->http()).value();
    }

    zr_content_test::KeyPair key_;
    zr_testkit::TempDir cache_{"zr-fast-packs-content-"};
    int clients_ = 0;
    std::shared_ptr<zr_content::client::ContentClient> kept_client_;
    bool kept_flag_ = false;
};

TEST_F(FastPacksState, AnswersFromTheOfficialPacksManifest) {
    zr_testkit::StandInServer server;
    zr_content_test::ContentTree tree;
    tree.add_pack("official", manifest_with("[]"), R"(,"family":"official","minecraft":"1.21.1","default":true)");
    tree.publish(server, "/content/", key_, 9);
    use_mirror(server.url("/content/"));

    // The manifest lists no quick-pack item.
    auto lacking = page_call("fast_packs_state", R"({"instanceId":"off"})");
    ASSERT_TRUE(lacking.ok) << lacking.value;
    EXPECT_EQ(lacking.value, R"({"shown":true,"official":true,"available":false})");

    // An instance of no official pack.
    EXPECT_EQ(page_call("fast_packs_state", R"({"instanceId":"own"})").value,
              R"({"shown":true,"official":false,"available":true})");

    // The same pack listing quick-pack (a newer index, a fresh cache).
    zr_content_test::ContentTree listing;
    listing.add_pack("official",
                     manifest_with(R"([{"id":"zAREvE4D","path":"mods/quick-pack.jar","title":"Quick pack"}])"),
                     R"(,"family":"official","minecraft":"1.21.1","default":true)");
    listing.publish(server, "/content/", key_, 10);
    use_mirror(server.url("/content/"));
    auto listed = page_call("fast_packs_state", R"({"instanceId":"off"})");
    ASSERT_TRUE(listed.ok) << listed.value;
    EXPECT_EQ(listed.value, R"({"shown":true,"official":true,"available":true})");
}

TEST_F(FastPacksState, OfflineWithoutCacheClaimsNothing) {
    std::string gone;
    {
        zr_testkit::StandInServer closed;
        gone = closed.url("/content/");
    }
    use_mirror(gone);
    auto capture = zr_testkit::LogCapture::install("warn");
    auto offline = page_call("fast_packs_state", R"({"instanceId":"off"})");
    ASSERT_TRUE(offline.ok) << offline.value;
    EXPECT_EQ(offline.value, R"({"shown":true,"official":true,"available":true})");
    // No index: no manifest was chosen, so no warning of an unavailable manifest.
    EXPECT_FALSE(capture->contains("pack manifest unavailable for the mod center"));

    // A missing instance is still an error.
    EXPECT_FALSE(page_call("fast_packs_state", R"({"instanceId":"missing"})").ok);
}

// The lookup behind it, outcome by outcome.
TEST_F(FastPacksState, TheLookupPrefersTheFamilyMemberForTheInstancesVersion) {
    namespace modcenter = zorvanta_launcher_lib::commands::modcenter;
    zr_testkit::StandInServer server;
    zr_content_test::ContentTree tree;
    tree.add_pack("o121", manifest_with("[]"), R"(,"family":"official","minecraft":"1.21.1","default":true)");
    tree.add_pack("o120", manifest_with("[]"), R"(,"family":"official","minecraft":"1.20.6")");
    auto older = manifest_with("[]");
    older.replace(older.find("\"v1\""), 4, "\"v0\"");
    tree.add_pack("o119", older, R"(,"family":"official","minecraft":"1.19.4")");
    tree.publish(server, "/content/", key_, 3);
    use_mirror(server.url("/content/"));

    auto lookup = [this](std::string_view pack_id, std::string_view minecraft, bool with_state_family = false) {
        zr_mc::instance::Instance instance;
        instance.id = "x";
        instance.mc_version = minecraft;
        instance.managed_pack = zr_mc::instance::ManagedPack{std::string(pack_id), "v1"};
        const auto game = cache_.path() / "game" / std::string(pack_id);
        fs::remove_all(game);
        if (with_state_family)
            zr_testkit::write_file(game / ".zorvanta" / "pack-state.json", R"({"packId":"gone","family":"official"})");
        zr_testkit::TestRuntime rt;
        return rt.run(modcenter::load_pack_manifest(state_, std::move(instance), game));
    };
    auto found_id = [](const modcenter::PackLookup& answer) {
        auto* found = std::get_if<modcenter::PackLookup::Found>(&answer.outcome);
        return found ? found->pack.id : std::string("(not found)");
    };
    EXPECT_EQ(found_id(lookup("o120", "1.21.1")), "o121");
    EXPECT_EQ(found_id(lookup("o120", "1.19")), "o120");
    EXPECT_EQ(found_id(lookup("o120", "")), "o120");

    auto by_state = lookup("gone", "1.19", true);
    auto* published = std::get_if<modcenter::PackLookup::NotPublished>(&by_state.outcome);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->minecraft, "1.19");
    EXPECT_EQ(published->suggested, "1.21.1");
    auto alone = lookup("gone", "1.19");
    ASSERT_TRUE(std::holds_alternative<modcenter::PackLookup::NotPublished>(alone.outcome));
    EXPECT_FALSE(std::get<modcenter::PackLookup::NotPublished>(alone.outcome).suggested);

    // The index is cached but the manifest was never fetched, and the network is gone.
    server.stop();
    auto capture = zr_testkit::LogCapture::install("warn");
    auto offline = lookup("o119", "1.19.4");
    EXPECT_TRUE(std::holds_alternative<modcenter::PackLookup::Unavailable>(offline.outcome));
    int warnings = 0;
    for (const auto& line : capture->lines())
        if (line.find("pack manifest unavailable for the mod center") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    // Without a managed pack nothing is asked at all.
    zr_mc::instance::Instance plain;
    zr_testkit::TestRuntime rt;
    EXPECT_TRUE(std::holds_alternative<modcenter::PackLookup::NotManaged>(
        rt.run(modcenter::load_pack_manifest(state_, plain, std::nullopt)).outcome));
}

}  // namespace

// A version switch counts what the pack family's member for the target version would download,
// as the content service publishes it.
TEST_F(FastPacksState, AVersionSwitchCountsTheTargetsPackFromTheContentService) {
    zr_testkit::StandInServer server;
    zr_content_test::ContentTree tree;
    tree.add_pack("o121", manifest_with("[]"), R"(,"family":"official","minecraft":"1.21.1","default":true)");
    tree.add_pack("o120", manifest_with("[]"), R"(,"family":"official","minecraft":"1.20.6")");
    tree.publish(server, "/content/", key_, 4);
    use_mirror(server.url("/content/"));

    auto preview = page_call("instance_switch_preview", R"({"instanceId":"off","minecraft":"1.20.6"})");
    ASSERT_TRUE(preview.ok) << preview.value;
    EXPECT_NE(preview.value.find(R"("downloadFiles":1,"downloadBytes":1,)"), std::string::npos) << preview.value;

    // With the service out of reach and nothing cached, the pack's part is unknown: 0.
    std::string gone;
    {
        zr_testkit::StandInServer closed;
        gone = closed.url("/content/");
    }
    use_mirror(gone);
    auto offline = page_call("instance_switch_preview", R"({"instanceId":"off","minecraft":"1.20.6"})");
    ASSERT_TRUE(offline.ok) << offline.value;
    EXPECT_NE(offline.value.find(R"("downloadFiles":0,"downloadBytes":0,)"), std::string::npos) << offline.value;
}
