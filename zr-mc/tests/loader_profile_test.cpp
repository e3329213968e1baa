// The loader profile's version folder name, and the Fabric and Quilt profiles fetched from their
// metadata service, kept when usable and replaced whole.
#include "zr_mc/loaders/profile.hpp"

#include "support.hpp"

#include <zr_mc/install/install.hpp>
#include <zr_testkit/files.hpp>
#include <zr_testkit/stand_in_server.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using zr_mc::loaders::LoaderKind;

TEST(LoaderProfileId, NamesTheFolderOrRefusesTexts) {
    struct Case {
        LoaderKind kind;
        const char* game;
        const char* loader;
        const char* id;  // null: refused
        zr_mc::ErrorKind refusal = zr_mc::ErrorKind::InvalidData;
    };
    const Case cases[] = {
        {LoaderKind::Fabric, "1.21", "0.16.0", "fabric-loader-0.16.0-1.21"},
        {LoaderKind::Quilt, " 1.20.1 ", " 0.26.0 ", "quilt-loader-0.26.0-1.20.1"},
        {LoaderKind::Forge, "1.20.1", "47.2.0", "1.20.1-forge-47.2.0"},
        {LoaderKind::Forge, "1.20.1", "1.20.1-47.2.0", "1.20.1-forge-47.2.0"},
        {LoaderKind::Forge, "1.7.10", "1.7.10-10.13.4.1614-1.7.10", "1.7.10-forge-10.13.4.1614"},
        {LoaderKind::NeoForge, "1.20.1", "1.20.1-47.1.106", "1.20.1-neoforge-47.1.106"},
        {LoaderKind::NeoForge, "1.20.4", "1.20.1-47.1.106", "neoforge-1.20.1-47.1.106"},
        {LoaderKind::NeoForge, "1.21.1", "21.1.77", "neoforge-21.1.77"},
        {LoaderKind::Vanilla, " 1.20.1 ", "any / text", "1.20.1"},
        {LoaderKind::Fabric, "1.21", "", nullptr},
        {LoaderKind::Fabric, "1.21", "   ", nullptr},
        {LoaderKind::Fabric, "1.21", "0.16 beta", nullptr},
        {LoaderKind::Fabric, "1.21", "../0.16", nullptr},
        {LoaderKind::Fabric, "1.21", "c:0.16", nullptr},
        {LoaderKind::Fabric, "..", "0.16.0", nullptr},
        {LoaderKind::Fabric, "1.21/x", "0.16.0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.game) + " / " + c.loader);
        auto id = zr_mc::loaders::profile_version_id(c.kind, c.game, c.loader);
        if (c.id) {
            ASSERT_TRUE(id) << zr_mc::to_string(id.error());
            EXPECT_EQ(*id, c.id);
        } else {
            ASSERT_FALSE(id) << *id;
            EXPECT_EQ(id.error().kind, c.refusal);
        }
    }
    EXPECT_EQ(zr_mc::to_string(zr_mc::loaders::profile_version_id(LoaderKind::Fabric, "1.21", " a b ").error()),
              "invalid data: Fabric version `a b`");
}

class LoaderProfileFetch : public ::testing::Test {
protected:
    static constexpr const char* route = "/fabric/v2/versions/loader/1.18.2/0.13.3/profile/json";
    static constexpr const char* id = "fabric-loader-0.13.3-1.18.2";

    void SetUp() override {
        game_ = zr_mc_test::quick_game_paths(data_.path());
        game_.servers.loaders.fabric_meta = server_.url("/fabric/v2");
        options_.progress = std::make_shared<std::function<void(const zr_mc::install::InstallProgress&)>>(
            [this](const zr_mc::install::InstallProgress& p) { progress_.push_back(p.figures.files_done); });
    }
    std::expected<void, zr_mc::Error> ensure(LoaderKind kind = LoaderKind::Fabric) {
        return runtime_.run(zr_mc::loaders::ensure_loader_profile(game_, options_, kind, "1.18.2", "0.13.3", id));
    }
    fs::path profile() const { return data_.path() / "versions" / id / (std::string(id) + ".json"); }
    std::size_t profile_requests() {
        std::size_t n = 0;
        for (const auto& request : server_.requests()) n += request.path() == route;
        return n;
    }

    zr_testkit::TempDir data_;
    zr_mc_test::Runtime runtime_;
    zr_testkit::StandInServer server_;
    zr_mc::paths::GamePaths game_;
    zr_mc::install::InstallContext options_;
    std::vector<std::uint64_t> progress_;
};

TEST_F(LoaderProfileFetch, WritesTheServedProfileAndKeepsAUsableOneOfflineOrOnAQuickCheck) {
    const auto served = zr_mc_test::read_text(zr_mc_test::fixtures_dir() / "loader-profiles/fabric" / (std::string(id) + ".json"));
    server_.route("GET", route, zr_testkit::Response::json(served));

    options_.offline = true;
    auto missing = ensure();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, zr_mc::ErrorKind::Offline);
    EXPECT_EQ(profile_requests(), 0u);

    options_.offline = false;
    ASSERT_TRUE(ensure()) << "online, nothing installed";
    EXPECT_EQ(progress_, (std::vector<std::uint64_t>{0, 1}));
    const auto written = nlohmann::json::parse(zr_testkit::read_file(profile()));
    EXPECT_EQ(written.at("id"), id);
    EXPECT_EQ(written.at("inheritsFrom"), "1.18.2");
    EXPECT_EQ(written.at("mainClass"), "net.fabricmc.loader.launch.knot.KnotClient");
    EXPECT_EQ(written.at("libraries").size(), 11u);

    // Usable and installed: offline and a size-only check fetch nothing; a full check fetches again.
    options_.offline = true;
    ASSERT_TRUE(ensure());
    options_.offline = false;
    options_.check = zr_mc::install::CheckLevel::SizeOnly;
    ASSERT_TRUE(ensure());
    EXPECT_EQ(profile_requests(), 1u);
    options_.check = zr_mc::install::CheckLevel::Full;
    ASSERT_TRUE(ensure());
    EXPECT_EQ(profile_requests(), 2u);

    // A profile that names another game version is not taken for this one.
    auto other = nlohmann::json::parse(zr_testkit::read_file(profile()));
    other["inheritsFrom"] = "1.16.5";
    zr_testkit::write_file(profile(), other.dump());
    options_.offline = true;
    EXPECT_FALSE(ensure());
}

