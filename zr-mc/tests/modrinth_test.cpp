// The Modrinth client: addresses, retries and rate-limit waits, answers read after their keys
// become camelCase, the choice of the newest fitting version, and the install of versions into
// an instance against a loopback stand-in of the API and its file host.
#include "zr_mc/addons/install.hpp"
#include "zr_mc/addons/index.hpp"
#include "zr_mc/modrinth/client.hpp"

#include "support.hpp"

#include <atomic>

#include <nlohmann/json.hpp>

#include <zr_net/client.hpp>
#include <zr_net/hash.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/log_capture.hpp>
#include <zr_testkit/stand_in_server.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>
#include "zr_api/types/zr_mc.addons.hpp"
#include "zr_api/types/zr_mc.addons.install.hpp"

namespace {

namespace fs = std::filesystem;
namespace modrinth = zr_mc::modrinth;
using modrinth::models::ModrinthVersionType;

std::string modrinth_digest(zr_net::hash::HashKind kind, std::string_view bytes) {
    zr_net::hash::Hasher hasher(kind);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

// One version as Modrinth sends it (snake_case keys, fields this launcher does not read).
nlohmann::json modrinth_version(std::string id, std::string type, std::vector<std::string> games,
                                std::vector<std::string> loaders, std::string url = "https://cdn.test/f.jar",
                                std::string file_name = "fabric-api.jar", std::string bytes = "jar") {
    return {
        {"id", id},
        {"project_id", "P7dR8mSH"},
        {"author_id", "BZoBsPo6"},
        {"name", "[" + id + "] Fabric API"},
        {"version_number", id + "+mc"},
        {"changelog", nullptr},
        {"changelog_url", nullptr},
        {"dependencies", nlohmann::json::array()},
        {"game_versions", games},
        {"version_type", type},
        {"loaders", loaders},
        {"featured", false},
        {"status", "listed"},
        {"requested_status", nullptr},
        {"date_published", "2024-06-13T19:15:31.153446Z"},
        {"downloads", 1234567},
        {"files",
         {{{"hashes",
            {{"sha1", modrinth_digest(zr_net::hash::HashKind::Sha1, bytes)},
             {"sha512", modrinth_digest(zr_net::hash::HashKind::Sha512, bytes)}}},
           {"url", url},
           {"filename", file_name},
           {"primary", true},
           {"size", bytes.size()},
           {"file_type", nullptr}}}},
    };
}

// Through its text, as an answer arrives.
std::vector<modrinth::ModrinthVersion> read_answer(const nlohmann::json& sent) {
    auto answer = nlohmann::json::parse(sent.dump());
    modrinth::camel_case_keys(answer);
    auto versions = modrinth::models::read_version_list(answer);
    EXPECT_TRUE(versions) << versions.error();
    return versions.value_or(std::vector<modrinth::ModrinthVersion>{});
}

TEST(ModrinthFilter, PicksTheFirstFittingVersionOfTheBestType) {
    // Newest first, as the API lists a project's versions.
    const auto versions = read_answer(nlohmann::json::array({
        modrinth_version("beta-121", "beta", {"1.21"}, {"fabric"}),
        modrinth_version("rel-121", "release", {"1.21", "1.21.1"}, {"fabric"}),
        modrinth_version("rel-121-old", "release", {"1.21"}, {"fabric"}),
        modrinth_version("alpha-1201", "alpha", {"1.20.1"}, {"Fabric"}),
        modrinth_version("beta-1201", "beta", {"1.20.1"}, {"fabric"}),
        modrinth_version("neo-1201", "release", {"1.20.1"}, {"forge"}),
        modrinth_version("snap", "snapshot", {"24w14a"}, {"fabric"}),
        modrinth_version("none", "release", {}, {}),
    }));
    ASSERT_EQ(versions.size(), 8u);
    EXPECT_EQ(versions[6].version_type, ModrinthVersionType::Unknown);
    struct Case {
        std::vector<std::string> loaders;
        std::vector<std::string> games;
        const char* expected;  // null: nothing fits
    };
    const Case cases[] = {
        {{"fabric"}, {"1.21"}, "rel-121"},               // a release wins over a newer beta
        {{"FABRIC"}, {"1.21.1"}, "rel-121"},             // loaders fold case
        {{"fabric"}, {"1.20.1"}, "beta-1201"},           // a beta wins over a newer alpha
        {{"quilt", "fabric"}, {"1.20.1"}, "beta-1201"},  // a Quilt game runs Fabric mods
        {{"neoforge", "forge"}, {"1.20.1"}, "neo-1201"},
        {{"neoforge"}, {"1.20.1"}, nullptr},
        {{"fabric"}, {"1.20"}, nullptr},                 // no prefixes
        {{"fabric"}, {"1.20.10"}, nullptr},
        {{"fabric"}, {"24w14a"}, "snap"},                // only an unknown type fits
        {{"datapack"}, {"1.21"}, nullptr},
        {{}, {}, "rel-121"},
    };
    for (const auto& c : cases) {
        modrinth::ModrinthResolveTarget target{c.loaders, c.games};
        SCOPED_TRACE(modrinth::to_string(target));
        const auto* best = modrinth::best_compatible_version(versions, target);
        if (!c.expected) {
            EXPECT_EQ(best, nullptr) << best->id;
        } else {
            ASSERT_NE(best, nullptr);
            EXPECT_EQ(best->id, c.expected);
        }
    }
    EXPECT_EQ(modrinth::to_string({{"quilt", "fabric"}, {"1.20.1"}}),
              R"(ModrinthResolveTarget { loaders: ["quilt", "fabric"], game_versions: ["1.20.1"] })");
    EXPECT_EQ(modrinth::best_compatible_version({}, {}), nullptr);
}

TEST(ModrinthFilter, AnswersAreReadWholeOrRefused) {
    auto bad = [](std::function<void(nlohmann::json&)> change) {
        auto answer = nlohmann::json::array({modrinth_version("a", "release", {"1.21"}, {"fabric"}),
                                             modrinth_version("b", "release", {"1.21"}, {"fabric"})});
        change(answer);
        answer = nlohmann::json::parse(answer.dump());
        modrinth::camel_case_keys(answer);
        auto read = modrinth::models::read_version_list(answer);
        return read ? std::string("read") : read.error();
    };
    EXPECT_EQ(bad([](nlohmann::json&) {}), "read");
    // One file without its address refuses the whole answer.
    EXPECT_NE(bad([](nlohmann::json& a) { a[1]["files"][0].erase("url"); }).find("url"), std::string::npos);
    EXPECT_NE(bad([](nlohmann::json& a) { a[0]["files"][0]["size"] = -1; }), "read");
    EXPECT_NE(bad([](nlohmann::json& a) { a[0]["featured"] = "true"; }), "read");
    EXPECT_NE(bad([](nlohmann::json& a) { a[0]["dependencies"] = nullptr; }), "read");
    EXPECT_EQ(bad([](nlohmann::json& a) { a[0]["dependencies"] = {{{"dependency_type", "recommended"}}}; }), "read");
    EXPECT_EQ(modrinth::camel_case_key("game_versions"), "gameVersions");
    EXPECT_EQ(modrinth::camel_case_key("_id"), "_id");
    EXPECT_EQ(modrinth::camel_case_key("__x"), "_X");
    EXPECT_EQ(modrinth::camel_case_key("a__b"), "aB");
    EXPECT_EQ(modrinth::camel_case_key("a_"), "a");
    EXPECT_EQ(modrinth::camel_case_key("a_1"), "a1");
}

TEST(ModrinthClientAddress, EncodesSegmentsAndQueryAndRefusesBadOnes) {
    modrinth::ModrinthClient client("https://api.test/v2//", nullptr);
    EXPECT_EQ(client.base(), "https://api.test/v2");
    EXPECT_EQ(client.endpoint({"project", "a b/c"}, {}).value(), "https://api.test/v2/project/a%20b%2Fc");
    EXPECT_EQ(client.endpoint({"search"}, {{"query", "sodium extra"}, {"loaders", R"(["fabric","quilt"])"}}).value(),
              "https://api.test/v2/search?query=sodium+extra&loaders=%5B%22fabric%22%2C%22quilt%22%5D");
    for (const char* refused : {"", ".", ".."}) {
        auto url = client.endpoint({"project", refused}, {});
        ASSERT_FALSE(url);
        EXPECT_EQ(zr_mc::to_string(url.error()), std::string("invalid data: not a Modrinth id: ") + refused);
    }
    for (const char* base : {"http://api.test/v2", "api.test/v2", "https://", "https://api.test/v2?x=1"}) {
        auto url = modrinth::ModrinthClient(base, nullptr).endpoint({"project"}, {});
        EXPECT_FALSE(url) << base;
    }
}

TEST(ModrinthClientAddress, RateLimitWaitsReadTheHeadersInOrder) {
    using std::chrono::milliseconds;
    struct Case {
        std::optional<std::string> reset, retry_after;
        milliseconds wait;
    };
    const Case cases[] = {
        {"30", std::nullopt, milliseconds(30'000)},  {"letters", "5", milliseconds(5'000)},
        {std::nullopt, std::nullopt, milliseconds(2'000)}, {"0.2", std::nullopt, milliseconds(1'000)},
        {"999", std::nullopt, milliseconds(60'000)}, {" 1.5 ", std::nullopt, milliseconds(1'500)},
        {"NaN", "-3", milliseconds(1'000)},          {std::nullopt, "Wed, 21 Oct 2015 07:28:00 GMT", milliseconds(2'000)},
    };
    for (const auto& c : cases) {
        auto wait = modrinth::modrinth_rate_limit([&](std::string_view name) {
            return name == "x-ratelimit-reset" ? c.reset : c.retry_after;
        });
        EXPECT_EQ(wait, c.wait) << c.reset.value_or("-") << " / " << c.retry_after.value_or("-");
    }
}

// The API and its file host on one loopback https server.
class ModrinthStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        zr_net::client::ClientConfig config;
        config.extra_ca_file = server_.ca_file();
        config.connect_timeout = std::chrono::seconds(2);
        auto http = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::limited(2)).value();
        http.retries = 0;
        client_.emplace(server_.url("/v2"), std::make_shared<const zr_net::client::HttpClient>(std::move(http)));
        client_->retry_base = std::chrono::milliseconds(1);
    }
    std::size_t requests_to(std::string_view path) const {
        std::size_t n = 0;
        for (const auto& request : server_.requests()) n += request.path() == path;
        return n;
    }

    zr_testkit::StandInServer server_{{.scheme = zr_testkit::Scheme::Https}};
    std::optional<modrinth::ModrinthClient> client_;
    zr_mc_test::Runtime runtime_;
};

