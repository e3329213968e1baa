// The application state of a page-road test binary: one per binary, managed by the page
// road's app the first time a test asks, over the given data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "commands/java/service.hpp"
#include "context/settings.hpp"
#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_content/client/client.hpp"
#include "zr_net/client.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace zr_road_test {

inline std::shared_ptr<zorvanta_launcher_lib::state::AppState> managed_state(const std::filesystem::path& data_dir) {
    namespace state = zorvanta_launcher_lib::state;
    auto app = zr_testkit::page_road_app();
    if (auto existing = app->state<state::AppState>()) return existing;
    auto built = state::AppState::create(data_dir, {"0.0.0", {}});
    EXPECT_TRUE(built) << built.error();
    if (!built) return nullptr;
    // No test reaches the maker's content service: its client asks a loopback port where nothing
    // listens. Tests of the content serve it from a stand-in of their own.
    zr_content::client::ClientSettings content;
    {
        zr_testkit::StandInServer closed;
        content.mirrors = {closed.url("/content/")};
    }
    content.cache_folder = data_dir / "cache" / "content";
    content.keys = zr_content::signing::trusted_keys(zorvanta_launcher_lib::context::content_service().signing_keys);
    auto client = zr_content::client::ContentClient::create(std::move(content), (*built)->http());
    EXPECT_TRUE(client);
    if (client) (*built)->content_client = std::move(*client);
    app->manage(*built);
    return app->state<state::AppState>();
}

// A test of the instance commands: the binary's one state, with English error texts, and no
// instances or trash left from the test before or for the test after.
class InstancesTest : public ::testing::Test {
protected:
    static std::shared_ptr<zorvanta_launcher_lib::state::AppState> app_state() {
        static zr_testkit::TempDir data("zr-instances-road-");
        return managed_state(data.path() / "data");
    }
    void SetUp() override {
        zorvanta_launcher_lib::error::set_language_probe([] { return false; });
        state_ = app_state();
        instances_ = state_->data_dir() / "instances";
        std::error_code ignored;
        std::filesystem::remove_all(instances_, ignored);
        std::filesystem::remove_all(state_->data_dir() / "trash", ignored);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(instances_, ignored);
    }

    std::shared_ptr<zorvanta_launcher_lib::state::AppState> state_;
    std::filesystem::path instances_;
};

// A test around one Fabric instance, "main", whose game can be marked as running.
class MainInstanceTest : public InstancesTest {
protected:
    void SetUp() override {
        InstancesTest::SetUp();
        game_ = instances_ / "main" / "minecraft";
    }
    // `extra` holds further members of instance.json, each after a comma.
    void write_instance(std::string_view extra = "") {
        zr_testkit::write_file(instances_ / "main" / "instance.json",
                               R"({"id":"main","name":"Ana","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z",)"
                               R"("loader":{"kind":"fabric","version":"0.15.7"})" +
                                   std::string(extra) + "}");
    }
    void set_running(bool running) {
        std::lock_guard lock(state_->running_games_mutex);
        state_->running_games.clear();
        if (running) state_->running_games.push_back({.instance_id = "main", .number = 1});
    }

    std::filesystem::path game_;
};

// While it lives, the launcher's game paths reach the version servers (the version manifest
// and the Fabric meta service) on the stand-in, with short time limits and no retries.
class StandInVersionServers {
public:
    StandInVersionServers(const std::shared_ptr<zorvanta_launcher_lib::state::AppState>& state,
                          zr_testkit::StandInServer& server) {
        namespace java = zorvanta_launcher_lib::commands::java;
        auto game = java::launcher_game_paths(*state);
        zr_net::client::ClientConfig config;
        config.connect_timeout = std::chrono::seconds(1);
        config.read_timeout = std::chrono::seconds(2);
        config.retries = 0;
        auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::none()).value();
        client.retries = 0;
        game.client = std::make_shared<const zr_net::client::HttpClient>(std::move(client));
        game.servers.version_manifest = server.url("/mc/version_manifest_v2.json");
        game.servers.loaders.fabric_meta = server.url("/fabric/v2");
        game.servers.modrinth_api = server.url("/modrinth/v2");
        java::install_service(std::make_shared<java::JavaService>(state, game, nullptr));
    }
    ~StandInVersionServers() { zorvanta_launcher_lib::commands::java::install_service(nullptr); }
    StandInVersionServers(const StandInVersionServers&) = delete;
    StandInVersionServers& operator=(const StandInVersionServers&) = delete;
};

}  // namespace zr_road_test
