#include "zr_mc/java/choice.hpp"
#include "zr_mc/java/prelaunch.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/version/resolve.hpp"

#include "java_support.hpp"
#include "runtime_stand_in.hpp"

#include <zr_json/strict.hpp>
#include <zr_net/client.hpp>
#include <zr_net/hash.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/log_capture.hpp>
#include <zr_testkit/stand_in_server.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"

namespace fs = std::filesystem;
using namespace zr_mc::java;
using namespace zr_mc::java::runtime;
using zr_mc::java::managed::swap_staged_runtime;
using zr_mc::java::managed::recover_interrupted_swap;
using zr_testkit::Response;
using zr_testkit::StandInServer;
using zr_testkit::TempDir;
using zr_mc_test::index_for;
using zr_mc_test::jlink_image;
using zr_mc_test::serve_folder;

namespace {

using zr_mc::loaders::LoaderKind;
using Setting = zr_mc::instance::JavaSetting;

// A resolved version whose `javaVersion` is the given one.
zr_mc::version::resolve::ResolvedVersion needing(std::optional<JavaVersionInfo> java_version) {
    zr_mc::version::resolve::ResolvedVersion version;
    version.java_version = std::move(java_version);
    return version;
}

Setting custom_java(const fs::path& path) { return Setting{Setting::Custom{path.string()}}; }

std::string sha1_of(std::string_view bytes) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

fs::path fixtures() { return fs::path(std::getenv("ZR_FIXTURES_DIR")); }

GamePaths game_for(const fs::path& data_dir, const StandInServer* server,
                   zr_mc::paths::Arch arch = zr_mc::paths::Arch::X86_64) {
    GamePaths game;
    game.data_dir = data_dir;
    game.platform = {zr_mc::paths::OsKind::Linux, arch, "test"};
    zr_net::client::ClientConfig config;
    config.user_agent = "zorvanta-test";
    config.connect_timeout = std::chrono::seconds(2);
    config.read_timeout = std::chrono::seconds(5);
    config.retries = 0;
    game.client = std::make_shared<zr_net::client::HttpClient>(
        zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(5)).value());
    game.java_runtime_index_url = server ? server->url("/all.json") : "http://127.0.0.1:9/all.json";
    return game;
}


std::size_t requests_under(const StandInServer& server, std::string_view prefix) {
    auto all = server.requests();
    return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](const zr_testkit::Request& request) {
        return request.path().starts_with(prefix);
    }));
}

void make_runtime_folder(const fs::path& folder, const std::string& version, const std::string& sha1) {
    zr_testkit::write_file(folder / "bin" / "java", "#!/bin/sh\n");
    zr_testkit::write_file(folder / marker_file_name,
                           marker_json(RuntimeMarker{"java-runtime-delta", "linux", version, sha1}));
}

}  // namespace

TEST(RuntimeIndex, ReadsMojangsIndexAndDropsOnlyBadEntries) {
    auto index = parse_runtime_index(zr_testkit::read_file(fixtures() / "java-runtime" / "all.json"));
    ASSERT_TRUE(index.has_value()) << zr_mc::to_string(index.error());
    ASSERT_TRUE(index->contains("linux"));
    ASSERT_FALSE(index->at("linux").at("java-runtime-delta").empty());
    EXPECT_EQ(index->at("linux").at("jre-legacy").front().version.name.substr(0, 2), "8u");
    EXPECT_TRUE(index->at("gamecore").at("jre-legacy").empty());

    auto mixed = parse_runtime_index(R"({"linux":{"c":[
        {"manifest":{"sha1":"a","size":-1,"url":"u"},"version":{"name":"1","released":"r"}},
        {"manifest":{"sha1":"b","size":2,"url":"u"},"version":{"name":"2","released":"r"},"extra":1},
        {"manifest":{"sha1":"c","size":1.5,"url":"u"},"version":{"name":"3","released":"r"}},
        {"manifest":{"sha1":"d","size":4,"url":"u"},"version":{"name":"4"}},
        {"manifest":{"sha1":"e","sha1":"e","size":5,"url":"u"},"version":{"name":"5","released":"r"}},
        [["f",6,"u"],["6","r"]],
        7],
        "bad":[1,2]},"linux":{"c":[], "d":[]}, "mac-os":{"c":[]}})");
    ASSERT_TRUE(mixed.has_value()) << zr_mc::to_string(mixed.error());
    EXPECT_TRUE(mixed->at("linux").at("c").empty()) << "a repeated platform keeps its last value";
    auto kept = parse_runtime_index(R"({"linux":{"c":[
        {"manifest":{"sha1":"a","size":-1,"url":"u"},"version":{"name":"1","released":"r"}},
        {"manifest":{"sha1":"b","size":2,"url":"u"},"version":{"name":"2","released":"r"},"extra":1},
        {"manifest":{"sha1":"e","sha1":"e","size":5,"url":"u"},"version":{"name":"5","released":"r"}},
        [["f",6,"u"],["6","r"]]], "bad":[1,2]}})");
    ASSERT_TRUE(kept.has_value());
    const auto& list = kept->at("linux").at("c");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].manifest.sha1, "b");
    EXPECT_EQ(list[1].manifest.sha1, "f");
    EXPECT_TRUE(kept->at("linux").at("bad").empty());

    for (std::string_view broken : {R"({"linux":{"c":null}})", R"({"linux":[]})", "<html>proxy error</html>",
                                    R"({"linux":{}} x)"}) {
        SCOPED_TRACE(broken);
        auto failed = parse_runtime_index(broken);
        ASSERT_FALSE(failed.has_value());
        EXPECT_TRUE(zr_mc::to_string(failed.error()).starts_with("invalid JSON in Java runtime index: "));
    }
}

