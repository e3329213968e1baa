// Installing a generated version end to end against a loopback stand-in of the game's servers.
#include "../java_support.hpp"
#include "../runtime_stand_in.hpp"
#include "../support.hpp"
#include "fake_version.hpp"

#include <zr_mc/game_paths.hpp>
#include <zr_mc/install/install.hpp>
#include <zr_mc/install/space.hpp>
#include <zr_mc/paths.hpp>
#include <zr_mc/version/manifest.hpp>
#include <zr_mc/version/resolve.hpp>
#include <zr_net/hash.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/log_capture.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace fs = std::filesystem;
using namespace zr_mc;
using zr_testkit::StandInServer;

namespace {

constexpr std::size_t object_count = 3000;

paths::GamePaths game_for(const StandInServer& server, const fs::path& root) {
    zr_net::client::ClientConfig config;
    config.user_agent = "ZorvantaLauncher/0.0.0-test";
    config.connect_timeout = std::chrono::seconds(2);
    config.read_timeout = std::chrono::seconds(5);
    config.retries = 3;
    auto client = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(5)).value();
    client.keep_partial = true;  // a broken transfer resumes where it stopped
    paths::GamePaths game;
    game.data_dir = root;
    game.platform = {paths::OsKind::Linux, paths::Arch::X86_64, "Linux 6.1.0", "6.1.0"};
    game.client = std::make_shared<const zr_net::client::HttpClient>(std::move(client));
    game.servers.version_manifest = server.url("/mc/game/version_manifest_v2.json");
    game.servers.asset_objects = server.url("/objects");
    game.servers.libraries = server.url("/no-library-server");
    game.servers.maven_central = server.url("/no-maven");
    game.java_runtime_index_url = server.url("/all.json");
    return game;
}

// The machine's JDK as the instance's own Java: no runtime to fetch.
install::InstallContext with_system_java() {
    install::InstallContext context;
    context.java_setting = {zr_mc::instance::JavaSetting::Custom{zr_mc_test::system_jdk().string()}};
    return context;
}

boost::asio::awaitable<std::expected<install::InstallOutcome, Error>> install_from(
    const paths::GamePaths& game, install::InstallContext context, const version::manifest::VersionManifest* manifest,
    std::string id) {
    auto resolved = co_await version::resolve::resolve_version(game, id, manifest);
    if (!resolved) co_return std::unexpected(resolved.error());
    co_return co_await install::install_version(game, context, *resolved);
}

boost::asio::awaitable<std::expected<install::InstallOutcome, Error>> fetch_and_install(
    const paths::GamePaths& game, install::InstallContext context, std::string id) {
    auto manifest = co_await version::manifest::fetch_version_manifest(game, context.offline);
    if (!manifest) co_return std::unexpected(manifest.error());
    co_return co_await install_from(game, context, &*manifest, id);
}

// Every file of the version that sits under its final name holds exactly its bytes.
void expect_store_consistent(const fs::path& root, const zr_mc_e2e::FakeVersion& version, std::size_t* present = nullptr) {
    std::size_t found = 0;
    for (const auto& [hash, bytes] : version.objects) {
        auto path = paths::asset_object_path(root, hash).value();
        if (!fs::exists(path)) continue;
        ++found;
        ASSERT_TRUE(zr_net::hash::file_matches_blocking(path, bytes.size(), zr_net::hash::Checksum{hash}, zr_net::hash::VerifyMode::Full))
            << path;
    }
    for (const auto& file : version.files) {
        if (!file.path.starts_with("/libraries/")) continue;
        auto path = root / "libraries" / file.path.substr(11);
        if (fs::exists(path)) {
            EXPECT_EQ(zr_testkit::read_file(path), file.bytes) << path;
        }
    }
    if (present) *present = found;
}

}  // namespace

