// The overlay before a start: the switches a launch carries, the checks on a published jar,
// the overlay mod put in place or taken out, and the fast-packs property.
#include "commands/launch/overlay_stage.hpp"
#include "overlay/mod_install.hpp"
#include "overlay/settings.hpp"
#include "overlay/switches.hpp"
#include "state/app_state.hpp"

#include "mod_jar.hpp"
#include "support.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_net/client.hpp"
#include "zr_net/hash.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "zr_mc/addons/index.hpp"
#include "zr_mc/game_paths.hpp"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
namespace ov = zorvanta_launcher_lib::overlay;
using zr_mc::loaders::LoaderKind;

zr_overlay::hub::OverlayConfig all_off() {
    zr_overlay::hub::OverlayConfig config;
    config.enabled = false;
    config.emoji = false;
    config.tweaks.dialog_focus = false;
    return config;
}

TEST(OverlayLaunch, ASwitchThatAlreadyHoldsChangesNothingAndATweakAloneWantsTheMod) {
    zr_testkit::TempDir data;
    ov::apply_overlay_config(data.path(), all_off());
    ov::apply_overlay_config(data.path(), all_off());
    fs::remove(data.path() / "overlay.json");
    auto logs = zr_testkit::LogCapture::install("info");

    ov::set_overlay_enabled(data.path(), false);
    ov::set_emoji_picker(data.path(), false);
    EXPECT_FALSE(fs::exists(data.path() / "overlay.json")) << "nothing saved for a switch that already holds";
    EXPECT_FALSE(logs->contains("switched"));

    zorvanta_launcher_lib::state::switches().overlay_mod_wanted = false;
    ov::set_client_tweaks(data.path(), true);
    EXPECT_TRUE(zorvanta_launcher_lib::state::switches().overlay_mod_wanted.load());
    EXPECT_TRUE(logs->contains("the overlay's client tweaks switched"));
    EXPECT_TRUE(logs->contains("dialog-focus"));
    auto saved = zr_overlay::hub::parse_overlay_config(zr_testkit::read_file(data.path() / "overlay.json"));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->tweaks.dialog_focus);
    EXPECT_FALSE(saved->enabled);

    // Read back at the next start.
    ov::overlay_hub().set_config(all_off());
    ov::load_overlay_config(data.path());
    EXPECT_TRUE(ov::overlay_hub().config().tweaks.dialog_focus);
}

ov::OverlayJar jar(std::string sha1, std::string sha256, std::string path = "overlay/mod.jar",
                   std::vector<std::string> urls = {"https://cdn.example/mod.jar"}) {
    ov::OverlayJar out;
    out.minecraft = "1.20.1";
    out.version = "2.1.0";
    out.file = ov::FileRef{std::move(path), 4, std::move(sha1), std::move(sha256), std::move(urls)};
    return out;
}

TEST(OverlayLaunch, OnlyAJarWithASafePathAnHttpsAddressAndBothHashesIsFetched) {
    const std::string sha1(40, 'a'), sha256(64, 'B');
    struct Case {
        const char* what;
        ov::OverlayJar jar;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {"well-formed", jar(sha1, sha256), ""},
        {"no sha1", jar("", sha256), "overlay jar without its hashes"},
        {"short sha256", jar(sha1, sha256.substr(1)), "overlay jar without its hashes"},
        {"a path out of the folder", jar(sha1, sha256, "../mod.jar"), "overlay jar for 2.1.0: an unsafe file path"},
        {"a rooted path", jar(sha1, sha256, "/mod.jar"), "overlay jar for 2.1.0: an unsafe file path"},
        {"plain http only", jar(sha1, sha256, "mod.jar", {"http://cdn.example/mod.jar"}), "overlay jar for 2.1.0: no https address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto checked = ov::check_overlay_jar_file(c.jar);
        EXPECT_EQ(checked ? std::string() : checked.error(), c.error);
    }
    std::vector<ov::OverlayJar> list{jar(sha1, sha256)};
    list[0].minecraft = "1.19.4";
    list[0].range = "1.20, 1.20.1";
    EXPECT_TRUE(ov::best_jar_for(list, "1.20.1"));
    EXPECT_FALSE(ov::best_jar_for(list, "1.20.2"));
}

TEST(OverlayLaunch, PartialFabricApiDownloadsGoOnlyForAFabricGameThatWantsTheOverlay) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    const auto game = folder.path() / "minecraft";
    auto seed = [&] {
        zr_testkit::write_file(game / "mods" / "Fabric-API-0.92.part", "x");
        zr_testkit::write_file(game / "mods" / "fabric-api.jar.part.txt", "x");
    };
    zorvanta_launcher_lib::commands::launch::OverlayStageInputs inputs{game, folder.path() / "cache", nullptr, false, {}};
    zr_mc::instance::Instance instance;
    instance.mc_version = "1.20.1";

    seed();
    auto on = all_off();
    on.enabled = true;
    ov::apply_overlay_config(folder.path(), on);
    instance.loader.kind = LoaderKind::Forge;
    auto flags = rt.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance, inputs));
    EXPECT_TRUE(fs::exists(game / "mods" / "Fabric-API-0.92.part")) << "a Forge game keeps it";
    EXPECT_TRUE(flags.ready);
    EXPECT_FALSE(flags.mod_in_place);

    ov::apply_overlay_config(folder.path(), all_off());
    instance.loader.kind = LoaderKind::Fabric;
    rt.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance, inputs));
    EXPECT_TRUE(fs::exists(game / "mods" / "Fabric-API-0.92.part")) << "nothing is touched with all switches off";

    ov::apply_overlay_config(folder.path(), on);
    rt.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance, inputs));
    EXPECT_FALSE(fs::exists(game / "mods" / "Fabric-API-0.92.part"));
    EXPECT_TRUE(fs::exists(game / "mods" / "fabric-api.jar.part.txt"));
}