TEST(RuntimeManifest, StrictReadingOfMojangsFileList) {
    auto manifest =
        parse_runtime_manifest(zr_testkit::read_file(fixtures() / "java-runtime" / "manifest-jre-legacy-1.8.0_202-linux-x64.json"));
    ASSERT_TRUE(manifest.has_value()) << zr_mc::to_string(manifest.error());
    EXPECT_EQ(manifest->files.size(), 391u);
    const auto& link = manifest->files.at("lib/amd64/server/libjsig.so");
    EXPECT_EQ(link.type, "link");
    EXPECT_EQ(link.target, "../libjsig.so");
    EXPECT_TRUE(link_stays_inside("lib/amd64/server/libjsig.so", *link.target));
    EXPECT_TRUE(manifest->files.at("bin/java").executable);
    EXPECT_EQ(manifest->files.at("COPYRIGHT").downloads->raw.size, 3244u);

    EXPECT_TRUE(parse_runtime_manifest("{}")->files.empty());
    EXPECT_FALSE(parse_runtime_manifest(R"({"files":{"a":{"type":"file"}}})")->files.at("a").executable);
    EXPECT_EQ(parse_runtime_manifest(R"({"files":{"a":{"type":"file"},"a":{"type":"directory"}}})")->files.at("a").type,
              "directory");
    const char* broken[] = {
        R"({"files":{"a":{"type":"file","executable":null}}})",
        R"({"files":{"a":{"type":"file","downloads":{"lzma":{"sha1":"x","size":1,"url":"u"}}}}})",
        R"({"files":{"a":{"executable":true}}})",
        R"({"files":{"a":{"type":"file","type":"file"}}})",
        R"({"files":{},"files":{}})",
        R"({"files":{"a":{"type":"file","downloads":{"raw":{"sha1":"x","size":-2,"url":"u"}}}}})",
        R"({"files":[]})",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        auto failed = parse_runtime_manifest(text);
        ASSERT_FALSE(failed.has_value());
        EXPECT_TRUE(zr_mc::to_string(failed.error()).starts_with("invalid JSON in Java runtime manifest: "));
    }
}

TEST(RuntimeIndex, FetchFallsBackToTheByteExactCache) {
    zr_mc_test::Runtime runtime;
    TempDir data;
    StandInServer server;
    auto body = zr_testkit::read_file(fixtures() / "java-runtime" / "all.json");
    auto capture = zr_testkit::LogCapture::install("warn");

    auto offline_empty = runtime.run(fetch_runtime_index(game_for(data.path(), &server), true));
    ASSERT_FALSE(offline_empty.has_value());
    EXPECT_EQ(offline_empty.error().kind, zr_mc::ErrorKind::Offline);
    EXPECT_TRUE(capture->lines().empty());
    auto online_empty = runtime.run(fetch_runtime_index(game_for(data.path(), nullptr), false));
    ASSERT_FALSE(online_empty.has_value());
    EXPECT_EQ(online_empty.error().kind, zr_mc::ErrorKind::Network) << "the network error, not the offline kind";

    server.route("GET", "/all.json", Response::json(body));
    ASSERT_TRUE(runtime.run(fetch_runtime_index(game_for(data.path(), &server), false)).has_value());
    EXPECT_EQ(zr_testkit::read_file(runtime_index_cache_path(data.path())), body);

    server.route("GET", "/all.json", Response::text("<html>proxy error</html>"));
    capture->clear();
    auto cached = runtime.run(fetch_runtime_index(game_for(data.path(), &server), false));
    ASSERT_TRUE(cached.has_value());
    EXPECT_TRUE(cached->contains("linux"));
    EXPECT_EQ(zr_testkit::read_file(runtime_index_cache_path(data.path())), body) << "a bad body is never cached";
    ASSERT_EQ(capture->lines().size(), 1u);
    EXPECT_NE(capture->lines()[0].find("Java runtime index fetch failed, trying the cache"), std::string::npos);
    EXPECT_FALSE(runtime.run(download_runtime_index(game_for(data.path(), &server))).has_value());

    zr_testkit::write_file(runtime_index_cache_path(data.path()), "{damaged");
    auto damaged = runtime.run(fetch_runtime_index(game_for(data.path(), nullptr), false));
    ASSERT_FALSE(damaged.has_value());
    EXPECT_EQ(damaged.error().kind, zr_mc::ErrorKind::InvalidJson) << "the cache's error, not the network's";
}

