#include "java_support.hpp"
#include "support.hpp"

#include <zr_mc/game_paths.hpp>
#include <zr_mc/install/install.hpp>
#include <zr_mc/version/manifest.hpp>
#include <zr_mc/version/resolve.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/log_capture.hpp>
#include <zr_testkit/stand_in_server.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <set>

namespace fs = std::filesystem;
using namespace zr_mc;

namespace {

const std::string manifest_text =
    R"({"latest":{"release":"1","snapshot":"1"},"versions":[{"id":"1","type":"release","url":"u","releaseTime":"2024-01-01T00:00:00Z","sha1":"s"}]})";

paths::GamePaths game_at(const fs::path& root, std::string manifest_url) {
    auto game = zr_mc_test::quick_game_paths(root);
    game.servers.version_manifest = std::move(manifest_url);
    return game;
}

}  // namespace

TEST(VersionManifestCache, KeepsTheLastGoodBodyAndFallsBackToIt) {
    zr_mc_test::Runtime rt;
    zr_testkit::TempDir dir;
    zr_testkit::StandInServer server;
    auto game = game_at(dir.path(), server.url("/manifest.json"));
    auto cache = dir.path() / "meta/version_manifest_v2.json";
    auto fetch = [&](bool offline) { return rt.run(version::manifest::fetch_version_manifest(game, offline)); };

    // Offline without a copy: the offline kind; online without network and copy: the network's error.
    EXPECT_EQ(fetch(true).error().kind, ErrorKind::Offline);
    server.route("GET", "/manifest.json", zr_testkit::Response::status_only(503));
    EXPECT_EQ(fetch(false).error().kind, ErrorKind::Network);

    server.route("GET", "/manifest.json", zr_testkit::Response::json(manifest_text));
    ASSERT_TRUE(fetch(false));
    EXPECT_EQ(zr_testkit::read_file(cache), manifest_text);  // the body as received

    // A proxy's error page is never cached; the kept copy answers, with a warning.
    auto capture = zr_testkit::LogCapture::install("warn");
    server.route("GET", "/manifest.json", zr_testkit::Response::text("<html>oops</html>"));
    auto fallback = fetch(false);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->versions.front().id, "1");
    EXPECT_EQ(zr_testkit::read_file(cache), manifest_text);
    EXPECT_TRUE(capture->contains("version manifest fetch failed, using the cached copy"));
    capture->clear();
    ASSERT_TRUE(fetch(true));
    EXPECT_TRUE(capture->lines().empty());

    // A damaged copy offline gives its own error.
    zr_testkit::write_file(cache, "{");
    EXPECT_EQ(fetch(true).error().kind, ErrorKind::InvalidJson);
}

TEST(FileSets, GeneratedFilesCancellationAndOfflineChecks) {
    zr_mc_test::Runtime rt;
    zr_testkit::TempDir dir;
    auto game = game_at(dir.path(), "http://127.0.0.1:1/none");
    auto made = dir.path() / "libraries/made.jar";
    zr_testkit::write_file(made, "made");
    zr_net::download::Download generated;
    generated.path = made;
    generated.size = 4;
    generated.expected = zr_net::hash::Checksum{zr_mc_test::sha1_hex("other")};
    auto run = [&](install::InstallContext context, std::vector<zr_net::download::Download> items) {
        return rt.run(install::ensure_files(game, context, install::FileSet{std::move(items), install::InstallStage::Libraries, 4}));
    };
    install::InstallContext context;
    auto capture = zr_testkit::LogCapture::install("warn");
    auto full = run(context, {generated});
    ASSERT_FALSE(full);
    EXPECT_EQ(to_string(full.error()), made.string() + " (created by the mod loader installer) not found");
    EXPECT_TRUE(capture->contains("generated library is missing or damaged"));
    context.check = install::CheckLevel::SizeOnly;
    EXPECT_TRUE(run(context, {generated}));
    EXPECT_TRUE(run(context, {}));

    context.cancel.cancel();
    EXPECT_EQ(run(context, {generated}).error().kind, ErrorKind::Cancelled);

    install::InstallContext offline;
    offline.offline = true;
    std::vector<zr_net::download::Download> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(zr_net::download::Download::from_url("https://x.invalid/" + std::to_string(i), dir.path() / std::to_string(i)));
    items.push_back(zr_net::download::Download::from_url("https://x.invalid/made", made));
    capture->clear();
    auto missing = run(offline, items);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::Offline);
    EXPECT_TRUE(capture->contains("missing=3"));
}

