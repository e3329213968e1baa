// The skin service's operations against a loopback stand-in of the social server.
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "png_writer.hpp"
#include "zr_auth/mojang_lookup.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_social/minecraft/skins.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/stand_in_server.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace minecraft = zr_social::minecraft;
namespace view = zr_social::minecraft::view;
using zr_testkit::Response;

const minecraft::LauncherAccount kaan{"11111111-1111-4111-8111-111111111111", "Kaan_07"};

// Background tasks (job following, state reads) run on the installed runtime.
zr_testkit::TestRuntime& runtime() {
    static zr_testkit::TestRuntime rt;
    static const bool installed = zr_rt::install(rt.runtime);
    (void)installed;
    return rt;
}

std::string job_json(std::string id, std::string kind, std::string state, std::string extra = "") {
    return R"({"id":")" + id + R"(","kind":")" + kind + R"(","state":")" + state + "\"" + extra + R"(,"createdAt":1,"updatedAt":2})";
}

const std::string job_id = "jAAAAAAAAAAAAAAAAAAAAAA";

std::string skin_png() {
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0xff);
    const auto png = zr_auth_test::write_png({64, 64, 8, PNG_COLOR_TYPE_RGBA, rgba, {}, {}});
    return {png.begin(), png.end()};
}

struct Fixture {
    zr_testkit::StandInServer server;
    zr_testkit::StandInServer mojang;
    zr_testkit::TempDir data;
    zr_testkit::ManualClock clock;
    std::shared_ptr<zr_social::service::SocialService> social;
    std::shared_ptr<minecraft::ZorvantaSkins> skins;
    std::mutex changes_mutex;
    std::condition_variable changed;
    std::vector<std::string> changes;

    Fixture() {
        runtime();
        zr_net::client::ClientConfig settings;
        settings.user_agent = "ZorvantaLauncher/0.0.0-test";
        auto client = std::make_shared<const zr_net::client::HttpClient>(zr_net::client::HttpClient::create(settings, {}).value());
        social = std::make_shared<zr_social::service::SocialService>(zr_social::service::SocialSettings{server.url("/api/"), std::chrono::seconds(5)},
                                                                     client);
        auto config = std::make_shared<zr_auth::model::AuthConfig>();
        config->mojang = {mojang.origin(), mojang.origin(), mojang.origin(), mojang.origin()};
        auto lookup = std::make_shared<zr_auth::mojang_lookup::MojangLookup>(config, *client, clock);
        minecraft::SkinsSettings skin_settings;
        skin_settings.store_folder = data.path() / "skins" / "zorvanta";
        skin_settings.versions_folder = data.path() / "versions";
        skin_settings.on_change = [this](const view::ZorvantaSkinChange& change) {
            std::lock_guard lock(changes_mutex);
            changes.push_back(view::to_json_text(change));
            changed.notify_all();
        };
        skin_settings.accounts = [] { return std::vector<minecraft::LauncherAccount>{kaan}; };
        skin_settings.follow_interval = std::chrono::milliseconds(50);
        skins = std::make_shared<minecraft::ZorvantaSkins>(social, lookup, skin_settings, clock);
    }
    template <class T>
    T run(boost::asio::awaitable<T> task) {
        return runtime().run(std::move(task));
    }
    void sign_in(std::optional<std::vector<std::string>> features = std::nullopt) { ASSERT_TRUE(social->begin_session("tok", features)); }
    std::vector<std::string> seen() {
        std::lock_guard lock(changes_mutex);
        return changes;
    }
    // The changes once there are `count` of them (or what came within two seconds).
    std::vector<std::string> wait_changes(std::size_t count) {
        std::unique_lock lock(changes_mutex);
        changed.wait_for(lock, std::chrono::seconds(2), [&] { return changes.size() >= count; });
        return changes;
    }
    // Keeps a change for the account as if its job had applied it.
    void apply_kept(const std::string& job, const minecraft::store::KeptSource& source, std::optional<std::vector<std::uint8_t>> picture) {
        const auto folder = data.path() / "skins" / "zorvanta";
        ASSERT_TRUE(minecraft::store::save_pending_skin(folder, kaan.id, kaan.name, job, source, picture));
        ASSERT_TRUE(minecraft::store::apply_pending(folder, kaan.id, kaan.name, job, std::nullopt).value());
    }
    std::string outcome(const view::ZorvantaSkinOutcome& value) { return view::to_json_text(value); }
    // The body of the last request of that method (job followers poll with GETs meanwhile).
    std::string last_body(std::string_view method) {
        const auto requests = server.requests();
        for (auto request = requests.rbegin(); request != requests.rend(); ++request)
            if (request->method == method) return request->body;
        return {};
    }
};