TEST(EnsureRuntime, InstallsAJlinkRuntimeThatRunsThenFetchesNothingMore) {
    zr_mc_test::Runtime runtime;
    TempDir data;
    StandInServer server;
    auto build = serve_folder(server, jlink_image(), "one", {{"bin/java-again", "java"}});
    server.route("GET", "/all.json", Response::json(index_for("java-runtime-delta", build.manifest, "17.0.1")));
    auto game = game_for(data.path(), &server);

    auto java = runtime.run(ensure_runtime(game, "java-runtime-delta", {}));
    ASSERT_TRUE(java.has_value()) << zr_mc::to_string(java.error());
    auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
    EXPECT_EQ(java->path, folder / "bin" / "java");
    EXPECT_EQ(java->managed, std::make_pair(std::string("java-runtime-delta"), std::string("linux")));
    EXPECT_EQ(java->vendor, "Mojang");
    EXPECT_EQ(java->major, 17u);
    EXPECT_EQ(fs::read_symlink(folder / "bin" / "java-again"), fs::path("java"));
    EXPECT_EQ(zr_testkit::read_file(folder / manifest_file_name), build.manifest_text);
    auto probed = runtime.run(detect::probe_java(java->path));
    ASSERT_TRUE(probed.has_value()) << zr_mc::to_string(probed.error());
    EXPECT_EQ(probed->major, 17u);

    auto files_before = requests_under(server, "/files/");
    auto manifests_before = requests_under(server, "/manifest/");
    auto again = runtime.run(ensure_runtime(game, "java-runtime-delta", {}));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(requests_under(server, "/files/"), files_before);
    EXPECT_EQ(requests_under(server, "/manifest/"), manifests_before);

    auto index_before = requests_under(server, "/all.json");
    EnsureOptions prefer;
    prefer.prefer_installed = true;
    ASSERT_TRUE(runtime.run(ensure_runtime(game, "java-runtime-delta", prefer)).has_value());
    EXPECT_EQ(requests_under(server, "/all.json"), index_before) << "the cached index serves";

    // A deleted executable is repaired in place.
    fs::remove(folder / "bin" / "java");
    ASSERT_TRUE(runtime.run(ensure_runtime(game, "java-runtime-delta", {})).has_value());
    EXPECT_TRUE(fs::is_regular_file(folder / "bin" / "java"));
    EXPECT_NE(fs::status(folder / "bin" / "java").permissions() & fs::perms::owner_exec, fs::perms::none);

    auto installed = runtime.run(installed_runtime(data.path(), game.platform, "java-runtime-delta"));
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(installed->version, "17.0.1");
    auto listed = managed::list_managed_runtimes(data.path(), zr_mc::paths::OsKind::Linux);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].component, "java-runtime-delta");
    EXPECT_EQ(listed[0].manifest_sha1, build.manifest.sha1);
}