// A set that starts with absent files is handed to the download layer whole; its present files
// further on are still checked there and only the absent and the damaged ones are fetched.
TEST(FileSets, AbsentFirstFilesStillLeavePresentOnesUnfetched) {
    zr_mc_test::Runtime rt;
    zr_testkit::TempDir dir;
    zr_testkit::StandInServer server;
    auto game = game_at(dir.path(), "http://127.0.0.1:1/none");
    std::vector<zr_net::download::Download> items;
    std::set<std::string> expected_targets;
    for (int i = 0; i < 40; ++i) {
        auto name = "f" + std::to_string(i);
        auto bytes = "bytes of " + name;
        server.route("GET", "/" + name, zr_testkit::Response::file(bytes));
        auto path = dir.path() / "libraries" / name;
        if (i >= 20) zr_testkit::write_file(path, i == 30 ? std::string(bytes.size(), 'x') : bytes);
        if (i < 20 || i == 30) expected_targets.insert("/" + name);
        auto item = zr_net::download::Download::with_sha1(server.url("/" + name), path, zr_mc_test::sha1_hex(bytes));
        item.size = bytes.size();
        items.push_back(std::move(item));
    }
    for (auto level : {install::CheckLevel::Full, install::CheckLevel::SizeOnly}) {
        install::InstallContext context;
        context.check = level;
        server.clear_requests();
        auto done = rt.run(install::ensure_files(game, context, install::FileSet{items, install::InstallStage::Libraries, 4}));
        ASSERT_TRUE(done) << to_string(done.error());
        std::set<std::string> targets;
        for (const auto& request : server.requests()) targets.insert(request.path());
        // The damaged file has the right size: only the full check finds it, and the second
        // round finds everything in place.
        EXPECT_EQ(targets, level == install::CheckLevel::Full ? expected_targets : std::set<std::string>{});
    }
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(zr_testkit::read_file(dir.path() / "libraries" / ("f" + std::to_string(i))), "bytes of f" + std::to_string(i));
}

TEST(InstallOffline, OldVersionGetsItsResourcesCopyFromLocalFiles) {
    zr_mc_test::Runtime rt;
    zr_testkit::TempDir dir;
    auto game = game_at(dir.path(), "http://127.0.0.1:1/none");
    auto root = dir.path();
    const std::string bytes = "sound";
    const auto hash = zr_mc_test::sha1_hex(bytes);
    zr_testkit::write_file(root / "assets/indexes/pre-1.6.json",
                           R"({"map_to_resources":true,"objects":{"sound/a.ogg":{"hash":")" + hash + R"(","size":5}}})");
    zr_testkit::write_file(root / "assets/objects" / hash.substr(0, 2) / hash, bytes);
    zr_testkit::write_file(root / "versions/old/old.jar", "jar");
    auto version = version::resolve::merge_chain(
        {version::model::parse_version_json(R"({"id":"old","mainClass":"M","assets":"pre-1.6"})", "old").value()});
    ASSERT_TRUE(version);

    install::InstallContext context;
    context.offline = true;
    context.java_setting = {zr_mc::instance::JavaSetting::Custom{zr_mc_test::system_jdk().string()}};
    auto capture = zr_testkit::LogCapture::install("warn");
    auto without_folder = rt.run(install::install_version(game, context, *version));
    ASSERT_TRUE(without_folder) << to_string(without_folder.error());
    EXPECT_TRUE(capture->contains("no game directory given; skipping resources copy"));
    EXPECT_EQ(without_folder->asset_layout.mode, install::assets::LegacyMode::Resources);

    context.game_dir = root / "instance/minecraft";
    auto with_folder = rt.run(install::install_version(game, context, *version));
    ASSERT_TRUE(with_folder) << to_string(with_folder.error());
    EXPECT_EQ(zr_testkit::read_file(root / "instance/minecraft/resources/sound/a.ogg"), bytes);
    EXPECT_EQ(with_folder->class_path, (std::vector<fs::path>{root / "versions/old/old.jar"}));

    // Without its jar and without an address for it: offline says so, online it is not found.
    fs::remove(root / "versions/old/old.jar");
    EXPECT_EQ(rt.run(install::install_version(game, context, *version)).error().kind, ErrorKind::Offline);
    context.offline = false;
    EXPECT_EQ(rt.run(install::install_version(game, context, *version)).error().kind, ErrorKind::NotFound);
    context.cancel.cancel();
    EXPECT_EQ(rt.run(install::install_version(game, context, *version)).error().kind, ErrorKind::Cancelled);
}