TEST(ZorvantaLink, TheCodeIsCheckedFirstThenTheSessionThenTheTriesLeft) {
    Fixture f;
    EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, "12a456"))), R"({"status":"refused","refusal":{"code":"invalidPin"}})");
    EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, "123456"))), R"({"status":"refused","refusal":{"code":"session"}})");
    f.sign_in();
    for (const std::string bad : {"12345", "1234567", " 12 345"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, bad))), R"({"status":"refused","refusal":{"code":"invalidPin"}})");
    }
    EXPECT_TRUE(f.server.requests().empty());

    f.server.route("POST", "/api/v1/mc/link", Response::json(R"({"error":{"code":"slow_down","item":"link_tries","retryAfter":120}})", 429));
    EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, " 123456 "))), R"({"status":"refused","refusal":{"code":"tries","retryAfter":120}})");
    const auto sent = f.server.requests().at(0);
    EXPECT_EQ(sent.body, R"({"name":"Kaan_07","pin":"123456"})");
    EXPECT_EQ(sent.header("Authorization"), "Bearer tok");
    f.clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, "123456"))), R"({"status":"refused","refusal":{"code":"tries","retryAfter":90}})");
    EXPECT_EQ(f.server.requests().size(), 1u);

    // Taken: the job is followed until it closes, then the page hears of it.
    f.clock.advance(std::chrono::seconds(91));
    f.server.route("POST", "/api/v1/mc/link", Response::json(R"({"job":)" + job_json(job_id, "link", "pending", R"(,"name":"Kaan_07")") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id,
                   Response::json(R"({"job":)" + job_json(job_id, "link", "done", R"(,"result":{"code":"linked"})") + "}"));
    auto sent_job = f.run(minecraft::link(f.skins, kaan, "123456"));
    EXPECT_EQ(f.outcome(sent_job), R"({"status":"sent","job":{"id":")" + job_id +
                                       R"(","kind":"link","state":"pending","name":"Kaan_07","source":null,"result":null,"picture":null,)"
                                       R"("variant":null,"createdAtMs":1,"updatedAtMs":2}})");
    auto changes = f.wait_changes(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].starts_with(R"({"kind":"job","job":{"id":")" + job_id + R"(","kind":"link","state":"done")")) << changes[0];
    EXPECT_NE(changes[0].find(R"("accountId":")" + kaan.id + "\""), std::string::npos) << changes[0];

    // A 401 ends the session.
    f.server.route("DELETE", "/api/v1/mc/link", Response::status_only(401));
    EXPECT_EQ(f.outcome(f.run(minecraft::unlink(f.skins))), R"({"status":"refused","refusal":{"code":"session"}})");
    EXPECT_FALSE(f.social->current());
}