TEST(EnsureRuntime, ANewerBuildIsStagedWithUnchangedFilesSeededThenSwappedIn) {
    zr_mc_test::Runtime runtime;
    TempDir data;
    TempDir second;
    StandInServer server;
    auto first = serve_folder(server, jlink_image(), "one");
    server.route("GET", "/all.json", Response::json(index_for("java-runtime-delta", first.manifest, "17.0.1")));
    auto game = game_for(data.path(), &server);
    ASSERT_TRUE(runtime.run(ensure_runtime(game, "java-runtime-delta", {})).has_value());

    fs::copy(jlink_image(), second.path() / "image", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    zr_testkit::write_file(second.path() / "image" / "extra.txt", "new in this build");
    auto next = serve_folder(server, second.path() / "image", "two");
    server.route("GET", "/all.json", Response::json(index_for("java-runtime-delta", next.manifest, "17.0.2")));

    EnsureOptions prefer;
    prefer.prefer_installed = true;
    auto kept = runtime.run(ensure_runtime(game, "java-runtime-delta", prefer));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->version, "17.0.1") << "prefer_installed leaves the new build to the updater";

    auto capture = zr_testkit::LogCapture::install("info");
    auto updated = runtime.run(ensure_runtime(game, "java-runtime-delta", {}));
    ASSERT_TRUE(updated.has_value()) << zr_mc::to_string(updated.error());
    EXPECT_EQ(updated->version, "17.0.2");
    auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
    EXPECT_EQ(zr_testkit::read_file(folder / "extra.txt"), "new in this build");
    EXPECT_FALSE(fs::exists(fs::path(folder.string() + ".next")));
    EXPECT_FALSE(fs::exists(fs::path(folder.string() + ".old")));
    EXPECT_EQ(requests_under(server, "/files/two/"), 1u) << "only the changed file is fetched";
    EXPECT_TRUE(capture->contains("Java runtime update staged"));
    EXPECT_TRUE(capture->contains("Java runtime updated"));
    EXPECT_TRUE(runtime.run(detect::probe_java(updated->path)).has_value());
}

TEST(RuntimeSwap, EveryHalfFinishedStateRecoversToAWorkingRuntime) {
    struct Case {
        const char* name;
        bool folder, next_complete, next_partial, old, gone;
        std::optional<std::string> version_after;  // none: no runtime folder
    };
    const Case cases[] = {
        {"half-swapped with a complete staged build", false, true, false, true, false, "2"},
        {"half-swapped with an incomplete staged build", false, false, true, true, false, "1"},
        {"swapped, not cleaned", true, false, false, true, false, "2"},
        {"being removed", false, false, false, false, true, std::nullopt},
        {"interrupted staging is left alone", true, false, true, false, false, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data;
        auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
        auto next = fs::path(folder.string() + ".next");
        auto old = fs::path(folder.string() + ".old");
        auto gone = fs::path(folder.string() + ".gone");
        if (c.folder) make_runtime_folder(folder, "2", "b");
        if (c.next_complete) make_runtime_folder(next, "2", "b");
        if (c.next_partial) zr_testkit::write_file(next / "bin" / "java", "partial");
        if (c.old) make_runtime_folder(old, "1", "a");
        if (c.gone) make_runtime_folder(gone, "0", "z");
        ASSERT_TRUE(recover_interrupted_swap(folder).has_value());
        EXPECT_FALSE(fs::exists(old));
        EXPECT_FALSE(fs::exists(gone));
        auto marker = managed::read_marker_blocking(folder);
        EXPECT_EQ(marker ? std::optional(marker->version) : std::nullopt, c.version_after);
        if (c.next_partial) {
            EXPECT_TRUE(fs::exists(next / "bin" / "java")) << "a staging folder without a marker stays";
        }
    }
}

TEST(RuntimeSwap, SwapsAStagedBuildAndReportsWhenNothingIsStaged) {
    TempDir data;
    auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
    auto next = fs::path(folder.string() + ".next");
    make_runtime_folder(folder, "1", "a");
    EXPECT_EQ(swap_staged_runtime(folder)->kind, SwapOutcome::Kind::NothingStaged);
    zr_testkit::write_file(next / marker_file_name, "{damaged");
    EXPECT_EQ(swap_staged_runtime(folder)->kind, SwapOutcome::Kind::NothingStaged);
    EXPECT_EQ(managed::read_marker_blocking(folder)->version, "1");
    make_runtime_folder(next, "2", "b");
    auto swapped = swap_staged_runtime(folder);
    ASSERT_TRUE(swapped.has_value());
    EXPECT_EQ(swapped->kind, SwapOutcome::Kind::Swapped);
    EXPECT_EQ(swapped->version, "2");
    EXPECT_EQ(managed::read_marker_blocking(folder)->version, "2");
    EXPECT_FALSE(fs::exists(next));
    EXPECT_FALSE(fs::exists(fs::path(folder.string() + ".old")));
    // With no runtime folder the recovery itself moves the staged build in.
    fs::remove_all(folder);
    make_runtime_folder(next, "3", "c");
    EXPECT_EQ(swap_staged_runtime(folder)->kind, SwapOutcome::Kind::NothingStaged);
    EXPECT_EQ(managed::read_marker_blocking(folder)->version, "3");
}

TEST(RuntimeInstall, RefusesPathsAndLinksThatLeaveTheRuntimeFolder) {
    zr_mc_test::Runtime runtime;
    TempDir data;
    StandInServer server;
    auto game = game_for(data.path(), &server);
    struct Case {
        const char* name;
        std::string manifest;
    };
    const Case cases[] = {
        {"parent folder in a path", R"({"files":{"a":{"type":"directory"},"../escape":{"type":"directory"}}})"},
        {"absolute path", R"({"files":{"/etc/x":{"type":"directory"}}})"},
        {"absolute link target", R"({"files":{"bin/l":{"type":"link","target":"/etc/passwd"}}})"},
        {"link climbing out", R"({"files":{"bin/l":{"type":"link","target":"../../outside"}}})"},
        {"link chain through a dot link",
         R"({"files":{"c":{"type":"link","target":"."},"d/l":{"type":"link","target":"../c/c/c/../.."}}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = data.path() / c.name / "rt";
        auto manifest = parse_runtime_manifest(c.manifest);
        ASSERT_TRUE(manifest.has_value());
        auto result = runtime.run(install_runtime_files({}, folder, game, *manifest, {}, CheckLevel::Full));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, zr_mc::ErrorKind::InvalidData) << zr_mc::to_string(result.error());
        EXPECT_FALSE(fs::exists(folder.parent_path() / "outside"));
    }
    EXPECT_TRUE(server.requests().empty());

    // Links inside are made, replacing whatever stands in their way; a right link is kept.
    auto folder = data.path() / "ok";
    zr_testkit::write_file(folder / "lib" / "real.so", "x");
    fs::create_directories(folder / "lib" / "was-folder" / "inner");
    zr_testkit::write_file(folder / "lib" / "was-file", "x");
    fs::create_symlink("real.so", folder / "lib" / "kept");
    auto manifest = parse_runtime_manifest(R"({"files":{
        "lib/was-folder":{"type":"link","target":"real.so"},
        "lib/was-file":{"type":"link","target":"real.so"},
        "lib/kept":{"type":"link","target":"real.so"},
        "deep/new/l":{"type":"link","target":"../../lib/real.so"},
        "odd":{"type":"socket"}}})");
    ASSERT_TRUE(runtime.run(install_runtime_files({}, folder, game, *manifest, {}, CheckLevel::Full)).has_value());
    for (const char* link : {"lib/was-folder", "lib/was-file", "lib/kept", "deep/new/l"}) {
        SCOPED_TRACE(link);
        EXPECT_TRUE(fs::is_symlink(folder / link));
        EXPECT_EQ(zr_testkit::read_file(folder / link), "x");
    }
}

