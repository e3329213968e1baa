#include "support.hpp"

#include <zr_mc/game_paths.hpp>
#include <zr_mc/install/assets.hpp>
#include <zr_mc/install/install.hpp>
#include <zr_mc/install/natives.hpp>
#include <zr_mc/install/progress_plan.hpp>
#include <zr_mc/install/space.hpp>
#include <zr_mc/paths.hpp>
#include <zr_mc/safe_path.hpp>
#include <zr_mc/version/resolve.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/log_capture.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstring>

namespace fs = std::filesystem;
using namespace zr_mc;
using namespace zr_mc::install;
using zr_testkit::read_file;
using zr_testkit::write_file;

namespace {

version::resolve::ResolvedVersion resolved(const char* json) {
    return version::resolve::merge_chain({version::model::read_version_json(nlohmann::json::parse(json)).value()}).value();
}

}  // namespace

TEST(SafePaths, ComponentsAndRelativePathsCannotLeaveTheirFolder) {
    for (std::string_view bad : std::initializer_list<std::string_view>{"", ".", "..", "a/b", "a\\b", std::string_view("a\0b", 3)}) {
        auto checked = check_component(bad);
        ASSERT_FALSE(checked);
        EXPECT_EQ(to_string(checked.error()), "invalid data: unsafe path component `" + std::string(bad) + "`");
        EXPECT_FALSE(paths::version_jar_path("/d", bad));
        EXPECT_FALSE(assets::asset_index_path("/d", bad));
    }
    EXPECT_EQ(paths::version_jar_path("/d", "1.20.1").value(), "/d/versions/1.20.1/1.20.1.jar");
    EXPECT_EQ(safe_join_relative("/r", "a/./b//c").value(), "/r/a/b/c");
    EXPECT_EQ(safe_join_relative("/r", "a\\b").value(), "/r/a/b");
    for (std::string_view bad : std::initializer_list<std::string_view>{"", ".", "./", "/a", "\\a", "../a", "a/../b", std::string_view("a\0", 2)})
        EXPECT_FALSE(safe_join_relative("/r", bad)) << bad;
}