TEST(ZorvantaSkinSave, APickedFileIsSentKeptAndAppliedWhenItsJobCloses) {
    Fixture f;
    const auto file = f.data.path() / "skin.png";
    zr_testkit::write_file(file, skin_png());
    auto pick = f.run(minecraft::pick_file(f.skins, file));
    const auto* ready = std::get_if<view::ZorvantaSkinPick::Ready>(&pick.value);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->choice.id, "c1");
    EXPECT_EQ(ready->choice.name, "skin.png");
    EXPECT_TRUE(ready->choice.picture.starts_with("data:image/png;base64,iVBOR"));
    zr_testkit::write_file(f.data.path() / "note.png", "hello");
    EXPECT_EQ(view::to_json_text(f.run(minecraft::pick_file(f.skins, f.data.path() / "note.png"))),
              R"({"status":"refused","reason":"notPng"})");
    EXPECT_EQ(view::to_json_text(f.run(minecraft::pick_file(f.skins, f.data.path()))), R"({"status":"refused","reason":"unreadable"})");

    const view::ZorvantaSkinSave choice{view::ZorvantaSkinSave::Choice{"c1", zr_auth::model::SkinVariant::Slim}};
    EXPECT_EQ(f.outcome(f.run(minecraft::save(f.skins, kaan, choice))), R"({"status":"refused","refusal":{"code":"session"}})");
    f.sign_in();
    EXPECT_EQ(f.outcome(f.run(minecraft::save(f.skins, kaan, {view::ZorvantaSkinSave::Choice{"c9", zr_auth::model::SkinVariant::Slim}}))),
              R"({"status":"refused","refusal":{"code":"choiceGone"}})");
    EXPECT_EQ(f.outcome(f.run(minecraft::save(f.skins, kaan, {view::ZorvantaSkinSave::Undo{}}))),
              R"({"status":"refused","refusal":{"code":"choiceGone"}})");
    EXPECT_TRUE(f.server.requests().empty());

    f.server.route("PUT", "/api/v1/mc/skin", Response::json(R"({"job":)" + job_json(job_id, "skin", "queued", R"(,"name":"Kaan_07","source":"png")") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"job":)" + job_json(job_id, "skin", "working") + "}"));
    auto sent = f.run(minecraft::save(f.skins, kaan, choice));
    const auto* job = std::get_if<view::ZorvantaSkinOutcome::Sent>(&sent.value);
    ASSERT_TRUE(job) << f.outcome(sent);
    EXPECT_EQ(job->job.variant, zr_auth::model::SkinVariant::Slim);
    EXPECT_TRUE(job->job.picture && job->job.picture->starts_with("data:image/png;base64,"));
    const auto body = f.last_body("PUT");
    EXPECT_TRUE(body.starts_with(R"({"name":"Kaan_07","source":{"kind":"png","png":"iVBOR)")) << body;
    EXPECT_NE(body.find(R"(","variant":"slim"}})"), std::string::npos) << body;
    const auto folder = f.data.path() / "skins" / "zorvanta" / kaan.id;
    EXPECT_TRUE(std::filesystem::exists(folder / "pending.png"));

    // The bot applies it: the pending picture becomes the current one.
    f.server.route("GET", "/api/v1/mc", Response::json(R"({"limits":{"skinsLeft":1}})"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id,
                   Response::json(R"({"job":)" + job_json(job_id, "skin", "done", R"(,"name":"Kaan_07","result":{"code":"applied","texture":"ab"})") + "}"));
    auto changes = f.wait_changes(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NE(changes[0].find(R"("result":{"code":"applied"})"), std::string::npos) << changes[0];
    EXPECT_NE(changes[0].find(R"("undo":false)"), std::string::npos) << "nothing before it to undo";
    EXPECT_TRUE(std::filesystem::exists(folder / "current.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pending.png"));
}

TEST(ZorvantaSkinState, AccessWordsAndTheRememberedState) {
    Fixture f;
    auto state = [&] { return f.run(minecraft::skin_state(f.skins, kaan)); };
    auto signed_out = state();
    EXPECT_EQ(signed_out.access, view::ZorvantaSkinAccess::SignedOut);
    EXPECT_EQ(view::to_json_text(signed_out.link), R"({"state":"unknown","name":null,"at":null,"checkedAt":null})");

    f.sign_in();
    const std::string linked = R"("link":{"state":"linked","name":"kaan_07"},"health":{"bot":true,"server":false},)"
                               R"("skin":{"kind":"default","variant":"slim","at":5,"by":"staff"},"limits":{"skinsPerDay":3,"skinsLeft":2},)"
                               R"("jobs":[)" + job_json("j1", "skin", "done", R"(,"name":"KAAN_07")") + "," +
                               job_json("j2", "skin", "pending", R"(,"name":"Kaan_07")") + "," + job_json("j3", "check", "queued") + "]";
    f.server.route("GET", "/api/v1/mc", Response::json(R"({"features":["mcLink"],)" + linked + "}"));
    auto off = state();
    EXPECT_EQ(off.access, view::ZorvantaSkinAccess::Off);
    EXPECT_TRUE(off.server_away);
    ASSERT_TRUE(off.skin);
    EXPECT_EQ(view::to_json_text(*off.skin), R"({"kind":"default","variant":"slim","premium":null,"at":5,"by":"staff","picture":null})");
    EXPECT_EQ(off.job->id, "j2");
    EXPECT_EQ(off.last_job->id, "j1");
    EXPECT_EQ(off.link_job->id, "j3");
    EXPECT_EQ(off.limits.per_day, 3u);

    f.server.route("GET", "/api/v1/mc", Response::json(R"({"features":["skins"],)" + linked + "}"));
    EXPECT_EQ(state().access, view::ZorvantaSkinAccess::Ready);

    struct Case {
        std::string name;
        Response answer;
        view::ZorvantaSkinAccess access;
    };
    const Case cases[] = {
        {"restricted", Response::json(R"({"error":{"code":"account_restricted"}})", 403), view::ZorvantaSkinAccess::Session},
        {"another 403", Response::json(R"({"error":{"code":"nope"}})", 403), view::ZorvantaSkinAccess::Unreachable},
        {"switched off", Response::json(R"({"error":{"code":"x","reason":"off"}})", 503), view::ZorvantaSkinAccess::Off},
        {"503 without a reason", Response::status_only(503), view::ZorvantaSkinAccess::Unreachable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.server.route("GET", "/api/v1/mc", c.answer);
        auto remembered = state();
        EXPECT_EQ(remembered.access, c.access);
        EXPECT_EQ(remembered.limits.per_day, 3u) << "the last state of the session stands in";
    }
    // Another link name: no skin; a new sign-in forgets what was learned.
    f.server.route("GET", "/api/v1/mc", Response::json(R"({"features":["skins"],"link":{"state":"linked","name":"Other"},"skin":{"kind":"default"}})"));
    EXPECT_FALSE(state().skin);
    f.sign_in();
    f.server.route("GET", "/api/v1/mc", Response::status_only(500));
    EXPECT_EQ(state().limits.per_day, 0u);
}

TEST(ZorvantaSkinState, ThePictureComesFromThisComputersCopyElseFromTheTextureHostOnce) {
    Fixture f;
    f.sign_in();
    const std::string kept_texture(64, 'a'), other_texture(64, 'b');
    const auto folder = f.data.path() / "skins" / "zorvanta";
    const auto png = skin_png();
    ASSERT_TRUE(minecraft::store::save_pending_skin(folder, kaan.id, kaan.name, "j1",
                                                    minecraft::store::KeptPng{zr_auth::model::SkinVariant::Classic, "aa", {}},
                                                    std::vector<std::uint8_t>(png.begin(), png.end())));
    ASSERT_TRUE(minecraft::store::apply_pending(folder, kaan.id, kaan.name, "j1", kept_texture).value());
    auto answer = [&](const std::string& texture) {
        return Response::json(R"({"features":["skins"],"link":{"state":"linked","name":"Kaan_07"},"skin":{"kind":"png","texture":")" +
                              texture + R"("}})");
    };
    f.server.route("GET", "/api/v1/mc", answer(kept_texture));
    auto copy = f.run(minecraft::skin_state(f.skins, kaan));
    ASSERT_TRUE(copy.skin && copy.skin->picture);
    EXPECT_TRUE(copy.skin->picture->starts_with("data:image/png;base64,iVBOR"));
    EXPECT_TRUE(f.mojang.requests().empty());

    // Another texture than the copy's: fetched once, then from memory.
    f.server.route("GET", "/api/v1/mc", answer(other_texture));
    f.mojang.route("GET", "/texture/" + other_texture, Response::file(png));
    EXPECT_TRUE(f.run(minecraft::skin_state(f.skins, kaan)).skin->picture);
    EXPECT_TRUE(f.run(minecraft::skin_state(f.skins, kaan)).skin->picture);
    EXPECT_EQ(f.mojang.requests().size(), 1u);
    // Neither a copy nor the host has it: no picture, the skin still shows.
    f.server.route("GET", "/api/v1/mc", answer(std::string(64, 'd')));
    auto missing = f.run(minecraft::skin_state(f.skins, kaan));
    ASSERT_TRUE(missing.skin);
    EXPECT_FALSE(missing.skin->picture);
}