TEST(RuntimeStore, PlatformKeysMajorsAndRuntimePaths) {
    using HostArch = zr_mc::paths::Arch;
    using zr_mc::paths::OsKind;
    EXPECT_EQ(platform_key({OsKind::Linux, HostArch::X86_64, ""}), std::vector<std::string>{"linux"});
    EXPECT_TRUE(platform_key({OsKind::Linux, HostArch::Aarch64, ""}).empty());
    EXPECT_EQ(platform_key({OsKind::Windows, HostArch::Aarch64, ""}),
              (std::vector<std::string>{"windows-arm64", "windows-x64", "windows-x86"}));
    EXPECT_EQ(platform_key({OsKind::MacOs, HostArch::Aarch64, ""}), (std::vector<std::string>{"mac-os-arm64", "mac-os"}));

    const std::tuple<std::string_view, std::string_view, std::uint32_t> majors[] = {
        {"\"1.8.0_51\"", "jre-legacy", 8}, {"17.0.8", "java-runtime-gamma", 17}, {"8u51", "jre-legacy", 8},
        {"", "java-runtime-delta", 21}, {"", "something-new", 8}, {"", "java-runtime-epsilon", 25}};
    for (auto [version, component, major] : majors) {
        SCOPED_TRACE(std::string(component) + " " + std::string(version));
        EXPECT_EQ(managed_java("/r", OsKind::Linux, component, "linux", version).major, major);
    }
    EXPECT_EQ(managed_java("/r", OsKind::Linux, "c", "mac-os-arm64", "1").arch, Arch::Aarch64);

    TempDir data;
    auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
    EXPECT_EQ(runtime_java_path(folder, OsKind::MacOs), folder / "jre.bundle" / "Contents" / "Home" / "bin" / "java");
    zr_testkit::write_file(folder / "bin" / "java", "");
    EXPECT_EQ(runtime_java_path(folder, OsKind::MacOs), folder / "bin" / "java");
    auto inside = is_managed_runtime_path(data.path(), folder / "bin" / "java");
    EXPECT_EQ(inside, std::make_pair(std::string("java-runtime-delta"), std::string("linux")));
    EXPECT_FALSE(is_managed_runtime_path(data.path(), fs::path(folder.string() + ".next") / "bin" / "java"));
    EXPECT_FALSE(is_managed_runtime_path(data.path(), folder));
    EXPECT_FALSE(is_managed_runtime_path(data.path(), "/usr/bin/java"));
    EXPECT_FALSE(runtime_dir(data.path(), "..", "linux").has_value());
    EXPECT_FALSE(runtime_dir(data.path(), "java-runtime-delta", "a/b").has_value());

    EXPECT_EQ(parse_marker(R"({"component":"c","platform":"p","version":"v","manifestSha1":"s","x":1})"),
              (RuntimeMarker{"c", "p", "v", "s"}));
    EXPECT_EQ(parse_marker(R"(["c","p","v","s"])"), (RuntimeMarker{"c", "p", "v", "s"}));
    EXPECT_FALSE(parse_marker(R"({"component":"c","platform":"p","version":"v"})"));
    EXPECT_FALSE(parse_marker(R"({"component":"c","component":"c","platform":"p","version":"v","manifestSha1":"s"})"));
}