TEST(InstallEndToEnd, SecondInstallMakesNoRequestsAndOfflineOnlyChecks) {
    zr_mc_test::Runtime rt;
    zr_testkit::TempDir dir;
    StandInServer server;
    auto version = zr_mc_e2e::make_fake_version(server.origin(), object_count, 300'000);
    zr_mc_e2e::serve(server, version);
    // The version asks for the launcher's runtime of its component: a real one, made with jlink.
    auto build = zr_mc_test::serve_folder(server, zr_mc_test::jlink_image(), "delta");
    server.route("GET", "/all.json",
                 zr_testkit::Response::json(zr_mc_test::index_for("java-runtime-delta", build.manifest, "21.0.3")));
    auto game = game_for(server, dir.path());
    std::vector<install::InstallStage> stages;
    install::InstallContext context;
    context.concurrency = 8;
    context.progress = std::make_shared<std::function<void(const install::InstallProgress&)>>(
        [&stages](const install::InstallProgress& p) {
            if (stages.empty() || stages.back() != p.stage) stages.push_back(p.stage);
        });

    auto manifest = rt.run(version::manifest::fetch_version_manifest(game, false));
    ASSERT_TRUE(manifest) << to_string(manifest.error());
    auto resolved = rt.run(version::resolve::resolve_version(game, version.id, &*manifest));
    ASSERT_TRUE(resolved);
    auto missing_before = rt.run(install::space::version_missing_bytes(game, *resolved, game.platform, {}));
    ASSERT_TRUE(missing_before) << to_string(missing_before.error());
    std::uint64_t expected_missing = 0;  // everything but the version file, the index and the manifest
    for (const auto& file : version.files)
        if (!file.path.starts_with("/v1/") && !file.path.starts_with("/indexes/")) expected_missing += file.bytes.size();
    EXPECT_EQ(*missing_before, expected_missing);
    auto first = rt.run(install_from(game, context, &*manifest, version.id));
    ASSERT_TRUE(first) << to_string(first.error());
    EXPECT_GE(server.requests().size(), version.files.size());
    using S = install::InstallStage;
    EXPECT_EQ(stages, (std::vector<S>{S::Metadata, S::Java, S::Libraries, S::Assets, S::Client, S::Natives, S::Done}));
    EXPECT_EQ(zr_testkit::read_file(first->client_jar), version.files[version.files.size() - 3].bytes);
    EXPECT_TRUE(fs::is_regular_file(first->natives_dir / "liblwjgl.so"));
    EXPECT_TRUE(fs::is_regular_file(first->natives_dir / "libopenal.so.1"));
    EXPECT_FALSE(fs::exists(first->natives_dir / "META-INF"));
    EXPECT_EQ(first->logging_config, dir.path() / "assets/log_configs/client-1.12.xml");
    EXPECT_EQ(first->class_path.size(), 4u);  // small, big, the natives jar and the client jar
    EXPECT_EQ(first->class_path.back(), first->client_jar);
    std::size_t present = 0;
    expect_store_consistent(dir.path(), version, &present);
    EXPECT_EQ(present, version.object_count);
    EXPECT_EQ(first->timings.stages().size(), 6u);
    ASSERT_TRUE(first->java.managed);
    EXPECT_EQ(first->java.managed->first, "java-runtime-delta");
    EXPECT_TRUE(first->java.path.string().starts_with((dir.path() / "runtimes").string())) << first->java.path;
    EXPECT_EQ(std::system(("'" + first->java.path.string() + "' -version >/dev/null 2>&1").c_str()), 0);

    EXPECT_EQ(rt.run(install::space::version_missing_bytes(game, *resolved, game.platform, {})).value(), 0u);
    server.clear_requests();
    auto second = rt.run(install_from(game, context, &*manifest, version.id));
    ASSERT_TRUE(second) << to_string(second.error());
    // At the full check level only the runtime index is asked again, for a newer build.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path(), "/all.json");
    EXPECT_EQ(second->natives_dir, first->natives_dir);
    EXPECT_EQ(second->java.path, first->java.path);
    server.clear_requests();
    auto lighter = context;
    lighter.check = install::CheckLevel::SizeOnly;
    auto third = rt.run(install_from(game, lighter, &*manifest, version.id));
    ASSERT_TRUE(third) << to_string(third.error());
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_EQ(third->java.path, first->java.path);

    // The instance's own 32-bit Java: libraries and natives follow its architecture.
    auto home = dir.path() / "java32";
    zr_mc_test::fake_java(home / "bin" / "java", "    java.version = 1.8.0_402\n    os.arch = x86");
    auto own_java = context;
    own_java.java_setting = {zr_mc::instance::JavaSetting::Custom{home.string()}};
    auto narrow = rt.run(install_from(game, own_java, &*manifest, version.id));
    ASSERT_TRUE(narrow) << to_string(narrow.error());
    EXPECT_EQ(narrow->java.path, home / "bin" / "java");
    EXPECT_EQ(narrow->platform.arch, version::rules::Arch::X86);
    EXPECT_NE(narrow->natives_dir, first->natives_dir);

    // A loader profile that runs its parent's jar gets its own jar as a link to it; the next
    // install finds it in place.
    zr_testkit::write_file(dir.path() / "versions/loader-1/loader-1.json",
                           R"({"id":"loader-1","inheritsFrom":"fake-1","jar":"fake-1","mainClass":"loader.Main","libraries":[]})");
    auto loader = rt.run(install_from(game, context, &*manifest, "loader-1"));
    ASSERT_TRUE(loader) << to_string(loader.error());
    EXPECT_EQ(loader->client_jar, dir.path() / "versions/loader-1/loader-1.jar");
    EXPECT_TRUE(fs::equivalent(loader->client_jar, first->client_jar));
    EXPECT_NE(loader->natives_dir, first->natives_dir);  // another version id, another folder
    EXPECT_EQ(loader->class_path.back(), loader->client_jar);

    // Offline, with the server gone: the kept manifest and presence checks only.
    server.stop();
    auto capture = zr_testkit::LogCapture::install("info");
    context.offline = true;
    auto offline = rt.run(fetch_and_install(game, context, version.id));
    ASSERT_TRUE(offline) << to_string(offline.error());
    EXPECT_EQ(offline->java.path, first->java.path);  // the installed runtime, not fetched
    EXPECT_TRUE(capture->contains("offline=true"));

    // Offline with an object gone: the offline error, nothing fetched.
    fs::remove(paths::asset_object_path(dir.path(), version.objects.begin()->first).value());
    auto missing = rt.run(fetch_and_install(game, context, version.id));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::Offline);
    EXPECT_TRUE(capture->contains("files missing in offline mode"));
}