TEST(ZorvantaSkinSave, UndoSendsTheSkinBeforeTheLastChange) {
    Fixture f;
    f.sign_in();
    const auto folder = f.data.path() / "skins" / "zorvanta";
    const auto png = skin_png();
    const std::vector<std::uint8_t> bytes(png.begin(), png.end());
    f.apply_kept("j1", minecraft::wire::DefaultSource{}, std::nullopt);
    f.apply_kept("j2", minecraft::store::KeptPng{zr_auth::model::SkinVariant::Slim, "bb", {}}, bytes);
    f.server.route("PUT", "/api/v1/mc/skin", Response::json(R"({"job":)" + job_json(job_id, "skin", "pending") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"job":)" + job_json(job_id, "skin", "pending") + "}"));
    const view::ZorvantaSkinSave undo{view::ZorvantaSkinSave::Undo{}};
    ASSERT_TRUE(std::holds_alternative<view::ZorvantaSkinOutcome::Sent>(f.run(minecraft::save(f.skins, kaan, undo)).value));
    EXPECT_EQ(f.last_body("PUT"), R"({"name":"Kaan_07","source":{"kind":"default"}})");

    f.apply_kept("j3", minecraft::wire::DefaultSource{}, std::nullopt);  // the png one is now the one before
    ASSERT_TRUE(std::holds_alternative<view::ZorvantaSkinOutcome::Sent>(f.run(minecraft::save(f.skins, kaan, undo)).value));
    EXPECT_EQ(f.last_body("PUT"), R"({"name":"Kaan_07","source":{"kind":"png","png":")" + minecraft::wire::base64(bytes) +
                                                   R"(","sha256":"bb","variant":"slim"}})");

    // Too many link tries without a wait named: an hour.
    f.server.route("POST", "/api/v1/mc/link", Response::json(R"({"error":{"code":"slow_down","item":"link_tries"}})", 429));
    EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, "123456"))), R"({"status":"refused","refusal":{"code":"tries"}})");
    EXPECT_EQ(f.outcome(f.run(minecraft::link(f.skins, kaan, "123456"))), R"({"status":"refused","refusal":{"code":"tries","retryAfter":3600}})");
}