TEST_F(ModrinthStandIn, RetriesServerFailuresThenAnswersAndStopsAtOnceOnOtherStatuses) {
    std::atomic<int> answered{0};
    const auto body = nlohmann::json::array({modrinth_version("v1", "release", {"1.21"}, {"fabric"})}).dump();
    server_.route("GET", "/v2/project/P7dR8mSH/version", [&](const zr_testkit::Request&) {
        return ++answered <= 3 ? zr_testkit::Response::status_only(503) : zr_testkit::Response::json(body);
    });
    auto got = runtime_.run(modrinth::latest_compatible_version(*client_, "P7dR8mSH", {{"fabric"}, {"1.21"}}));
    ASSERT_TRUE(got) << zr_mc::to_string(got.error());
    ASSERT_TRUE(*got);
    EXPECT_EQ((*got)->id, "v1");
    EXPECT_EQ(answered.load(), 4);
    const auto target = server_.requests().back().target;
    EXPECT_EQ(target, "/v2/project/P7dR8mSH/version?include_changelog=false&loaders=%5B%22fabric%22%5D"
                      "&game_versions=%5B%221.21%22%5D");

    // A busy Modrinth: the wait its header asks for (at least a second), then the answer.
    std::atomic<int> busy{0};
    server_.route("GET", "/v2/project/busy/version", [&](const zr_testkit::Request&) {
        return ++busy == 1 ? zr_testkit::Response::status_only(429).with_header("x-ratelimit-reset", "0")
                           : zr_testkit::Response::json(body);
    });
    auto logs = zr_testkit::LogCapture::install("warn");
    auto waited = runtime_.run(modrinth::latest_compatible_version(*client_, "busy", {}));
    ASSERT_TRUE(waited) << zr_mc::to_string(waited.error());
    EXPECT_EQ(busy.load(), 2);
    EXPECT_TRUE(logs->contains("Modrinth rate limit hit, waiting")) << testing::PrintToString(logs->lines());
    EXPECT_TRUE(logs->contains("wait_secs=1"));

    server_.route("GET", "/v2/project/gone/version", zr_testkit::Response::status_only(404));
    server_.route("GET", "/v2/project/denied/version", zr_testkit::Response::status_only(403));
    auto gone = runtime_.run(modrinth::latest_compatible_version(*client_, "gone", {}));
    ASSERT_FALSE(gone);
    EXPECT_EQ(zr_mc::to_string(gone.error()), "Modrinth project/gone/version not found");
    auto denied = runtime_.run(modrinth::latest_compatible_version(*client_, "denied", {}));
    ASSERT_FALSE(denied);
    EXPECT_EQ(denied.error().kind, zr_mc::ErrorKind::Network);
    EXPECT_EQ(requests_to("/v2/project/denied/version"), 1u);
}

