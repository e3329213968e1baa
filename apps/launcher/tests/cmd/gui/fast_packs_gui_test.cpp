// fast_packs_state on the page road, with the signed content served by a loopback stand-in.
#include <gtest/gtest.h>

#include "content_stand_in.hpp"
#include "road_state.hpp"
#include "state/app_state.hpp"
#include "zr_content/client/client.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/page_road.hpp"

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

}  // namespace