TEST(ZorvantaSkinJobs, CancelForgetsTheJobAndItsPendingChange) {
    Fixture f;
    EXPECT_EQ(f.run(minecraft::cancel_job(f.skins, job_id)).error(), (zr_social::minecraft::wire::McError{401, "session", {}, {}, {}, {}, {}}));
    f.sign_in();
    // An id the service cannot have: gone, without a request.
    EXPECT_TRUE(f.run(minecraft::cancel_job(f.skins, "abc")).value());
    EXPECT_TRUE(f.server.requests().empty());
    EXPECT_EQ(f.seen(), std::vector<std::string>{R"({"kind":"state"})"});

    f.server.route("DELETE", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"error":{"code":"job_taken"}})", 409));
    EXPECT_FALSE(f.run(minecraft::cancel_job(f.skins, job_id)).value());
    EXPECT_EQ(f.seen().size(), 1u);

    // A skin job sent from here: its pending change goes with it.
    f.server.route("PUT", "/api/v1/mc/skin", Response::json(R"({"job":)" + job_json(job_id, "skin", "pending") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"job":)" + job_json(job_id, "skin", "pending") + "}"));
    ASSERT_TRUE(std::holds_alternative<view::ZorvantaSkinOutcome::Sent>(
        f.run(minecraft::save(f.skins, kaan, {view::ZorvantaSkinSave::Default{}})).value));
    const auto state_file = f.data.path() / "skins" / "zorvanta" / kaan.id / "state.json";
    EXPECT_NE(zr_testkit::read_file(state_file).find(job_id), std::string::npos);
    f.server.route("DELETE", "/api/v1/mc/jobs/" + job_id, Response::status_only(404));
    EXPECT_TRUE(f.run(minecraft::cancel_job(f.skins, job_id)).value());
    EXPECT_EQ(zr_testkit::read_file(state_file).find(job_id), std::string::npos);

    f.server.route("DELETE", "/api/v1/mc/jobs/" + job_id, Response::status_only(500));
    EXPECT_EQ(f.run(minecraft::cancel_job(f.skins, job_id)).error().status, 500);
}

TEST(ZorvantaLinkCheck, AJobInTheAnswerIsFollowedAndItsEndNamesNoAccountThatIsGone) {
    Fixture f;
    f.run(minecraft::link_check(f.skins));  // signed out: nothing sent, nothing told
    EXPECT_TRUE(f.server.requests().empty());
    EXPECT_TRUE(f.seen().empty());

    f.sign_in();
    f.server.route("POST", "/api/v1/mc/link/check",
                   Response::json(R"({"link":{"state":"none"},"job":)" + job_json(job_id, "check", "pending", R"(,"name":"Gone_01")") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id,
                   Response::json(R"({"job":)" + job_json(job_id, "check", "done", R"(,"name":"Gone_01","result":{"code":"linked"})") + "}"));
    f.run(minecraft::link_check(f.skins));
    EXPECT_EQ(f.server.requests().at(0).body, "{}");
    auto changes = f.wait_changes(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].starts_with(R"({"kind":"job","job":{"id":")" + job_id + R"(","kind":"check","state":"done")")) << changes[0];
    EXPECT_NE(changes[0].find(R"("accountId":null)"), std::string::npos) << changes[0];

    // An answer with neither a link nor a job is no answer: nothing changes.
    f.server.route("POST", "/api/v1/mc/link/check", Response::json(R"({"link":null,"job":null})"));
    f.run(minecraft::link_check(f.skins));
    EXPECT_EQ(f.seen().size(), 1u);
}