TEST(AssetIndex, ReadingObjectsAndTargets) {
    auto index = assets::parse_asset_index(R"({"objects":{
        "b/one.ogg":{"hash":"ABCDEF0123456789abcdef0123456789abcdef01","size":3},
        "a/same.ogg":{"hash":"abcdef0123456789abcdef0123456789abcdef01","size":3},
        "c":["0123456789abcdef0123456789abcdef01234567",5]},"virtual":true})");
    ASSERT_TRUE(index) << index.error();
    auto items = assets::object_downloads("/d", "https://objects.test/", *index);
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);  // two names share one object
    EXPECT_EQ((*items)[0].urls.front(), "https://objects.test/ab/abcdef0123456789abcdef0123456789abcdef01");
    EXPECT_EQ((*items)[0].path, "/d/assets/objects/ab/abcdef0123456789abcdef0123456789abcdef01");
    EXPECT_EQ((*items)[0].size, 3u);
    for (const char* bad : {R"({"objects":{"x":{"hash":"a","size":1}}})", R"({"objects":{"x":{"hash":"zz","size":1}}})"}) {
        auto broken = assets::object_downloads("/d", "b", assets::parse_asset_index(bad).value());
        ASSERT_FALSE(broken);
        EXPECT_NE(to_string(broken.error()).find("asset hash `"), std::string::npos);
    }
    for (const char* bad : {R"({"objects":{"x":{"size":1}}})", R"({"virtual":true,"virtual":false})",
                            R"({"objects":{"x":{"hash":"aa","hash":"bb","size":1}}})"})
        EXPECT_FALSE(assets::parse_asset_index(bad)) << bad;
    EXPECT_EQ(assets::parse_asset_index(R"({"objects":{"x":{"hash":"aa","size":1},"x":{"hash":"bb","size":2}}})")->objects.at("x").hash, "bb");

    // Clean indexes are read in one pass and anything else by the full reader: both roads give
    // the same objects and the same messages.
    struct Case {
        const char* text;
        const char* outcome;  // the objects as name=hash/size, or the error
    };
    const Case cases[] = {
        {R"({"objects":{"x":{"hash":"aa","size":1}},"virtual":true,"map_to_resources":false})", "x=aa/1"},
        {R"({"objects":{"x":5,"x":{"hash":"bb","size":2}}})", "x=bb/2"},
        {R"({"objects":{"x":["aa",1],"y":{"size":2,"extra":{"hash":[1,{}]},"hash":"bb"}},"other":[{"objects":1}]})", "x=aa/1 y=bb/2"},
        {R"({"other":null,"other":{"virtual":1},"objects":{}})", ""},
        {R"({"objects":{"x":["aa",1,2]}})", "invalid length 3, expected struct AssetObject with 2 elements"},
        {R"({"objects":{"x":["aa"]}})", "invalid length 1, expected struct AssetObject with 2 elements"},
        {R"({"objects":{"x":{"hash":"aa","size":-1}}})", "invalid value: integer `-1`, expected u64"},
        {R"({"objects":{"x":{"hash":"aa","size":1.5}}})", "invalid type: floating point `1.5`, expected u64"},
        {R"({"objects":{"x":{"hash":"aa","size":1,"size":1}}})", "duplicate field `size`"},
        {R"({"objects":{},"objects":{}})", "duplicate field `objects`"},
        {R"({"objects":[]})", "invalid type: sequence, expected a map"},
        {R"({"virtual":"yes"})", "invalid type: string \"yes\", expected a boolean"},
        {R"([{"objects":{}}])", "invalid type: sequence, expected struct AssetIndex"},
        {R"({"objects":{"x":{"hash":"aa","size":1}}} x)", "syntax error"},
        {R"({"objects":{"x":{"hash":"aa","size":1})", "syntax error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto read = assets::parse_asset_index(c.text);
        std::string outcome;
        if (!read) {
            outcome = read.error();
        } else {
            for (const auto& [name, object] : read->objects)
                outcome += (outcome.empty() ? "" : " ") + name + "=" + object.hash + "/" + std::to_string(object.size);
        }
        if (std::string_view(c.outcome) == "syntax error") EXPECT_NE(outcome.find("syntax error"), std::string::npos) << outcome;
        else EXPECT_EQ(outcome, c.outcome);
    }

    auto version = resolved(R"({"id":"v","mainClass":"M","assets":"legacy-id"})");
    EXPECT_EQ(assets::asset_index_target("/d", version)->path, "/d/assets/indexes/legacy-id.json");
    EXPECT_FALSE(assets::asset_index_target("/d", version)->item);
    EXPECT_EQ(assets::asset_index_id(resolved(R"({"id":"v","mainClass":"M"})")), "legacy");
    auto with_index = resolved(R"({"id":"v","mainClass":"M","assetIndex":{"id":"5","url":"https://x/5.json","sha1":" ","size":9},
        "logging":{"client":{"file":{"id":"client.xml","url":"  ","sha1":"AB"}}},"downloads":{"client":{"sha1":" CD ","url":"u"}}})");
    auto target = assets::asset_index_target("/d", with_index).value();
    ASSERT_TRUE(target.item);
    EXPECT_FALSE(target.item->expected);  // a blank digest is no digest
    auto logging = log_config_path("/d", with_index).value();
    ASSERT_TRUE(logging);
    EXPECT_EQ(logging->path, "/d/assets/log_configs/client.xml");
    EXPECT_FALSE(logging->item);
    EXPECT_EQ(expected_sha1(*with_index.client)->hex, "cd");
    EXPECT_FALSE(log_config_path("/d", resolved(R"({"id":"v","mainClass":"M","logging":{"client":{"file":{"id":".."}}}})")));
}