TEST(OverlayLaunch, TheModIsPutInPlaceRecordedAndTakenOutWhenNoLongerWanted) {
    zr_testkit::TempDir folder;
    const auto game = folder.path() / "minecraft";
    const auto fetched = folder.path() / "cache" / "fetched.jar";
    zr_testkit::write_file(fetched, "jar bytes");
    auto entry = jar(std::string(40, 'a'), std::string(64, 'c'));
    entry.fabric_api = true;

    // Without Fabric API the step asks for it first, and gives up on the overlay after.
    auto asked = ov::install_overlay_mod(game, LoaderKind::Fabric, entry, fetched, true, true);
    EXPECT_TRUE(asked.fabric_api_needed);
    auto after = ov::install_overlay_mod(game, LoaderKind::Fabric, entry, fetched, true, false);
    EXPECT_TRUE(after.finished);
    EXPECT_FALSE(after.in_place);

    entry.fabric_api = false;
    auto placed = ov::install_overlay_mod(game, LoaderKind::Fabric, entry, fetched, true, true);
    EXPECT_TRUE(placed.finished && placed.in_place);
    const auto recorded = ov::recorded_jars(game);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(zr_testkit::read_file(game / "mods" / recorded[0]), "jar bytes");
    EXPECT_TRUE(ov::overlay_jar_present(true, game));
    EXPECT_FALSE(ov::overlay_jar_present(false, game));
    // A later start without a fresh jar uses the one in place.
    EXPECT_TRUE(ov::install_overlay_mod(game, LoaderKind::Fabric, entry, std::nullopt, true, true).in_place);

    auto removed = ov::install_overlay_mod(game, LoaderKind::Fabric, entry, std::nullopt, false, true);
    EXPECT_TRUE(removed.finished);
    EXPECT_FALSE(removed.in_place);
    EXPECT_FALSE(fs::exists(game / "mods" / recorded[0]));
    EXPECT_TRUE(ov::recorded_jars(game).empty());
}

TEST(OverlayLaunch, AFabricApiInstallIsGivenUpWhenItStallsOrTakesTooLong) {
    using Watch = zorvanta_launcher_lib::commands::launch::FabricApiWatch;
    using V = Watch::Verdict;
    const auto t0 = Watch::Clock::time_point{} + std::chrono::hours(1);
    auto at = [&](double secs) { return t0 + std::chrono::milliseconds(static_cast<long>(secs * 1000)); };
    {
        // Advancing at every tick: never stalled; stopped at 150 s in all.
        Watch watch(t0, 0);
        std::uint64_t count = 0;
        V verdict = V::Waiting;
        double secs = 0;
        while (verdict == V::Waiting && secs < 200) {
            secs += 0.5;
            verdict = watch.at(at(secs), ++count);
            if (secs <= 140) {
                ASSERT_EQ(verdict, V::Waiting) << secs;
            }
        }
        EXPECT_EQ(verdict, V::TookTooLong);
        EXPECT_EQ(secs, 150);
    }
    {
        // No progress for 15 s, even right after it began.
        Watch watch(t0, 7);
        EXPECT_EQ(watch.at(at(14.5), 7), V::Waiting);
        EXPECT_EQ(watch.at(at(15), 7), V::Stalled);
    }
    {
        // Progress late in the wait gives it another 15 s.
        Watch watch(t0, 0);
        EXPECT_EQ(watch.at(at(14), 1), V::Waiting);
        EXPECT_EQ(watch.at(at(28.5), 1), V::Waiting);
        EXPECT_EQ(watch.at(at(29), 1), V::Stalled);
    }
}