TEST(ZorvantaSkinOverview, AnswersFromMemoryAndStartsAtMostOneReadAMinute) {
    Fixture f;
    minecraft::set_entry_points_shown(*f.skins, true);
    EXPECT_EQ(f.seen(), std::vector<std::string>{R"({"kind":"state"})"});
    EXPECT_EQ(view::to_json_text(minecraft::overview(f.skins)), R"({"shown":true,"service":null,"link":null})");

    f.server.route("GET", "/api/v1/mc", Response::status_only(500));
    f.sign_in(std::vector<std::string>{"skins"});
    EXPECT_EQ(view::to_json_text(minecraft::overview(f.skins)), R"({"shown":true,"service":{"link":false,"skins":true},"link":null})");
    ASSERT_TRUE(f.server.wait_for_requests(1));
    f.clock.advance(std::chrono::seconds(30));
    minecraft::overview(f.skins);
    f.clock.advance(std::chrono::seconds(31));
    f.server.route("GET", "/api/v1/mc", Response::json(R"({"features":["skins","mcLink"],"link":{"state":"none"}})"));
    minecraft::overview(f.skins);
    ASSERT_TRUE(f.server.wait_for_requests(2));
    auto changes = f.wait_changes(2);
    EXPECT_EQ(changes.back(), R"({"kind":"state"})");
    EXPECT_EQ(view::to_json_text(minecraft::overview(f.skins)),
              R"({"shown":true,"service":{"link":true,"skins":true},"link":{"state":"none","name":null,"at":null,"checkedAt":null}})");
    EXPECT_EQ(f.server.requests().size(), 2u);

    // A check answered with a link only, while the state is learned: one "state" event.
    f.server.route("POST", "/api/v1/mc/link/check", Response::json(R"({"link":{"state":"linked","name":"Kaan_07"},"job":null})"));
    f.run(minecraft::link_check(f.skins));
    EXPECT_EQ(f.seen().size(), 3u);
    EXPECT_EQ(minecraft::overview(f.skins).link->name, "Kaan_07");
}

TEST(ZorvantaSkinLookup, APremiumSkinIsKeptAndSavedWithItsOwnArmModel) {
    Fixture f;
    const std::string player = "069a79f444e94726a5befca90e38aaf5", texture(64, 'c');
    const std::string textures = R"({"timestamp":1,"profileId":")" + player +
                                 R"(","textures":{"SKIN":{"url":"http://textures.minecraft.net/texture/)" + texture +
                                 R"(","metadata":{"model":"slim"}}}})";
    const auto value = minecraft::wire::base64(std::vector<std::uint8_t>(textures.begin(), textures.end()));
    f.mojang.route("GET", "/minecraft/profile/lookup/name/KAAN_07", Response::json(R"({"id":")" + player + R"(","name":"kaan_07"})"));
    f.mojang.route("GET", "/session/minecraft/profile/" + player,
                   Response::json(R"({"id":")" + player + R"(","name":"kaan_07","properties":[{"name":"textures","value":")" + value +
                                  R"(","signature":"c2ln"}]})"));
    f.mojang.route("GET", "/texture/" + texture, Response::file(skin_png()));

    auto found = f.run(minecraft::lookup_skin(f.skins, kaan, " KAAN_07 "));
    const auto* choice = std::get_if<view::ZorvantaSkinLookup::Found>(&found.value);
    ASSERT_TRUE(choice) << view::to_json_text(found);
    EXPECT_EQ(choice->choice.id, "c1");
    EXPECT_EQ(choice->choice.kind, view::ZorvantaSkinChoiceKind::Premium);
    EXPECT_EQ(choice->choice.name, "kaan_07");
    EXPECT_EQ(choice->choice.variant, zr_auth::model::SkinVariant::Slim);
    EXPECT_TRUE(choice->choice.own) << "the same name in another letter case";
    EXPECT_FALSE(choice->choice.legacy || choice->choice.black_parts);
    // Asked again within ten minutes: from memory, yet a new choice.
    const auto asked = f.mojang.requests().size();
    auto again = f.run(minecraft::lookup_skin(f.skins, kaan, "kaan_07"));
    EXPECT_EQ(std::get<view::ZorvantaSkinLookup::Found>(again.value).choice.id, "c2");
    EXPECT_EQ(f.mojang.requests().size(), asked);
    EXPECT_EQ(view::to_json_text(f.run(minecraft::lookup_skin(f.skins, kaan, "a-b"))), R"({"status":"noAccount"})");

    // Saved with "classic" asked: the premium skin keeps its own arm model.
    f.sign_in();
    f.server.route("PUT", "/api/v1/mc/skin", Response::json(R"({"job":)" + job_json(job_id, "skin", "pending") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"job":)" + job_json(job_id, "skin", "pending") + "}"));
    auto sent = f.run(minecraft::save(f.skins, kaan, {view::ZorvantaSkinSave::Choice{"c1", zr_auth::model::SkinVariant::Classic}}));
    ASSERT_TRUE(std::holds_alternative<view::ZorvantaSkinOutcome::Sent>(sent.value)) << f.outcome(sent);
    EXPECT_EQ(f.last_body("PUT"),
              R"({"name":"Kaan_07","source":{"kind":"premium","premium":{"id":")" + player + R"(","name":"kaan_07","signature":"c2ln","texture":")" +
                  texture + R"(","value":")" + value + R"(","variant":"slim"}}})");
}