TEST(AssetIndex, LegacyCopiesStayInTheirFolder) {
    zr_testkit::TempDir dir;
    auto root = dir.path();
    const std::string hash = zr_mc_test::sha1_hex("abc");
    write_file(paths::asset_object_path(root, hash).value(), "abc");
    auto index = assets::parse_asset_index(R"({"map_to_resources":true,"virtual":true,"objects":{
        "sounds/a.ogg":{"hash":")" + hash + R"(","size":3},"sounds/b.ogg":{"hash":")" + hash + R"(","size":3}}})").value();
    auto plan = assets::legacy_copy_plan(root, "pre-1.6", index).value();
    EXPECT_EQ(plan.mode, assets::LegacyMode::Resources);
    EXPECT_TRUE(assets::legacy_copies(root, plan, index, std::nullopt)->empty());
    auto copies = assets::legacy_copies(root, plan, index, root / "game").value();
    ASSERT_EQ(copies.size(), 2u);
    for (const auto& c : copies) ASSERT_TRUE(link_or_copy(c.source, c.destination, c.size, false));
    EXPECT_EQ(read_file(root / "game/resources/sounds/b.ogg"), "abc");
    // Same size but other content is left alone; another size is replaced.
    write_file(root / "game/resources/sounds/a.ogg", "xyz");
    write_file(root / "game/resources/sounds/b.ogg", "toolong");
    for (const auto& c : copies) ASSERT_TRUE(link_or_copy(c.source, c.destination, c.size, false));
    EXPECT_EQ(read_file(root / "game/resources/sounds/a.ogg"), "xyz");
    EXPECT_EQ(read_file(root / "game/resources/sounds/b.ogg"), "abc");

    index.objects.emplace("../escape", assets::AssetObject{hash, 3});
    auto escaping = assets::legacy_copies(root, plan, index, root / "game");
    ASSERT_FALSE(escaping);
    EXPECT_EQ(to_string(escaping.error()), "invalid data: unsafe relative path `../escape`");
}

TEST(Natives, KeysFoldersAndNames) {
    auto version = resolved(R"({"id":"v","mainClass":"M","arguments":{"jvm":[
        "-Djava.library.path=${natives_directory}/lwjgl","${natives_directory}/a:${natives_directory}/b;${natives_directory}/a",
        {"rules":[{"action":"disallow"}],"value":["-Dx=${natives_directory}/..","-Dy=${natives_directory}/a b"]}]}})");
    EXPECT_EQ(natives::library_path_subdir(version), "lwjgl");
    EXPECT_EQ(natives::natives_subdirs(version), (std::vector<std::string>{"lwjgl", "a", "b"}));
    for (const char* bad : {"..", ".", "a b", "ç", ""}) EXPECT_FALSE(natives::natives_subdir_name(bad)) << bad;
    EXPECT_EQ(natives::natives_subdir_name("//x//"), "x");

    natives::NativeJar a{"/d/libraries/a.jar", {}, true}, b{"/d/libraries/b.jar", {}, false};
    version::rules::Platform platform{version::rules::OsKind::Linux, version::rules::Arch::X86_64, "", ""};
    auto key = natives::natives_key("/d", version, platform, {a, b});
    EXPECT_TRUE(key.starts_with("v-"));
    EXPECT_EQ(key.size(), 12u);
    EXPECT_NE(key, natives::natives_key("/d", version, platform, {b, a}));
    EXPECT_NE(key, natives::natives_key("/d", version, platform.with_arch(version::rules::Arch::Aarch64), {a, b}));
    EXPECT_EQ(key, natives::natives_key("/d", version, platform, {a, b}));

    for (const char* yes : {"liblwjgl.so", "LWJGL.DLL", "libopenal.so.1", "libfoo.so.1.2.3", "libglfw.dylib", "x.jnilib"})
        EXPECT_TRUE(natives::is_native_library_name(yes)) << yes;
    for (const char* no : {"libfoo.so.x", "libfoo.so.", "readme.txt", "liblwjgl.so.sha1"})
        EXPECT_FALSE(natives::is_native_library_name(no)) << no;
}