TEST_F(LoaderProfileFetch, ServiceFailuresKeepTheInstalledProfileOnlyWhenTheNetworkIsGone) {
    auto served = nlohmann::json::parse(
        zr_mc_test::read_text(zr_mc_test::fixtures_dir() / "loader-profiles/fabric" / (std::string(id) + ".json")));
    auto foreign = served;
    foreign["inheritsFrom"] = "1.16.5";
    server_.route("GET", route, zr_testkit::Response::json(foreign.dump()));
    auto refused = ensure();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_mc::ErrorKind::InvalidData) << zr_mc::to_string(refused.error());
    EXPECT_FALSE(fs::exists(profile()));

    server_.route("GET", route, zr_testkit::Response::json(served.dump()));
    ASSERT_TRUE(ensure());
    const auto installed = zr_testkit::read_file(profile());

    server_.route("GET", route, zr_testkit::Response::text("no such loader", 404));
    auto unknown = ensure();
    ASSERT_FALSE(unknown);
    EXPECT_EQ(zr_mc::to_string(unknown.error()), "Fabric 0.13.3 for Minecraft 1.18.2 not found");
    server_.route("GET", route, zr_testkit::Response::text("busy", 503));
    auto busy = ensure();
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().kind, zr_mc::ErrorKind::Network);

    server_.stop();
    EXPECT_TRUE(ensure()) << "out of reach: the installed profile stays";
    EXPECT_EQ(zr_testkit::read_file(profile()), installed);

    auto neoforge = ensure(LoaderKind::NeoForge);
    ASSERT_FALSE(neoforge);
    EXPECT_EQ(neoforge.error().kind, zr_mc::ErrorKind::NotSupported);
}

}  // namespace