TEST(ZorvantaSkinDefault, ThePremiumSkinElseTheGamesDefaultFromAClientJar) {
    Fixture f;
    f.mojang.route("GET", "/minecraft/profile/lookup/name/Kaan_07", Response::status_only(404));
    f.mojang.route("GET", "/users/profiles/minecraft/Kaan_07", Response::status_only(404));
    EXPECT_FALSE(f.run(minecraft::default_look(f.skins, "Kaan_07")));
}

}  // namespace

TEST(ZorvantaSkinHeads, TheCurrentPictureIsLentOnlyWhileShownAndToItsOwnPlayer) {
    Fixture f;
    const auto folder = f.data.path() / "skins" / "zorvanta";
    const auto png = skin_png();
    const std::vector<std::uint8_t> bytes(png.begin(), png.end());
    f.apply_kept("j1", minecraft::store::KeptPng{zr_auth::model::SkinVariant::Classic, "aa", {}}, bytes);
    EXPECT_FALSE(minecraft::store::load(*f.skins, kaan.id, kaan.name)) << "hidden entry points lend nothing";

    minecraft::set_entry_points_shown(*f.skins, true);
    EXPECT_EQ(minecraft::store::load(*f.skins, kaan.id, "KAAN_07"), bytes);
    for (const std::string id : {"../" + kaan.id, std::string(65, 'a'), std::string()})
        EXPECT_FALSE(minecraft::store::load(*f.skins, id, kaan.name)) << id;
    EXPECT_FALSE(minecraft::store::load(*f.skins, kaan.id, "Kaan_08"));
    EXPECT_TRUE(std::filesystem::exists(folder / kaan.id / "current.png")) << "a look-up of another name removes nothing";

    zr_testkit::write_file(folder / kaan.id / "current.png", "not a picture");
    EXPECT_FALSE(minecraft::store::load(*f.skins, kaan.id, kaan.name));
    f.apply_kept("j2", minecraft::wire::DefaultSource{}, std::nullopt);  // the default skin has no picture
    EXPECT_FALSE(minecraft::store::load(*f.skins, kaan.id, kaan.name));
}

TEST(ZorvantaSkinPresence, JobUpdatesLinksMadeElsewhereAndEverythingElse) {
    Fixture f;
    namespace wire = minecraft::wire;
    f.sign_in();
    const auto session = f.social->current()->id;
    auto message = [](const std::string& text) { return wire::read_mc_message_text(text).value(); };

    minecraft::on_presence_message(f.skins, session + 1, message(R"({"link":{"state":"linked","name":"Kaan_07"}})"));
    EXPECT_TRUE(f.seen().empty()) << "another session's message";
    minecraft::on_presence_message(f.skins, session, message(R"({"link":{"state":"linked","name":"Kaan_07"}})"));
    minecraft::on_presence_message(f.skins, session, message(R"({"link":{"state":"none"},"blocked":{}})"));
    minecraft::on_presence_message(f.skins, session, message(R"({"job":)" + job_json("jZ", "skin", "done") + "}"));
    EXPECT_EQ(f.seen(), (std::vector<std::string>{R"({"kind":"linked","name":"Kaan_07"})", R"({"kind":"state"})", R"({"kind":"state"})"}));

    // Once the state is learned, a link the message names stands in it; the same link again is
    // no news of a link.
    f.server.route("GET", "/api/v1/mc", Response::json(R"({"features":["skins"],"link":{"state":"none"}})"));
    f.run(minecraft::skin_state(f.skins, kaan));
    minecraft::on_presence_message(f.skins, session, message(R"({"link":{"state":"linked","name":"kaan_07"}})"));
    EXPECT_EQ(minecraft::overview(f.skins).link->name, "kaan_07");
    minecraft::on_presence_message(f.skins, session, message(R"({"link":{"state":"linked","name":"Kaan_07"}})"));
    auto changes = f.seen();
    ASSERT_EQ(changes.size(), 5u);
    EXPECT_EQ(changes[3], R"({"kind":"linked","name":"kaan_07"})");
    EXPECT_EQ(changes[4], R"({"kind":"state"})");

    // A followed job closed in a job update: settled and told as a job.
    f.server.route("POST", "/api/v1/mc/link", Response::json(R"({"job":)" + job_json(job_id, "link", "pending", R"(,"name":"Kaan_07")") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"job":)" + job_json(job_id, "link", "pending") + "}"));
    f.run(minecraft::link(f.skins, kaan, "123456"));
    minecraft::on_presence_message(
        f.skins, session,
        message(R"({"job":)" + job_json(job_id, "link", "done", R"(,"name":"Kaan_07","result":{"code":"linked"})") +
                R"(,"link":{"state":"linked","name":"Kaan_07"}})"));
    changes = f.wait_changes(6);
    ASSERT_EQ(changes.size(), 6u);
    EXPECT_TRUE(changes[5].starts_with(R"({"kind":"job","job":{"id":")" + job_id + R"(","kind":"link","state":"done")")) << changes[5];
    EXPECT_NE(changes[5].find(R"("accountId":")" + kaan.id + "\""), std::string::npos) << changes[5];
}