std::string digest_of(zr_net::hash::HashKind kind, std::string_view bytes) {
    zr_net::hash::Hasher hasher(kind);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

using InstallAnswer = std::expected<std::vector<std::string>, std::string>;

TEST(OverlayLaunch, TheFetchedJarGoesInOnlyWithItsHashesAndFabricApi) {
    zr_testkit::TempDir folder;
    zr_testkit::TestRuntime rt;
    zr_testkit::StandInServer server;
    const std::string bytes = "overlay jar bytes";
    server.route("GET", "/overlay/mod.jar", zr_testkit::Response::file(bytes));
    auto client = zr_net::client::HttpClient::create({}, zr_net::client::RedirectPolicy::limited(1)).value();
    client.retries = 0;
    const auto game = folder.path() / "minecraft";
    auto on = all_off();
    on.enabled = true;
    ov::apply_overlay_config(folder.path(), on);
    zr_mc::instance::Instance instance;
    instance.mc_version = "1.20.1";
    instance.loader.kind = LoaderKind::Fabric;
    auto published = jar(digest_of(zr_net::hash::HashKind::Sha1, bytes), digest_of(zr_net::hash::HashKind::Sha256, bytes),
                         "overlay/mod.jar", {server.url("/overlay/mod.jar"), "https://127.0.0.1:1/overlay/mod.jar"});
    published.file.size = bytes.size();

    auto failing = [](std::shared_ptr<std::atomic<std::uint64_t>>, zorvanta_launcher_lib::commands::CancelToken)
        -> boost::asio::awaitable<InstallAnswer> { co_return std::unexpected(std::string("Fabric API for this version")); };
    auto installing = [game](std::shared_ptr<std::atomic<std::uint64_t>> progress, zorvanta_launcher_lib::commands::CancelToken)
        -> boost::asio::awaitable<InstallAnswer> {
        progress->fetch_add(1);
        zr_testkit::write_file(game / "mods" / "fabric-api.jar",
                               zorvanta_launcher_lib::testing::jar_with(R"({"id":"fabric-api","version":"0.92.0"})"));
        co_return std::vector<std::string>{"Fabric API"};
    };
    zorvanta_launcher_lib::commands::launch::OverlayStageInputs inputs{game, folder.path() / "cache", &client, false, {}};
    auto logs = zr_testkit::LogCapture::install("info");

    // A SHA-1 that does not match: no jar.
    auto wrong = published;
    wrong.file.sha1 = std::string(40, 'e');
    ov::replace_published_overlay_jars({wrong});
    inputs.install_fabric_api = installing;
    auto flags = rt.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance, inputs));
    EXPECT_FALSE(flags.mod_in_place);
    EXPECT_TRUE(logs->contains("the overlay's jar could not be fetched now"));
    EXPECT_TRUE(logs->contains("hash mismatch"));

    // Fabric API cannot be had: the game starts without the overlay.
    ov::replace_published_overlay_jars({published});
    inputs.install_fabric_api = failing;
    flags = rt.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance, inputs));
    EXPECT_TRUE(flags.ready);
    EXPECT_FALSE(flags.mod_in_place);
    EXPECT_TRUE(logs->contains("Fabric API not installed; the game starts without the overlay"));

    inputs.install_fabric_api = installing;
    flags = rt.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance, inputs));
    EXPECT_TRUE(flags.ready && flags.mod_in_place);
    EXPECT_TRUE(logs->contains("Fabric API installed for the in-game overlay"));
    const auto recorded = ov::recorded_jars(game);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(zr_testkit::read_file(game / "mods" / recorded[0]), bytes);
    ov::replace_published_overlay_jars({});
}