TEST(RuntimeStore, RemovalFreesTheFolderAndItsSiblings) {
    TempDir data;
    auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
    make_runtime_folder(folder, "1", "a");
    zr_testkit::write_file(fs::path(folder.string() + ".next") / "f", "12345");
    auto before = zr_mc::gamefiles::dir_size(folder);
    auto freed = managed::remove_runtime(folder);
    ASSERT_TRUE(freed.has_value());
    EXPECT_EQ(*freed, before + 5);
    EXPECT_FALSE(fs::exists(folder.parent_path())) << "the empty component folder goes too";
    zr_testkit::write_file(fs::path(folder.string() + ".next") / "f", "123");
    EXPECT_EQ(managed::remove_runtime(folder).value(), 3u);
}

TEST(UpdateSchedule, DueAfterADayOfSuccessOrAnHourAfterAnAttempt) {
    constexpr std::int64_t hour = 3'600'000, minute = 60'000, now = 1'700'000'000'000;
    struct Case {
        const char* name;
        UpdateSchedule schedule;
        bool due;
    };
    const Case cases[] = {
        {"never", {}, true},
        {"success 23 h ago", {now - 10 * minute, now - 23 * hour}, false},
        {"attempt 10 min ago", {now - 10 * minute, now - 25 * hour}, false},
        {"attempt 61 min ago", {now - 61 * minute, now - 25 * hour}, true},
        {"clock set back a day", {std::nullopt, now + 25 * hour}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(update_check_due(c.schedule, now), c.due);
    }
    TempDir data;
    EXPECT_EQ(read_update_schedule(data.path()), UpdateSchedule{});
    ASSERT_TRUE(write_update_schedule({}, data.path()).has_value());
    EXPECT_EQ(zr_testkit::read_file(update_schedule_path(data.path())),
              "{\n  \"lastAttempt\": null,\n  \"lastSuccess\": null\n}");
    ASSERT_TRUE(write_update_schedule({5, 4}, data.path()).has_value());
    EXPECT_EQ(read_update_schedule(data.path()), (UpdateSchedule{5, 4}));
    EXPECT_EQ(parse_update_schedule("[1, null]"), (UpdateSchedule{1, std::nullopt}));
    EXPECT_EQ(parse_update_schedule(R"({"lastAttempt":"x"})"), UpdateSchedule{});
}

TEST(JavaChoice, NeedsComponentsAndTheLaunchWrapperLimit) {
    const std::pair<std::string_view, std::optional<std::string>> components[] = {
        {"1.20.5", "java-runtime-delta"}, {"1.20.5-pre1", "java-runtime-gamma"}, {"1.19.4", "java-runtime-gamma"},
        {"1.18", "java-runtime-beta"}, {"1.17.1", "java-runtime-alpha"}, {"1.16.5", "jre-legacy"},
        {"26.1", "java-runtime-epsilon"}, {"22w45a", "java-runtime-beta"}, {"21w20a", "java-runtime-alpha"},
        {"24w14a", "java-runtime-delta"}, {"20w10a", "jre-legacy"}, {"b1.7.3", "jre-legacy"},
        {"rd-132211", "jre-legacy"}, {"inf-20100618", "jre-legacy"}, {"3D Shareware v1.34", std::nullopt}};
    for (auto [version, component] : components) {
        SCOPED_TRACE(version);
        auto got = component_for_game_version(version);
        EXPECT_EQ(got ? std::optional(got->first) : std::nullopt, component);
    }
    EXPECT_EQ(java_need({}), std::make_pair(std::string("jre-legacy"), 8u));
    EXPECT_EQ(java_need(JavaVersionInfo{"java-runtime-delta", std::nullopt}).second, 21u);
    EXPECT_EQ(java_need(JavaVersionInfo{"mystery", std::nullopt}), std::make_pair(std::string("mystery"), 8u));
    const JavaVersionInfo legacy{"jre-legacy", 8};
    EXPECT_EQ(required_java({}, "net.minecraft.launchwrapper.Launch", LoaderKind::Vanilla, "1.5.2").max, 8u);
    EXPECT_EQ(required_java(legacy, "net.minecraft.client.main.Main", LoaderKind::Forge, "1.12.2").max, 8u);
    EXPECT_EQ(required_java(legacy, "net.minecraft.client.main.Main", LoaderKind::Forge, "1.13").max, std::nullopt);
    EXPECT_EQ(required_java(JavaVersionInfo{" java-runtime-gamma ", std::nullopt}, std::nullopt, LoaderKind::Vanilla,
                            "1.19")
                  .component,
              "java-runtime-gamma");
}

TEST(JavaChoice, AnInstalledLoaderVersionTakesItsParentsJavaAndItsOwnMainClass) {
    TempDir data;
    auto versions = data.path() / "versions";
    zr_testkit::write_file(versions / "1.12.2" / "1.12.2.json",
                           R"({"id":"1.12.2","mainClass":"net.minecraft.client.main.Main",)"
                           R"("javaVersion":{"component":"jre-legacy","majorVersion":8}})");
    zr_testkit::write_file(versions / "forge-1.12.2" / "forge-1.12.2.json",
                           R"({"id":"forge-1.12.2","inheritsFrom":"1.12.2",)"
                           R"("mainClass":"net.minecraft.launchwrapper.Launch"})");
    auto forge = installed_java_requirement(data.path(), "forge-1.12.2", LoaderKind::Forge, "1.12.2");
    ASSERT_TRUE(forge.has_value());
    EXPECT_EQ(forge->component, "jre-legacy");
    EXPECT_EQ(forge->min, 8u);
    EXPECT_EQ(forge->max, 8u);
    // A missing parent leaves the defaults of what was read; a missing version gives nothing.
    zr_testkit::write_file(versions / "orphan" / "orphan.json", R"({"id":"orphan","inheritsFrom":"gone"})");
    auto orphan = installed_java_requirement(data.path(), "orphan", LoaderKind::Vanilla, "1.20.1");
    ASSERT_TRUE(orphan.has_value());
    EXPECT_EQ(orphan->min, 8u);
    EXPECT_EQ(installed_java_requirement(data.path(), "1.20.1", LoaderKind::Vanilla, "1.20.1"), std::nullopt);
    EXPECT_EQ(installed_java_requirement(data.path(), "..", LoaderKind::Vanilla, "1.20.1"), std::nullopt);
}

TEST(JavaChoice, CustomOfflineAndUnsupportedPaths) {
    zr_mc_test::Runtime runtime;
    TempDir data;
    auto capture = zr_testkit::LogCapture::install("info");
    auto game = game_for(data.path(), nullptr);
    auto custom_home = data.path() / "custom";
    zr_mc_test::fake_java(custom_home / "bin" / "java", "    java.version = 1.8.0_402\n    os.arch = amd64");
    auto custom = runtime.run(select_java(game, needing(JavaVersionInfo{"java-runtime-delta", 21}),
                                          custom_java(custom_home), {}));
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->path, custom_home / "bin" / "java");
    EXPECT_EQ(custom->major, 8u);
    EXPECT_TRUE(capture->contains("custom Java is older than the version requires"));
    EXPECT_TRUE(capture->contains("have=8 need=21"));
    EXPECT_FALSE(runtime.run(select_java(game, needing({}), custom_java(data.path() / "empty"), {})).has_value());

    // A check made before the install, its file unchanged, stands for running the Java again;
    // a changed file is run.
    zr_mc::java::prelaunch::CheckCache checks;
    const auto exe = custom_home / "bin" / "java";
    checks.store(exe, {*zr_mc::java::prelaunch::file_stamp(exe),
                       zr_mc::java::detect::JavaInfo{"21.0.3", std::nullopt, 21, std::nullopt}});
    auto checked = runtime.run(select_java(game, needing(JavaVersionInfo{"java-runtime-delta", 21}),
                                           custom_java(custom_home), {}, &checks));
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->major, 21u);
    zr_mc_test::fake_java(exe, "    java.version = 17.0.10\n    os.arch = amd64");
    auto rerun = runtime.run(select_java(game, needing(JavaVersionInfo{"java-runtime-delta", 21}),
                                         custom_java(custom_home), {}, &checks));
    ASSERT_TRUE(rerun.has_value());
    EXPECT_EQ(rerun->major, 17u);

    EnsureOptions offline;
    offline.offline = true;
    auto system = runtime.run(select_java(game, needing(JavaVersionInfo{"java-runtime-gamma", 17}), {}, offline));
    ASSERT_TRUE(system.has_value()) << zr_mc::to_string(system.error());
    EXPECT_EQ(system->major, 17u);
    EXPECT_FALSE(system->managed.has_value());
    auto none = runtime.run(select_java(game, needing(JavaVersionInfo{"jre-legacy", 8}), {}, offline));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error().kind, zr_mc::ErrorKind::Offline);

    StandInServer server;
    server.route("GET", "/all.json", Response::json(zr_testkit::read_file(fixtures() / "java-runtime" / "all.json")));
    auto arm = game_for(data.path(), &server, zr_mc::paths::Arch::Aarch64);
    auto unsupported = runtime.run(select_java(arm, needing(JavaVersionInfo{"jre-legacy", 8}), {}, {}));
    ASSERT_FALSE(unsupported.has_value());
    EXPECT_EQ(zr_mc::to_string(unsupported.error()),
              "no suitable Java runtime: not supported: Mojang publishes no jre-legacy runtime for linux-aarch64 "
              "(test); install Java 8 and choose it in the instance settings");
}