class ModrinthInstall : public ModrinthStandIn {
protected:
    void SetUp() override {
        ModrinthStandIn::SetUp();
        game_ = folder_.path() / "inst" / "minecraft";
        fs::create_directories(game_ / "mods");
    }
    nlohmann::json served(std::string id, std::string file_name, std::string bytes) {
        server_.route("GET", "/files/" + file_name, zr_testkit::Response::file(bytes));
        const auto url = server_.url("/files/" + file_name);
        return modrinth_version(std::move(id), "release", {"1.21"}, {"fabric"}, url, file_name, std::move(bytes));
    }
    std::expected<zr_mc::addons::install::AddonInstallReport, zr_mc::Error> install(nlohmann::json version) {
        auto versions = read_answer(nlohmann::json::array({std::move(version)}));
        return runtime_.run(zr_mc::addons::install::install_modrinth_versions(
            std::move(versions), {}, {{"fabric"}, {"1.21"}}, game_, *client_));
    }
    zr_mc::addons::index::AddonIndex index() const {
        return zr_mc::addons::index::load_index(zr_mc::addons::index::index_path_for(game_));
    }
    std::vector<std::string> mods() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(game_ / "mods")) names.push_back(entry.path().filename());
        std::ranges::sort(names);
        return names;
    }

    zr_testkit::TempDir folder_;
    fs::path game_;
};