// A Fabric game that wants the overlay gets Fabric API from a stand-in Modrinth (the API and
// its file host on one loopback https server), recorded in the instance's add-on index; an
// install that stands still or takes too long is given up with the short limits given here.
class OverlayFabricApi : public ::testing::Test {
protected:
    void SetUp() override {
        zr_net::client::ClientConfig config;
        config.extra_ca_file = server_.ca_file();
        config.connect_timeout = std::chrono::seconds(2);
        auto http = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(1)).value();
        http.retries = 0;
        http_ = std::make_shared<zr_net::client::HttpClient>(std::move(http));
        game_paths_.data_dir = folder_.path();
        game_paths_.client = http_;
        game_paths_.servers.modrinth_api = server_.url("/v2");
        game_ = folder_.path() / "instances" / "fab" / "minecraft";
        fs::create_directories(game_ / "mods");
        instance_.mc_version = "1.20.1";
        instance_.loader.kind = LoaderKind::Fabric;
        auto on = all_off();
        on.enabled = true;
        ov::apply_overlay_config(folder_.path(), on);

        // The overlay's jar, which needs Fabric API.
        server_.route("GET", "/overlay/mod.jar", zr_testkit::Response::file(overlay_bytes_));
        auto published = jar(digest_of(zr_net::hash::HashKind::Sha1, overlay_bytes_),
                             digest_of(zr_net::hash::HashKind::Sha256, overlay_bytes_), "overlay/mod.jar",
                             {server_.url("/overlay/mod.jar")});
        published.file.size = overlay_bytes_.size();
        published.fabric_api = true;
        ov::replace_published_overlay_jars({published});

        const auto api_jar = zorvanta_launcher_lib::testing::jar_with(R"({"id":"fabric-api","version":"0.92.2"})");
        api_jar_ = api_jar;
        nlohmann::json version = {
            {"id", "Lbj6xUbG"}, {"project_id", "P7dR8mSH"}, {"name", "[1.20.1] Fabric API 0.92.2"},
            {"version_number", "0.92.2+1.20.1"}, {"dependencies", nlohmann::json::array()},
            {"game_versions", {"1.20.1"}}, {"version_type", "release"}, {"loaders", {"fabric"}},
            {"featured", false}, {"status", "listed"}, {"date_published", "2024-06-13T19:15:31Z"},
            {"downloads", 100u},
            {"files", {{{"hashes", {{"sha1", digest_of(zr_net::hash::HashKind::Sha1, api_jar)},
                                    {"sha512", digest_of(zr_net::hash::HashKind::Sha512, api_jar)}}},
                        {"url", server_.url("/files/fabric-api-0.92.2+1.20.1.jar")},
                        {"filename", "fabric-api-0.92.2+1.20.1.jar"}, {"primary", true}, {"size", api_jar.size()},
                        {"file_type", nullptr}}}}};
        // A newer beta for another game version, which does not fit.
        auto other = version;
        other["id"] = "beta121";
        other["version_type"] = "beta";
        other["game_versions"] = {"1.21"};
        server_.route("GET", "/v2/project/P7dR8mSH/version",
                      zr_testkit::Response::json(nlohmann::json::array({other, version}).dump()));
    }
    void TearDown() override { ov::replace_published_overlay_jars({}); }

    zorvanta_launcher_lib::commands::launch::OverlayStageInputs inputs() {
        zorvanta_launcher_lib::commands::launch::OverlayStageInputs in{game_, folder_.path() / "cache", http_.get(),
                                                                       false, {}};
        in.install_fabric_api = zorvanta_launcher_lib::commands::launch::fabric_api_install_for(game_paths_, instance_, game_);
        return in;
    }

    zr_testkit::TempDir folder_;
    zr_testkit::TestRuntime rt_;
    zr_testkit::StandInServer server_{{.scheme = zr_testkit::Scheme::Https}};
    std::shared_ptr<zr_net::client::HttpClient> http_;
    zr_mc::paths::GamePaths game_paths_;
    fs::path game_;
    zr_mc::instance::Instance instance_;
    std::string overlay_bytes_ = "overlay jar bytes";
    std::string api_jar_;
};

