// What "Devam et" joins: the choice between the game's quick-play history, the newest world and
// the last server of the logs, and the name and icon the game folder gives it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "zr_mc/nbt.hpp"
#include "zr_mc/server/resume.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace resume = zr_mc::server::resume;
using HostPort = std::pair<std::string, std::optional<std::uint16_t>>;
using zr_mc::server::servers_dat::ServerListEntry;

constexpr std::int64_t minute = 60'000;
constexpr std::int64_t noon = 1'765'972'800'000;  // 2025-12-17T12:00:00Z

// An uncompressed level.dat with the world's name and last-played time, when given.
void write_world(const fs::path& game, const std::string& folder, std::optional<std::string> name,
                 std::optional<std::int64_t> played) {
    zr_mc::nbt::Compound data;
    if (name) data.set("LevelName", zr_mc::nbt::Value{*name});
    if (played) data.set("LastPlayed", zr_mc::nbt::Value{*played});
    zr_mc::nbt::Document document;
    document.root.set("Data", zr_mc::nbt::Value{std::move(data)});
    auto bytes = zr_mc::nbt::write_document(document).value();
    zr_testkit::write_file(game / "saves" / folder / "level.dat", std::string(bytes.begin(), bytes.end()));
}

void set_mtime(const fs::path& path, std::int64_t ms) {
    struct utimbuf times{static_cast<time_t>(ms / 1000), static_cast<time_t>(ms / 1000)};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

resume::ResumeChoice server(std::optional<std::int64_t> at, std::string host, std::optional<std::uint16_t> port,
                            std::optional<std::string> name = std::nullopt) {
    resume::ResumeChoice c;
    c.kind = resume::ResumeChoice::Kind::Server;
    c.last_played_ms = at;
    c.host = std::move(host);
    c.port = port;
    c.name = std::move(name);
    return c;
}

resume::ResumeChoice world(std::optional<std::int64_t> at, std::string folder, std::string name) {
    resume::ResumeChoice c;
    c.last_played_ms = at;
    c.folder = std::move(folder);
    c.name = std::move(name);
    return c;
}

TEST(ResumeChoice, WeighsTheCluesByTime) {
    const resume::WorldCandidate saved_4{noon + 4 * minute, "b", "B"};
    const resume::WorldCandidate saved_6{noon + 6 * minute, "b", "B"};
    const resume::WorldCandidate untimed{std::nullopt, "b", "B"};
    const resume::QuickPlayLogEntry joined{noon, resume::EntryKind::Server, "play.example:25566", "Sunucu", std::nullopt};
    const resume::QuickPlayLogEntry untimed_join{std::nullopt, resume::EntryKind::Server, "play.example", " ", std::nullopt};
    const resume::QuickPlayLogEntry world_a{noon, resume::EntryKind::World, "a", "", resume::WorldCandidate{noon - minute, "a", "A"}};
    const resume::QuickPlayLogEntry realms{noon, resume::EntryKind::Other, "123", "R", std::nullopt};
    const resume::LogJoin lobby{"lobby", 25566, noon};
    struct Case {
        const char* name;
        resume::ResumeSources sources;
        std::optional<resume::ResumeChoice> chosen;
    };
    const Case cases[] = {
        {"nothing", {}, std::nullopt},
        {"server, world 4 minutes later", {joined, saved_4, std::nullopt}, server(noon, "play.example", 25566, "Sunucu")},
        {"server, world 6 minutes later", {joined, saved_6, std::nullopt}, world(noon + 6 * minute, "b", "B")},
        {"server without time", {untimed_join, saved_4, std::nullopt}, world(noon + 4 * minute, "b", "B")},
        {"world entry keeps its own time", {world_a, saved_4, std::nullopt}, world(noon - minute, "a", "A")},
        {"world without time only", {std::nullopt, untimed, std::nullopt}, world(std::nullopt, "b", "B")},
        {"realms falls to the log", {realms, saved_4, lobby}, server(noon, "lobby", 25566)},
        {"log, world later", {std::nullopt, saved_6, lobby}, world(noon + 6 * minute, "b", "B")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resume::choose_resume_target(c.sources), c.chosen);
    }
}

TEST(ResumeChoice, ReadsAddressesAndLogLines) {
    struct Case { std::string_view text; std::optional<HostPort> parsed; };
    const Case cases[] = {{"::1", HostPort{"::1", std::nullopt}}, {"[::1]:25565", HostPort{"::1", 25565}},
                          {"host:+80", HostPort{"host", 80}},     {"host:", std::nullopt},
                          {":25565", std::nullopt},               {"[]", std::nullopt},
                          {"[::1]x", std::nullopt},               {"host:+", std::nullopt},
                          {" a.example ", HostPort{"a.example", std::nullopt}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(resume::parse_host_port(c.text), c.parsed);
    }
    EXPECT_TRUE(resume::same_server({"Play.Example.", 25565}, {"play.example", std::nullopt}));
    EXPECT_FALSE(resume::same_server({"play.example", 25566}, {"play.example", std::nullopt}));

    auto joined = resume::log_event("[12:00:01] [Render thread/INFO]: Connecting to lobby.example, 25566");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->host, "lobby.example");
    EXPECT_EQ(joined->port, 25566);
    EXPECT_EQ(resume::log_event("Connecting to a.example, 25565")->port, std::nullopt);
    EXPECT_TRUE(resume::log_event("[Server thread/INFO]: Starting integrated minecraft server version 1.21")->singleplayer);
    EXPECT_FALSE(resume::log_event("Connecting to a example, 25565"));
    EXPECT_FALSE(resume::log_event("Connecting to a.example, 655350"));
    EXPECT_FALSE(resume::log_event("Connecting to a.example, x"));
}

TEST(ResumeTarget, FindsAndDescribesFromTheGameFolder) {
    zr_testkit::TempDir temp;
    const auto game = temp.path() / "minecraft";
    const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "icon";

    // Empty folder: nothing.
    fs::create_directories(game);
    EXPECT_FALSE(resume::choose_resume_target(resume::read_resume_sources(game, {})));

    // A realms entry, no world: the newest log's last server, its time the log's.
    zr_testkit::write_file(game / "quickPlay/log.json",
                           R"([{"type":"realms","id":"123","name":"R","lastPlayedTime":"2025-12-17T12:00:00Z"}])");
    const auto newest = temp.path() / "logs/game-inst-20251217-120500.log";
    const auto older = temp.path() / "logs/game-inst-20251217-110000.log";
    zr_testkit::write_file(newest, "nothing here\n");
    zr_testkit::write_file(older, "Connecting to lobby.example, 25566\nsomething else\n");
    set_mtime(older, noon);
    auto sources = resume::read_resume_sources(game, {newest, older});
    ASSERT_TRUE(sources.log_join);
    EXPECT_EQ(sources.log_join->last_played_ms, noon);
    auto chosen = resume::choose_resume_target(sources);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, server(noon, "lobby.example", 25566));
    auto described = resume::describe_resume_target(game, *chosen);
    EXPECT_EQ(described.name, "lobby.example:25566");
    EXPECT_FALSE(described.icon);

    // A singleplayer start after the join: no server from the logs, and the older log is not read.
    zr_testkit::write_file(newest, "Connecting to a.example, 25565\nStarting integrated minecraft server version 1.21\n");
    EXPECT_FALSE(resume::read_resume_sources(game, {newest, older}).log_join);

    // The server's entry in servers.dat names it and gives its icon: capitals, a trailing dot
    // and the default port still match.
    zr_mc::server::servers_dat::ServerList list;
    list.servers.push_back({zr_mc::server::servers_dat::ServerListEntry{"Other", "b.example", std::nullopt, std::nullopt, false}, {}});
    list.servers.push_back({zr_mc::server::servers_dat::ServerListEntry{" Lobi ", "LOBBY.example.:25566", std::string("iVBORw0KGgppY29u"), std::nullopt, true}, {}});
    auto dat = zr_mc::server::servers_dat::write_servers_dat(list).value();
    zr_testkit::write_file(game / "servers.dat", std::string(dat.begin(), dat.end()));
    described = resume::describe_resume_target(game, *chosen);
    EXPECT_EQ(described.name, "Lobi");
    ASSERT_TRUE(described.icon);
    EXPECT_EQ(std::string(described.icon->begin(), described.icon->end()), png);

    // A world played more than five minutes after the quick-play server wins; its icon too.
    zr_testkit::write_file(game / "quickPlay/log.json",
                           R"([{"type":"multiplayer","id":"b.example","name":"B","lastPlayedTime":"2025-12-17T12:00:00Z"}])");
    write_world(game, "Dunya", std::string("Benim dünyam"), noon + 6 * minute);
    write_world(game, "Eski", std::nullopt, std::nullopt);
    set_mtime(game / "saves/Eski/level.dat", noon - 60 * minute);
    zr_testkit::write_file(game / "saves/Dunya/icon.png", png);
    chosen = resume::choose_resume_target(resume::read_resume_sources(game, {}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, world(noon + 6 * minute, "Dunya", "Benim dünyam"));
    described = resume::describe_resume_target(game, *chosen);
    ASSERT_TRUE(described.icon);
    // An icon past 256 KiB is none.
    zr_testkit::write_file(game / "saves/Dunya/icon.png", png + std::string(262'145, 'x'));
    EXPECT_FALSE(resume::describe_resume_target(game, *chosen).icon);

    // A world without a time reads the time of its level.dat.
    auto old_world = resume::read_world(game / "saves", "Eski");
    ASSERT_TRUE(old_world);
    EXPECT_EQ(old_world->name, "Eski");
    EXPECT_EQ(old_world->last_played_ms, noon - 60 * minute);
    EXPECT_FALSE(resume::read_world(game / "saves", ".."));
}

}  // namespace