TEST(ZorvantaSkinState, AReadSettlesThisComputersPendingChangesFollowedOrNot) {
    Fixture f;
    f.sign_in();
    const auto folder = f.data.path() / "skins" / "zorvanta";
    const auto png = skin_png();
    const std::vector<std::uint8_t> bytes(png.begin(), png.end());
    const minecraft::store::KeptPng kept{zr_auth::model::SkinVariant::Classic, "aa", {}};
    auto state_with = [&](const std::string& job) {
        return Response::json(R"({"features":["skins"],"link":{"state":"linked","name":"Kaan_07"},"jobs":[)" + job + "]}");
    };

    // Sent in an earlier run, so not followed: an applied job promotes it, an open one leaves it.
    ASSERT_TRUE(minecraft::store::save_pending_skin(folder, kaan.id, kaan.name, "jOld", kept, bytes));
    f.server.route("GET", "/api/v1/mc", state_with(job_json("jOld", "skin", "working", R"(,"name":"Kaan_07")")));
    f.run(minecraft::skin_state(f.skins, kaan));
    EXPECT_TRUE(std::filesystem::exists(folder / kaan.id / "pending.png"));
    f.server.route("GET", "/api/v1/mc",
                   state_with(job_json("jOld", "skin", "done", R"(,"name":"Kaan_07","result":{"code":"applied","texture":"ab"})")));
    f.run(minecraft::skin_state(f.skins, kaan));
    EXPECT_TRUE(std::filesystem::exists(folder / kaan.id / "current.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / kaan.id / "pending.png"));
    ASSERT_TRUE(minecraft::store::save_pending_skin(folder, kaan.id, kaan.name, "jGone", kept, bytes));
    f.server.route("GET", "/api/v1/mc", state_with(job_json("jGone", "skin", "failed", R"(,"name":"Kaan_07")")));
    f.run(minecraft::skin_state(f.skins, kaan));
    EXPECT_FALSE(minecraft::store::read_record(folder, kaan.id)->pending);
    EXPECT_TRUE(f.seen().empty()) << "jobs nobody follows are told of by no event";

    // Sent now and followed: the read that shows it closed settles it and tells the page.
    f.server.route("PUT", "/api/v1/mc/skin", Response::json(R"({"job":)" + job_json(job_id, "skin", "queued", R"(,"name":"Kaan_07")") + "}"));
    f.server.route("GET", "/api/v1/mc/jobs/" + job_id, Response::json(R"({"job":)" + job_json(job_id, "skin", "queued") + "}"));
    ASSERT_TRUE(std::holds_alternative<view::ZorvantaSkinOutcome::Sent>(
        f.run(minecraft::save(f.skins, kaan, {view::ZorvantaSkinSave::Default{}})).value));
    f.server.route("GET", "/api/v1/mc", state_with(job_json(job_id, "skin", "done", R"(,"name":"Kaan_07","result":{"code":"applied"})")));
    f.run(minecraft::skin_state(f.skins, kaan));
    auto changes = f.wait_changes(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].starts_with(R"({"kind":"job","job":{"id":")" + job_id + R"(","kind":"skin","state":"done")")) << changes[0];
    auto record = minecraft::store::read_record(folder, kaan.id);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->pending);
    EXPECT_TRUE(record->current && std::holds_alternative<minecraft::wire::DefaultSource>(*record->current));
}

TEST(ZorvantaSkinStore, TidyingRunsOnceARunInTheBackground) {
    Fixture f;
    const auto folder = f.data.path() / "skins" / "zorvanta";
    f.apply_kept("j1", minecraft::wire::DefaultSource{}, std::nullopt);
    zr_testkit::write_file(folder / "gone-account" / "state.json", R"({"v":1,"name":"Gone"})");
    minecraft::store::tidy_once(f.skins);
    for (int wait = 0; wait < 200 && std::filesystem::exists(folder / "gone-account"); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(folder / "gone-account"));
    EXPECT_TRUE(std::filesystem::exists(folder / kaan.id / "state.json")) << "a stored account's fresh record stays";

    zr_testkit::write_file(folder / "later-account" / "state.json", R"({"v":1,"name":"Later"})");
    minecraft::store::tidy_once(f.skins);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(std::filesystem::exists(folder / "later-account")) << "only the first call of a run tidies";
}