TEST(Natives, ExtractionFlatTreeAndRefusals) {
    zr_testkit::TempDir dir;
    auto jar_path = dir.path() / "natives.jar";
    write_file(jar_path, zr_mc_test::make_zip({
                             {"META-INF/MANIFEST.MF", "x"},
                             {"linux/x64/org/lwjgl/liblwjgl.so", std::string(5000, 'L')},
                             {"linux/x64/org/lwjgl/liblwjgl.so.sha1", "h", false},
                             {"skip/me.so", "s"},
                             {"folder/", "", false},
                             {"tree/libtree.so", "T", false},
                         }));
    natives::NativeJar flat{jar_path, {"META-INF/", "skip/"}, true};
    auto target = dir.path() / "out";
    ASSERT_TRUE(natives::extract_natives(flat, target));
    EXPECT_EQ(read_file(target / "liblwjgl.so"), std::string(5000, 'L'));
    EXPECT_EQ(read_file(target / "libtree.so"), "T");
    EXPECT_FALSE(fs::exists(target / "liblwjgl.so.sha1"));
    EXPECT_FALSE(fs::exists(target / "me.so"));
    // A second run rewrites nothing: the file's inode stays.
    auto inode_before = fs::hard_link_count(target / "liblwjgl.so");
    auto time_before = fs::last_write_time(target / "liblwjgl.so");
    ASSERT_TRUE(natives::extract_natives(flat, target));
    EXPECT_EQ(fs::last_write_time(target / "liblwjgl.so"), time_before);
    EXPECT_EQ(fs::hard_link_count(target / "liblwjgl.so"), inode_before);

    natives::NativeJar tree{jar_path, {"META-INF/"}, false};
    ASSERT_TRUE(natives::extract_natives(tree, dir.path() / "tree"));
    EXPECT_EQ(read_file(dir.path() / "tree/skip/me.so"), "s");
    EXPECT_FALSE(fs::exists(dir.path() / "tree/META-INF"));

    // A name that is not UTF-8 is read as code page 437, as old zip tools wrote it.
    write_file(dir.path() / "cp437.jar", zr_mc_test::make_zip({{"d\x81r/lib.so", "u", false}}));
    ASSERT_TRUE(natives::extract_natives({dir.path() / "cp437.jar", {}, false}, dir.path() / "cp437"));
    EXPECT_EQ(read_file(dir.path() / "cp437" / "d\xC3\xBCr/lib.so"), "u");

    write_file(dir.path() / "evil.jar", zr_mc_test::make_zip({{"../evil.so", "x"}}));
    auto evil = natives::extract_natives({dir.path() / "evil.jar", {}, false}, dir.path() / "tree");
    ASSERT_FALSE(evil);
    EXPECT_EQ(to_string(evil.error()), "invalid data: unsafe relative path `../evil.so`");
    EXPECT_FALSE(fs::exists(dir.path() / "evil.so"));

    auto corrupt = zr_mc_test::make_zip({{"libx.so", std::string(1000, 'x'), false}});
    corrupt[40] ^= 0x55;  // a byte of the stored data: the CRC-32 no longer matches
    write_file(dir.path() / "corrupt.jar", corrupt);
    auto broken = natives::extract_natives({dir.path() / "corrupt.jar", {}, true}, dir.path() / "c");
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind, ErrorKind::Archive);
    EXPECT_FALSE(fs::exists(dir.path() / "c/libx.so"));
    // An entry claiming 512 MiB is refused before anything is read or reserved.
    auto bomb = zr_mc_test::make_zip({{"libbig.so", "tiny", false}});
    auto directory = bomb.rfind(std::string("PK\x01\x02", 4));
    std::uint32_t claimed = 512u << 20;
    std::memcpy(bomb.data() + directory + 24, &claimed, 4);
    write_file(dir.path() / "bomb.jar", bomb);
    auto refused = natives::extract_natives({dir.path() / "bomb.jar", {}, true}, dir.path() / "b");
    ASSERT_FALSE(refused);
    EXPECT_NE(to_string(refused.error()).find("over the limit"), std::string::npos) << to_string(refused.error());
    write_file(dir.path() / "not.jar", "not a zip");
    EXPECT_EQ(natives::extract_natives({dir.path() / "not.jar", {}, true}, dir.path()).error().kind, ErrorKind::Archive);
    EXPECT_EQ(natives::extract_natives({dir.path() / "absent.jar", {}, true}, dir.path()).error().kind, ErrorKind::Io);
}