TEST(InstallEndToEnd, CutDownloadResumesAndBadChecksumLeavesNothing) {
    zr_mc_test::Runtime rt;
    zr_testkit::TempDir dir;
    StandInServer server;
    auto version = zr_mc_e2e::make_fake_version(server.origin(), 200, 2'000'000);
    const std::string big = "/libraries/com/example/big/1.0/big-1.0.jar";
    const std::string small = "/libraries/com/example/small/1.0/small-1.0.jar";
    zr_mc_e2e::serve(server, version, {.cut_once = {big}, .corrupt = {}});
    auto game = game_for(server, dir.path());
    auto context = with_system_java();
    auto installed = rt.run(fetch_and_install(game, context, version.id));
    ASSERT_TRUE(installed) << to_string(installed.error());
    std::vector<std::string> ranges;
    for (const auto& request : server.requests())
        if (request.path() == big) ranges.push_back(request.header("Range").value_or(""));
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1], "bytes=1000000-");  // the second request continues the cut body
    expect_store_consistent(dir.path(), version);

    // A library whose bytes do not match its digest fails the install; its final name is
    // never written.
    zr_testkit::TempDir other;
    StandInServer corrupt_server;
    auto corrupt_version = zr_mc_e2e::make_fake_version(corrupt_server.origin(), 50, 100'000);
    zr_mc_e2e::serve(corrupt_server, corrupt_version, {.cut_once = {}, .corrupt = {small}});
    auto corrupt_game = game_for(corrupt_server, other.path());
    auto failed = rt.run(fetch_and_install(corrupt_game, context, corrupt_version.id));
    ASSERT_FALSE(failed);
    EXPECT_NE(to_string(failed.error()).find("checksum"), std::string::npos) << to_string(failed.error());
    auto destination = other.path() / "libraries/com/example/small/1.0/small-1.0.jar";
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_FALSE(fs::exists(fs::path(destination.string() + ".part")));
    expect_store_consistent(other.path(), corrupt_version);
}

namespace {

// Runs inside a private mount namespace with a 2 MiB tmpfs on `folder`.
void install_onto_full_disk(const fs::path& folder) {
    ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=2m"), 0) << std::strerror(errno);
    zr_mc_test::Runtime rt;
    StandInServer server;
    auto version = zr_mc_e2e::make_fake_version(server.origin(), object_count, 300'000);
    zr_mc_e2e::serve(server, version);
    auto game = game_for(server, folder);
    auto context = with_system_java();
    context.concurrency = 4;
    auto result = rt.run(fetch_and_install(game, context, version.id));
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is_disk_full()) << to_string(result.error());
    EXPECT_LT(server.requests().size(), version.files.size());  // the set stopped early
    expect_store_consistent(folder, version);
}

}  // namespace

TEST(InstallEndToEnd, FullDiskStopsWithTheDiskFullError) {
    if (const char* folder = std::getenv("ZR_MC_FULL_DISK_FOLDER")) {
        install_onto_full_disk(folder);
        return;
    }
    if (std::system("unshare -Urm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "private mount namespaces are not available here";
    zr_testkit::TempDir dir;
    auto self = fs::read_symlink("/proc/self/exe");
    auto command = "ZR_MC_FULL_DISK_FOLDER='" + dir.path().string() + "' unshare -Urm '" + self.string() +
                   "' --gtest_filter=InstallEndToEnd.FullDiskStopsWithTheDiskFullError --gtest_brief=1";
    EXPECT_EQ(std::system(command.c_str()), 0);
}