TEST_F(OverlayFabricApi, IsInstalledFromModrinthAndRecordedSoTheOverlayGoesIn) {
    server_.route("GET", "/files/fabric-api-0.92.2+1.20.1.jar", zr_testkit::Response::file(api_jar_));
    auto logs = zr_testkit::LogCapture::install("info");
    auto flags = rt_.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance_, inputs()));
    EXPECT_TRUE(flags.ready && flags.mod_in_place);
    EXPECT_TRUE(logs->contains("Fabric API installed for the in-game overlay"));
    EXPECT_TRUE(logs->contains("fabric-api-0.92.2+1.20.1.jar"));
    EXPECT_EQ(zr_testkit::read_file(game_ / "mods" / "fabric-api-0.92.2+1.20.1.jar"), api_jar_);
    const auto index = zr_mc::addons::index::load_index(folder_.path() / "instances" / "fab" / ".launcher" / "addons.json");
    ASSERT_TRUE(index.files.contains("mods/fabric-api-0.92.2+1.20.1.jar"));
    const auto& source = index.files.at("mods/fabric-api-0.92.2+1.20.1.jar").source;
    ASSERT_TRUE(source);
    EXPECT_EQ(source->project_id, "P7dR8mSH");
    EXPECT_EQ(source->version_id, "Lbj6xUbG");
    auto asked = server_.wait_for_request([](const zr_testkit::Request& r) { return r.path() == "/v2/project/P7dR8mSH/version"; });
    ASSERT_TRUE(asked);
    EXPECT_NE(asked->target.find("loaders=%5B%22fabric%22%5D&game_versions=%5B%221.20.1%22%5D"), std::string::npos);
}

TEST_F(OverlayFabricApi, AWrongJarOrNoFittingVersionLeavesTheOverlayOut) {
    auto logs = zr_testkit::LogCapture::install("info");
    // The size Modrinth named, other bytes.
    server_.route("GET", "/files/fabric-api-0.92.2+1.20.1.jar", zr_testkit::Response::file(std::string(api_jar_.size(), 'x')));
    auto flags = rt_.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance_, inputs()));
    EXPECT_FALSE(flags.mod_in_place);
    EXPECT_TRUE(logs->contains("Fabric API not installed; the game starts without the overlay"));
    EXPECT_TRUE(logs->contains("checksum mismatch"));
    EXPECT_FALSE(fs::exists(game_ / "mods" / "fabric-api-0.92.2+1.20.1.jar"));

    instance_.mc_version = "1.19.2";
    ov::replace_published_overlay_jars({});
    auto published = jar(digest_of(zr_net::hash::HashKind::Sha1, overlay_bytes_),
                         digest_of(zr_net::hash::HashKind::Sha256, overlay_bytes_), "overlay/mod.jar",
                         {server_.url("/overlay/mod.jar")});
    published.minecraft = "1.19.2";
    published.file.size = overlay_bytes_.size();
    published.fabric_api = true;
    ov::replace_published_overlay_jars({published});
    flags = rt_.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance_, inputs()));
    EXPECT_FALSE(flags.mod_in_place);
    EXPECT_TRUE(logs->contains("Fabric API for this version not found"));
}

TEST_F(OverlayFabricApi, AnInstallThatStandsStillOrTakesTooLongIsGivenUp) {
    // The jar never comes within the test's limits.
    server_.route("GET", "/files/fabric-api-0.92.2+1.20.1.jar",
                  zr_testkit::Response::file(api_jar_).with_delay(std::chrono::seconds(4)));
    struct Case {
        const char* what;
        std::chrono::milliseconds stall, total;
        const char* line;
    };
    const Case cases[] = {
        {"stalled", std::chrono::milliseconds(300), std::chrono::seconds(30), "Fabric API stalled; the game starts without the overlay"},
        {"too long", std::chrono::seconds(30), std::chrono::milliseconds(400), "Fabric API took too long; the game starts without the overlay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto logs = zr_testkit::LogCapture::install("info");
        auto in = inputs();
        in.fabric_api_limits = {std::chrono::milliseconds(50), c.stall, c.total};
        const auto started = std::chrono::steady_clock::now();
        auto flags = rt_.run(zorvanta_launcher_lib::commands::launch::overlay_stage(instance_, in));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
        EXPECT_FALSE(flags.mod_in_place);
        EXPECT_TRUE(logs->contains(c.line));
        EXPECT_FALSE(fs::exists(game_ / "mods" / "fabric-api-0.92.2+1.20.1.jar"));
    }
}

TEST(OverlayLaunch, TheFastPacksPropertyNeedsTheModTheOfficialPackAndBothSwitches) {
    EXPECT_EQ(ov::fast_packs_property(true, true, true, true), "-Dzorvanta.overlay.fastpacks=on");
    EXPECT_FALSE(ov::fast_packs_property(true, false, true, true)) << "not the official pack";
    EXPECT_FALSE(ov::fast_packs_property(false, true, true, true));
    EXPECT_FALSE(ov::fast_packs_property(true, true, false, true));
    EXPECT_FALSE(ov::fast_packs_property(true, true, true, false));
}

}  // namespace