TEST(RoomCheck, MarginsSharedDisksAndSizes) {
    using namespace install::space;
    constexpr std::uint64_t MiB = 1ull << 20, GiB = 1ull << 30;
    EXPECT_EQ(required_room(10 * MiB), 10 * MiB + MiB + 32 * MiB);
    EXPECT_EQ(required_room(5 * GiB), 5 * GiB + 512 * MiB + 200 * MiB);
    EXPECT_FALSE(room_shortage({0, 0}, {0, 0}));
    auto need = required_room(100 * MiB);
    EXPECT_FALSE(room_shortage({need, 100 * MiB}, {std::nullopt, 0}));
    EXPECT_TRUE(room_shortage({need - 1, 100 * MiB}, {std::nullopt, 0}));
    // One disk: two amounts that fit alone fail together.
    auto shared = room_shortage({need, 60 * MiB}, {need, 40 * MiB + 1});
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->needed, 100 * MiB + 1);
    // Two disks, both short: the shared one is reported.
    auto both = room_shortage({1, 5}, {2, 6});
    ASSERT_TRUE(both);
    EXPECT_EQ(both->needed, 5u);
    EXPECT_FALSE(room_shortage({GiB, 0}, {std::nullopt, 10}));
    EXPECT_EQ(room_shortage_background({GiB * 100, 0}, {std::nullopt, 10}), (RoomShortage{required_room(10) + background_reserve, 0, 10}));
    EXPECT_TRUE(ensure_room("/", 0));
    auto huge = ensure_room("/no/such/folder/below/root", ~0ull / 2);
    ASSERT_FALSE(huge);
    EXPECT_TRUE(huge.error().is_disk_full());
    EXPECT_TRUE(available_space("/no/such/folder"));

    // A loader profile that names no jar runs its own copy of the parent's client, and the install
    // writes it there: the room check looks for it in the same place.
    version::resolve::ResolvedVersion profile;
    profile.id = profile.jar = "fabric-loader-0.16.9-1.20.1";
    profile.client = version::model::Artifact{std::nullopt, "https://127.0.0.1/client.jar", std::nullopt, 24 * MiB};
    profile.client_source = "1.20.1";
    auto client = client_jar_download("/data", profile);
    ASSERT_TRUE(client && *client);
    EXPECT_EQ((*client)->path, fs::path("/data/versions/fabric-loader-0.16.9-1.20.1/fabric-loader-0.16.9-1.20.1.jar"));

    struct Size {
        std::uint64_t bytes;
        const char* point;
        const char* comma;
    };
    const Size sizes[] = {{999, "999 B", "999 B"},        {1000, "1 KB", "1 KB"},         {1536, "1.5 KB", "1,5 KB"},
                          {1048576, "1 MB", "1 MB"},      {1023999, "1 MB", "1 MB"},      {5368709120ull, "5 GB", "5 GB"}};
    for (const auto& s : sizes) {
        EXPECT_EQ(format_size(s.bytes, true), s.point);
        EXPECT_EQ(format_size(s.bytes, false), s.comma);
    }
}

TEST(InstallBookkeeping, TimingsAndStagedProgress) {
    InstallTimings timings;
    timings.mark("metadata");
    timings.mark("java");
    ASSERT_EQ(timings.stages().size(), 2u);
    EXPECT_EQ(timings.stages()[1].second, 0u);
    EXPECT_TRUE(timings.text().starts_with("metadata="));
    InstallContext context;
    EXPECT_FALSE(stage_progress(context, InstallStage::Assets));
    std::vector<InstallProgress> seen;
    context.progress = std::make_shared<std::function<void(const InstallProgress&)>>([&](const InstallProgress& p) { seen.push_back(p); });
    auto sink = stage_progress(context, InstallStage::Assets);
    (*sink)(InstallProgress{InstallStage::Libraries, {1, 2, 3, 4, 5, 6}});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].stage, InstallStage::Assets);
    EXPECT_EQ(seen[0].figures.bytes_done, 4u);
}