TEST(JavaChoice, AFailedUpdateFallsBackToTheInstalledCopyUnlessCancelled) {
    zr_mc_test::Runtime runtime;
    TempDir data;
    StandInServer server;
    server.route("GET", "/all.json", Response::status_only(503));
    auto game = game_for(data.path(), &server);
    auto capture = zr_testkit::LogCapture::install("warn");
    auto folder = data.path() / "runtimes" / "java-runtime-delta" / "linux";
    make_runtime_folder(folder, "21.0.3", "a");

    auto installed = runtime.run(select_java(game, needing(JavaVersionInfo{"java-runtime-delta", 21}), {}, {}));
    ASSERT_TRUE(installed.has_value()) << zr_mc::to_string(installed.error());
    EXPECT_EQ(installed->path, folder / "bin" / "java");
    EXPECT_EQ(installed->version, "21.0.3");
    EXPECT_TRUE(capture->contains("runtime update failed, using the installed copy"));

    EnsureOptions cancelled;
    cancelled.cancel.cancel();
    auto stopped = runtime.run(select_java(game, needing(JavaVersionInfo{"java-runtime-delta", 21}), {}, cancelled));
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(zr_mc::to_string(stopped.error()), "operation cancelled");
}

TEST(RuntimeStaging, SeedsOnlyUnchangedFilesOfTheInstalledBuild) {
    TempDir data;
    auto installed = data.path() / "linux";
    auto staged = data.path() / "linux.next";
    auto file_entry = [](const std::string& sha1, std::uint64_t size) {
        return R"({"type":"file","downloads":{"raw":{"sha1":")" + sha1 + R"(","size":)" + std::to_string(size) +
               R"(,"url":"http://127.0.0.1:9/x"}}})";
    };
    EXPECT_EQ(managed::seed_staged_runtime(installed, staged, {}), 0u) << "nothing installed";

    zr_testkit::write_file(installed / "same", "12345");
    zr_testkit::write_file(installed / "resized", "123");
    zr_testkit::write_file(installed / "changed", "abc");
    zr_testkit::write_file(installed / "present", "12345");
    zr_testkit::write_file(installed / manifest_file_name,
                           R"({"files":{"same":)" + file_entry("s1", 5) + R"(,"resized":)" + file_entry("s2", 3) +
                               R"(,"changed":)" + file_entry("s3", 3) + R"(,"present":)" + file_entry("s4", 5) + "}}");
    zr_testkit::write_file(staged / "present", "partial staging");
    auto next = parse_runtime_manifest(R"({"files":{"same":)" + file_entry("s1", 5) + R"(,"resized":)" +
                                       file_entry("s2", 4) + R"(,"changed":)" + file_entry("other", 3) +
                                       R"(,"present":)" + file_entry("s4", 5) + R"(,"../escape":)" +
                                       file_entry("s1", 5) + "}}");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(managed::seed_staged_runtime(installed, staged, next->files), 1u);
    EXPECT_EQ(fs::hard_link_count(staged / "same"), 2u) << "linked, not copied";
    EXPECT_FALSE(fs::exists(staged / "resized"));
    EXPECT_FALSE(fs::exists(staged / "changed"));
    EXPECT_EQ(zr_testkit::read_file(staged / "present"), "partial staging");
    EXPECT_FALSE(fs::exists(data.path() / "escape"));
}