TEST_F(ModrinthInstall, PutsTheFileInPlaceReplacesTheOlderOneAndRecordsIt) {
    // An older Fabric API, turned off by the player, recorded with its project.
    auto first = install(served("old", "fabric-api-0.90.jar", "old jar"));
    ASSERT_TRUE(first) << zr_mc::to_string(first.error());
    ASSERT_EQ(first->installed.size(), 1u);
    fs::rename(game_ / "mods" / "fabric-api-0.90.jar", game_ / "mods" / "fabric-api-0.90.jar.disabled");

    auto version = served("new", "fabric-api-0.92.jar", "new jar bytes");
    version["dependencies"] = {{{"project_id", "dep-project"}, {"version_id", nullptr}, {"dependency_type", "required"}},
                               {{"file_name", "outside.jar"}, {"dependency_type", "required"}},
                               {{"project_id", "opt"}, {"dependency_type", "optional"}}};
    auto dependency = served("dep", "dep.jar", "dep bytes");
    dependency["project_id"] = "dep-project";
    server_.route("GET", "/v2/project/dep-project/version", zr_testkit::Response::json("[" + dependency.dump() + "]"));
    auto report = install(version);
    ASSERT_TRUE(report) << zr_mc::to_string(report.error());
    ASSERT_EQ(report->installed.size(), 2u);
    EXPECT_EQ(report->installed[0].file_name, "fabric-api-0.92.jar.disabled") << "the player's choice is kept";
    EXPECT_EQ(report->installed[0].version_id, "new");
    EXPECT_FALSE(report->installed[0].dependency);
    EXPECT_EQ(report->installed[1].file_name, "dep.jar");
    EXPECT_TRUE(report->installed[1].dependency);
    EXPECT_EQ(report->replaced, std::vector<std::string>{"fabric-api-0.90.jar.disabled"});
    ASSERT_EQ(report->unresolved.size(), 1u);
    EXPECT_EQ(report->unresolved[0].file_name, "outside.jar");
    EXPECT_EQ(requests_to("/v2/project/opt/version"), 0u);
    EXPECT_EQ(mods(), (std::vector<std::string>{"dep.jar", "fabric-api-0.92.jar.disabled"}));
    EXPECT_EQ(zr_testkit::read_file(game_ / "mods" / "fabric-api-0.92.jar.disabled"), "new jar bytes");

    const auto recorded = index();
    EXPECT_FALSE(recorded.files.contains("mods/fabric-api-0.90.jar"));
    ASSERT_TRUE(recorded.files.contains("mods/fabric-api-0.92.jar"));
    const auto& record = recorded.files.at("mods/fabric-api-0.92.jar");
    EXPECT_EQ(record.size, 13u);
    EXPECT_EQ(record.sha1, modrinth_digest(zr_net::hash::HashKind::Sha1, "new jar bytes"));
    ASSERT_TRUE(record.source);
    EXPECT_EQ(record.source->project_id, "P7dR8mSH");
    EXPECT_EQ(record.source->version_id, "new");
    EXPECT_TRUE(record.looked_up_ms && record.modified_ms);

    // The same version again: nothing fetched.
    server_.clear_requests();
    auto again = install(version);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->installed.empty());
    ASSERT_EQ(again->already_installed.size(), 1u);
    EXPECT_EQ(again->already_installed[0].file_name, "fabric-api-0.92.jar.disabled");
    EXPECT_EQ(requests_to("/files/fabric-api-0.92.jar"), 0u);
}