TEST(VersionLoading, ChainsLoopsAndOffline) {
    zr_testkit::TempDir dir;
    zr_mc_test::Runtime rt;
    paths::GamePaths game;
    game.data_dir = dir.path();
    game.client = std::make_shared<const zr_net::client::HttpClient>(
        zr_net::client::HttpClient::create({}, zr_net::client::RedirectPolicy::none()).value());
    auto put = [&](std::string id, std::string json) { write_file(dir.path() / "versions" / id / (id + ".json"), json); };
    put("base", R"({"id":"base","mainClass":"M","libraries":[{"name":"g:a:1"}]})");
    put("mid", R"({"id":"mid","inheritsFrom":"base","libraries":[{"name":"g:b:1"}]})");
    put("top", R"({"id":"","inheritsFrom":"mid  "})");
    put("mid  ", R"({"id":"mid  ","inheritsFrom":"mid"})");
    put("self", R"({"id":"self","inheritsFrom":"self","mainClass":"M"})");
    put("blank", R"({"id":"blank","inheritsFrom":"  ","mainClass":"M"})");
    for (int i = 0; i < 17; ++i)
        put("n" + std::to_string(i), R"({"id":"n)" + std::to_string(i) + R"(","mainClass":"M")" +
                                        (i < 16 ? R"(,"inheritsFrom":"n)" + std::to_string(i + 1) + "\"" : std::string()) + "}");
    put("n15", R"({"id":"n15","mainClass":"M"})");
    auto resolve = [&](std::string id) { return rt.run(version::resolve::resolve_version(game, id, nullptr)); };
    auto top = resolve("top");
    ASSERT_TRUE(top) << to_string(top.error());
    EXPECT_EQ(top->chain, (std::vector<std::string>{"top", "mid  ", "mid", "base"}));
    EXPECT_EQ(top->libraries.size(), 2u);
    EXPECT_EQ(to_string(resolve("self").error()), "invalid data: inheritsFrom loop at self");
    EXPECT_TRUE(resolve("blank"));
    EXPECT_TRUE(resolve("n0"));  // exactly 16 documents
    put("n15", R"({"id":"n15","mainClass":"M","inheritsFrom":"n16"})");
    EXPECT_EQ(to_string(resolve("n0").error()), "invalid data: inheritsFrom loop at n16");
    auto capture = zr_testkit::LogCapture::install("warn");
    EXPECT_EQ(resolve("absent").error().kind, ErrorKind::Offline);
    EXPECT_TRUE(capture->contains("version JSON missing and no manifest available (offline)"));
    version::manifest::VersionManifest empty;
    EXPECT_EQ(to_string(rt.run(version::resolve::resolve_version(game, "absent", &empty)).error()),
              "Minecraft version absent was not found");
    EXPECT_EQ(to_string(resolve("../x").error()), "invalid data: unsafe path component `../x`");
}


TEST(ProgressPlan, BandsByWeightAndAFigureThatNeverGoesBack) {
    using install::InstallStage;
    using install::LaunchPhase;
    using install::ProgressPlan;
    {
        ProgressPlan all({LaunchPhase::Java, LaunchPhase::Loader, LaunchPhase::Files, LaunchPhase::Pack});
        const double ends[] = {100.0 * 10 / 110, 100.0 * 22 / 110, 100.0 * 92 / 110, 100.0};
        auto bands = all.bands();
        ASSERT_EQ(bands.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(bands[i].end, ends[i], 1e-9) << i;
        // Java phase counts only the Java stage.
        EXPECT_EQ(all.report(InstallStage::Loader, 1), 0);
        EXPECT_NEAR(all.report(InstallStage::Java, 0.5), ends[0] / 2, 1e-9);
        // Entering the pack phase lifts the figure to its start; reports there change nothing.
        all.enter(LaunchPhase::Pack);
        EXPECT_NEAR(all.percent(), ends[2], 1e-9);
        EXPECT_NEAR(all.report(InstallStage::Done, 1), ends[2], 1e-9);
    }
    {
        ProgressPlan files({LaunchPhase::Files});
        EXPECT_DOUBLE_EQ(files.report(InstallStage::Assets, 0.5), 64);
        EXPECT_DOUBLE_EQ(files.report(InstallStage::Libraries, 0.2), 64);  // an earlier stage does not lower it
        EXPECT_DOUBLE_EQ(files.report(InstallStage::Loader, 1), 64);       // the loader stage is not the files'
        EXPECT_DOUBLE_EQ(files.report(InstallStage::Client, 7), 93);        // fractions above 1 count as 1
        EXPECT_DOUBLE_EQ(files.report(InstallStage::Done, 0), 100);
    }
    {
        ProgressPlan loader({LaunchPhase::Loader, LaunchPhase::Files});
        EXPECT_NEAR(loader.report(InstallStage::Loader, 0.5), 100.0 * 6 / 82, 1e-9);
        loader.enter(LaunchPhase::Files);
        EXPECT_NEAR(loader.percent(), 100.0 * 12 / 82, 1e-9);
        EXPECT_NEAR(loader.report(InstallStage::Metadata, -1), 100.0 * 12 / 82, 1e-9);
        loader.enter(LaunchPhase::Pack);  // not in the plan: the figure stays
        EXPECT_NEAR(loader.percent(), 100.0 * 12 / 82, 1e-9);
    }
    ProgressPlan empty({});
    EXPECT_TRUE(empty.bands().empty());
    EXPECT_EQ(empty.report(InstallStage::Assets, 1), 0);
}