TEST_F(ModrinthInstall, RefusesWhatCannotBeTrustedAndLeavesTheFolderAsItWas) {
    ASSERT_TRUE(install(served("old", "fabric-api-0.90.jar", "old jar")));
    const auto before = index();

    auto wrong = served("new", "fabric-api-0.92.jar", "new jar");
    wrong["files"][0]["hashes"]["sha512"] = std::string(128, 'a');
    auto two = served("two", "second.jar", "second");
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
        const char* error;  // a part of the text
    };
    const Case cases[] = {
        {"a wrong digest", [&](nlohmann::json& v) { v = wrong; }, "checksum mismatch"},
        {"a name out of the folder", [](nlohmann::json& v) { v["files"][0]["filename"] = "../escape.jar"; },
         "invalid data: unsafe path ../escape.jar: character not allowed in file names"},
        {"a parent name", [](nlohmann::json& v) { v["files"][0]["filename"] = ".."; },
         "invalid data: unsafe path ..: relative path segment"},
        {"a device name", [](nlohmann::json& v) { v["files"][0]["filename"] = "CON.jar"; },
         "invalid data: unsafe path CON.jar: reserved device name"},
        {"plain http", [&](nlohmann::json& v) { v["files"][0]["url"] = "http://127.0.0.1:1/f.jar"; },
         "invalid data: not an https address"},
        {"no digest", [](nlohmann::json& v) { v["files"][0]["hashes"] = nlohmann::json::object(); },
         "invalid data: Modrinth file fabric-api-0.92.jar without a digest"},
        {"no files", [](nlohmann::json& v) { v["files"] = nlohmann::json::array(); },
         "files of Modrinth version new not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto version = served("new", "fabric-api-0.92.jar", "new jar");
        c.change(version);
        auto report = install(version);
        ASSERT_FALSE(report);
        EXPECT_NE(zr_mc::to_string(report.error()).find(c.error), std::string::npos) << zr_mc::to_string(report.error());
        EXPECT_EQ(mods(), std::vector<std::string>{"fabric-api-0.90.jar"});
        EXPECT_EQ(index(), before);
        EXPECT_FALSE(fs::exists(folder_.path() / "escape.jar"));
        EXPECT_TRUE(fs::is_empty(folder_.path() / "inst" / ".launcher" / "downloads"));
    }

    // Two versions where the second fails: the first, though it arrived whole, is not placed.
    auto good = served("good", "good.jar", "good");
    auto versions = read_answer(nlohmann::json::array({good, wrong}));
    auto report = runtime_.run(zr_mc::addons::install::install_modrinth_versions(
        std::move(versions), {}, {{"fabric"}, {"1.21"}}, game_, *client_));
    ASSERT_FALSE(report);
    EXPECT_EQ(mods(), std::vector<std::string>{"fabric-api-0.90.jar"});
    EXPECT_EQ(index(), before);
}

TEST(AddonIndexWrite, WritesEveryKeyInOrderAndReadsBack) {
    zr_mc::addons::index::AddonIndex index;
    index.files["mods/a.jar"] = {12, std::nullopt, "abc", std::nullopt, std::nullopt};
    index.files["mods/b.jar"] = {3, 1700000000000, "def", zr_mc::addons::index::AddonSource{"P", "V", "1.0", "T", std::nullopt}, 5};
    const auto text = zr_mc::addons::index::write_index_text(index);
    EXPECT_TRUE(text.starts_with("{\n  \"schemaVersion\": 1,\n  \"files\": {\n    \"mods/a.jar\": {\n      \"size\"")) << text;
    EXPECT_NE(text.find(R"("size": 12,
      "modifiedMs": null,
      "sha1": "abc",
      "source": null,
      "lookedUpMs": null)"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\"modpack\": null\n}"));
    zr_testkit::TempDir folder;
    const auto path = folder.path() / ".launcher" / "addons.json";
    ASSERT_TRUE(zr_mc::addons::index::write_index(path, index));
    EXPECT_EQ(zr_mc::addons::index::load_index(path), index);
}

}  // namespace
