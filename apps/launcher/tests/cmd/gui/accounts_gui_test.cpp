// The account and skin commands called the way the page calls them, against loopback stand-ins
// of the sign-in and profile services.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "commands/accounts/views.hpp"
#include "commands/content/features.hpp"
#include "error/cmd_error.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.accounts.hpp"
#include "png_writer.hpp"
#include "services.hpp"
#include "zip_writer.hpp"
#include "state/app_state.hpp"
#include "zr_auth/avatar.hpp"
#include "zr_auth/history.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/store.hpp"
#include "zr_social/minecraft/skins.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace state = zorvanta_launcher_lib::state;
namespace accounts = zorvanta_launcher_lib::commands::accounts;
using zr_testkit::page_call;

constexpr std::string_view profile_id = "069a79f444e94726a5befca90e38aaf5";

using zr_auth_test::parameter;

// What a browser does with the sign-in address: it comes back to the loopback listener.
void answer_browser(const std::string& url) {
    const auto redirect = parameter(url, "redirect_uri");
    const auto port = static_cast<std::uint16_t>(std::stoi(redirect.substr(redirect.rfind(':') + 1)));
    const std::string request = "GET /?code=M.C5_code&state=" + parameter(url, "state") + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
    std::thread([port, request] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            (void)!::write(fd, request.data(), request.size());
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
        ::close(fd);
    }).detach();
}

std::string profile_json(std::string_view name, std::string_view skin, std::string_view variant, std::string_view capes) {
    return R"({"id":")" + std::string(profile_id) + R"(","name":")" + std::string(name) +
           R"(","skins":[{"id":"s1","state":"ACTIVE","url":")" + std::string(skin) + R"(","variant":")" +
           std::string(variant) + R"("}],"capes":[)" + std::string(capes) + "]}";
}

// The value of a JSON text's string key (enough for the ids and codes these tests read).
std::string field(const std::string& json, std::string_view key) {
    const auto label = "\"" + std::string(key) + "\":\"";
    auto at = json.find(label);
    if (at == std::string::npos) return {};
    at += label.size();
    return json.substr(at, json.find('"', at) - at);
}

class Accounts : public ::testing::Test {
protected:
    struct Shared {
        zr_testkit::TempDir data{"zr-accounts-road-"};
        zr_auth_test::Services services;
        zr_testkit::StandInServer social;
        std::shared_ptr<state::AppState> state;
    };
    static Shared& shared() {
        static Shared value;
        return value;
    }
    static void SetUpTestSuite() {
        zorvanta_launcher_lib::error::set_language_probe([] { return true; });
        auto& s = shared();
        if (s.state) return;
        s.services.config->endpoints.texture_host = "http://textures.example";
        s.services.game.route("GET", "/minecraft/profile", zr_testkit::Response::json(profile_json(
            "Oyuncu", "http://textures.example/texture/ab12", "CLASSIC", "")));
        state::Options options{"0.0.0", {}};
        // Premium lookups ask the profile stand-in, which knows no player names.
        s.services.config->mojang.services = s.services.config->mojang.api = s.services.config->mojang.session =
            s.services.game.origin();
        options.auth_config = s.services.config;
        options.social = {s.social.url("/"), std::chrono::seconds(5)};
        auto built = state::AppState::create(s.data.path() / "data", std::move(options));
        ASSERT_TRUE(built) << built.error();
        s.state = *built;
        zr_testkit::page_road_app()->manage(s.state);
    }
    void SetUp() override { accounts::set_browser_opener(answer_browser); }
    void TearDown() override { accounts::set_browser_opener({}); }

    state::AppState& app() { return *shared().state; }
    zr_auth_test::Services& services() { return shared().services; }

    // Signs in through the page without `relogin`; answers the call.
    zr_testkit::PageAnswer sign_in(std::string_view relogin = "null") {
        return page_call("account_login_microsoft", R"({"onStep":$channel,"relogin":)" + std::string(relogin) + "}");
    }
    // The Microsoft account's id, signing in first when there is none.
    std::string microsoft_id() {
        for (const auto& account : app().auth()->store().list_accounts())
            if (account.kind == zr_auth::model::AccountKind::Microsoft) return account.id.to_string();
        return field(sign_in().value, "id");
    }
};

TEST_F(Accounts, ListAndViewsFollowTheStore) {
    auto kedi = page_call("account_add_offline", R"({"name":"  Kedi "})");
    ASSERT_TRUE(kedi.ok) << kedi.value;
    const auto kedi_id = field(kedi.value, "id");
    EXPECT_EQ(field(kedi.value, "username"), "Kedi");
    EXPECT_NE(kedi.value.find(R"("active":true)"), std::string::npos) << kedi.value;
    auto ece = page_call("account_add_offline", R"({"name":"Ece_1"})");
    const auto ece_id = field(ece.value, "id");

    auto pinned = page_call("account_set_pinned", R"({"id":")" + ece_id + R"(","pinned":true})");
    EXPECT_TRUE(pinned.ok) << pinned.value;
    EXPECT_NE(pinned.value.find(R"("pinned":true)"), std::string::npos);
    auto list = page_call("accounts_list");
    ASSERT_TRUE(list.ok);
    EXPECT_LT(list.value.find(ece_id), list.value.find(kedi_id)) << "a pinned account leads the list";
    EXPECT_EQ(page_call("accounts_reorder_pinned", R"({"ids":[")" + kedi_id + R"("]})").value, "null");

    // Upper case, no dashes, braces: one account.
    std::string shouting = kedi_id;
    for (auto& c : shouting) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(page_call("account_set_active", R"({"id":"{)" + shouting + R"(}"})").value, "null");
    EXPECT_EQ(app().auth()->store().active_account_id()->to_string(), kedi_id);

    auto avatar = page_call("account_set_avatar", R"({"id":")" + kedi_id + R"(","avatar":"preset:steve-2"})");
    EXPECT_EQ(field(avatar.value, "avatar"), "preset:steve-2");

    struct Case {
        std::string command, args, code, details_start;
    };
    const Case refusals[] = {
        {"account_set_active", R"({"id":"abc"})", "GENEL", "bad account id abc: "},
        {"account_set_active", R"({"id":"00000000-0000-4000-8000-000000000000"})", "HESAP-YOK", ""},
        {"account_set_avatar", R"({"id":")" + kedi_id + R"(","avatar":"preset:Steve"})", "VERI-BICIM", ""},
        {"accounts_reorder_pinned", R"({"ids":[")" + kedi_id + R"(","x"]})", "GENEL", "bad account id x: "},
        {"account_add_offline", R"({"name":"a b"})", "AD-GECERSIZ", ""},
        {"account_add_offline", R"({"name":"kedi"})", "AD-VAR", ""},
        {"account_rename", R"({"id":")" + ece_id + R"(","name":"KEDI"})", "AD-VAR", ""},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.command + " " + c.args);
        auto answer = page_call(c.command, c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(field(answer.value, "code"), c.code) << answer.value;
        EXPECT_TRUE(field(answer.value, "details").starts_with(c.details_start)) << answer.value;
    }
    EXPECT_EQ(page_call("account_import_legacy").value, R"({"kind":"unsupported"})");
}

TEST_F(Accounts, MicrosoftSignInStreamsItsStepsAndSavesTheAccount) {
    auto first = sign_in();
    ASSERT_TRUE(first.ok) << first.value;
    EXPECT_EQ(first.messages, (std::vector<std::string>{R"("openingBrowser")", R"("waitingForBrowser")", R"("microsoft")",
                                                         R"("xboxLive")", R"("xsts")", R"("minecraft")", R"("profile")",
                                                         R"("done")"}));
    EXPECT_EQ(field(first.value, "outcome"), "added");
    EXPECT_EQ(field(first.value, "uuid"), profile_id);
    EXPECT_EQ(field(first.value, "skinUrl"), "https://textures.example/texture/ab12");
    EXPECT_NE(first.value.find(R"("headUrl":null)"), std::string::npos);
    const auto id = field(first.value, "id");

    // Signing in again renews the same account; its cached head now shows in the views.
    zr_testkit::write_file(app().data_dir() / "cache" / "heads" / "skin-ab12.png", std::string("\x89PNG\r\n\x1a\n", 8) + "head");
    auto again = sign_in();
    EXPECT_EQ(field(again.value, "outcome"), "alreadyAdded");
    EXPECT_EQ(field(again.value, "id"), id);
    EXPECT_EQ(field(again.value, "headUrl"), "data:image/png;base64,iVBORw0KGgpoZWFk");

    // A re-login keeps the selection; only the id decides the outcome.
    ASSERT_EQ(page_call("account_add_offline", R"({"name":"Secili"})").ok, true);
    const auto active = app().auth()->store().active_account_id();
    EXPECT_EQ(field(sign_in("\"" + id + "\"").value, "outcome"), "relogged");
    EXPECT_EQ(field(sign_in(R"("00000000-0000-4000-8000-000000000000")").value, "outcome"), "otherAccount");
    EXPECT_EQ(app().auth()->store().active_account_id(), active);

    auto bad = sign_in(R"("nope")");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(field(bad.value, "code"), "GENEL");
    EXPECT_TRUE(bad.messages.empty());
    EXPECT_TRUE(app().secrets().load(zr_auth::model::Uuid::parse(id).value()).value().has_value());

    // The session the sign-in stored still works; a username account has none to check.
    EXPECT_EQ(page_call("account_check_session", R"({"id":")" + id + R"("})").value, R"("valid")");
    const auto offline = app().auth()->store().find_offline_by_name("Secili")->id.to_string();
    EXPECT_EQ(field(page_call("account_check_session", R"({"id":")" + offline + R"("})").value, "code"), "HESAP-TUR");
}

TEST_F(Accounts, CancellingASignInThatWaitsForTheBrowserAnswersIptal) {
    // The "browser" never answers; the player cancels from the page instead.
    accounts::set_browser_opener([](const std::string&) { accounts::account_cancel_login({}); });
    auto cancelled = sign_in();
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(field(cancelled.value, "code"), "IPTAL") << cancelled.value;
    EXPECT_EQ(cancelled.messages, (std::vector<std::string>{R"("openingBrowser")", R"("waitingForBrowser")"}));
    EXPECT_EQ(page_call("account_cancel_login").value, "null");  // nothing left to cancel
    std::lock_guard lock(app().login_cancel_mutex);
    EXPECT_FALSE(app().login_cancel.has_value());
}

TEST_F(Accounts, RemovalIsUndoneWithItsSecretUntilForgotten) {
    const auto id = microsoft_id();
    const auto uuid = zr_auth::model::Uuid::parse(id).value();
    ASSERT_TRUE(app().secrets().load(uuid).value().has_value());

    auto removed = page_call("account_remove", R"({"id":")" + id + R"("})");
    ASSERT_TRUE(removed.ok) << removed.value;
    EXPECT_TRUE(removed.value.starts_with(R"({"activeId":)")) << removed.value;
    EXPECT_FALSE(app().auth()->store().find_account(uuid));
    EXPECT_FALSE(app().secrets().load(uuid).value().has_value()) << "the secret leaves the keyring at once";

    auto undone = page_call("account_undo_remove", R"({"id":")" + id + R"("})");
    ASSERT_TRUE(undone.ok) << undone.value;
    EXPECT_EQ(field(undone.value, "id"), id);
    EXPECT_NE(undone.value.find(R"("needsRelogin":false)"), std::string::npos);
    EXPECT_TRUE(app().secrets().load(uuid).value().has_value()) << "the undo brings the secret back";

    // Forgotten: the removal is final.
    ASSERT_TRUE(page_call("account_remove", R"({"id":")" + id + R"("})").ok);
    EXPECT_EQ(page_call("account_forget_removed", R"({"id":")" + id + R"("})").value, "null");
    auto late = page_call("account_undo_remove", R"({"id":")" + id + R"("})");
    EXPECT_EQ(field(late.value, "code"), "HESAP-YOK");
    EXPECT_FALSE(app().secrets().load(uuid).value().has_value());

    // "Hepsini Ekle" and its "Geri Al": names saved in any letter case and invalid ones are skipped.
    auto many = page_call("accounts_add_offline_many", R"({"names":["Alex","alex","x","Notch"]})");
    ASSERT_TRUE(many.ok) << many.value;
    EXPECT_NE(many.value.find(R"("username":"Notch")"), std::string::npos);
    EXPECT_EQ(many.value.find(R"("username":"alex")"), std::string::npos);
    const auto alex = field(many.value, "id");
    auto back = page_call("accounts_remove_added", R"({"ids":[")" + alex + R"("]})");
    EXPECT_TRUE(back.ok) << back.value;
    EXPECT_FALSE(app().auth()->store().find_account(zr_auth::model::Uuid::parse(alex).value()));
    EXPECT_TRUE(app().auth()->store().find_offline_by_name("Notch"));
}

TEST_F(Accounts, SkinsAndCapesGoThroughTheProfileService) {
    const auto id = microsoft_id();
    auto& game = services().game;
    const std::string cape = R"({"id":"c1","state":"ACTIVE","url":"http://textures.example/texture/cc","alias":"Migrator"})";
    game.route("POST", "/minecraft/profile/skins",
               zr_testkit::Response::json(profile_json("Oyuncu", "http://textures.example/texture/ef34", "SLIM", "")));
    game.route("PUT", "/minecraft/profile/capes/active",
               zr_testkit::Response::json(profile_json("Oyuncu", "http://textures.example/texture/ef34", "SLIM", cape)));
    game.route("DELETE", "/minecraft/profile/skins/active",
               zr_testkit::Response::json(profile_json("Oyuncu", "http://textures.example/texture/0d", "CLASSIC", "")));

    auto appearance = page_call("skin_appearance", R"({"accountId":")" + id + R"("})");
    ASSERT_TRUE(appearance.ok) << appearance.value;
    EXPECT_EQ(appearance.value, R"({"accountId":")" + id + R"(","username":"Oyuncu","skin":{"url":"https://textures.example/texture/ab12",)"
                                R"("variant":"classic","isDefault":false},"capes":[],"stale":false})");

    // The profile service is away: the saved copy, marked stale.
    game.route("GET", "/minecraft/profile", zr_testkit::Response::status_only(503));
    auto stale = page_call("skin_appearance", R"({"accountId":")" + id + R"("})");
    EXPECT_TRUE(stale.ok) << stale.value;
    EXPECT_TRUE(stale.value.ends_with(R"("stale":true})")) << stale.value;
    game.route("GET", "/minecraft/profile", zr_testkit::Response::json(profile_json(
        "Oyuncu", "http://textures.example/texture/ab12", "CLASSIC", "")));

    const auto skin = app().data_dir() / "skin.png";
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x40\0\0\0\x20", 24);
    zr_testkit::write_file(skin, png + "rest");
    auto preview = page_call("skin_file_preview", R"({"path":")" + skin.string() + R"("})");
    ASSERT_TRUE(preview.ok) << preview.value;
    EXPECT_EQ(field(preview.value, "name"), "skin.png");
    EXPECT_NE(preview.value.find(R"("width":64,"height":32)"), std::string::npos) << preview.value;
    auto missing = page_call("skin_file_preview", R"({"path":"/nonexistent/skin.png"})");
    EXPECT_EQ(field(missing.value, "code"), "SKIN-DOSYA");

    auto uploaded = page_call("skin_upload", R"({"accountId":")" + id + R"(","path":")" + skin.string() + R"(","variant":"slim"})");
    ASSERT_TRUE(uploaded.ok) << uploaded.value;
    EXPECT_NE(uploaded.value.find(R"("variant":"slim")"), std::string::npos);
    const auto sent = game.requests().back();
    EXPECT_EQ(sent.path(), "/minecraft/profile/skins");
    EXPECT_NE(sent.body.find(png), std::string::npos) << "the file's bytes go in the form";

    // Already slim: nothing is sent.
    const auto before = game.requests().size();
    EXPECT_TRUE(page_call("skin_set_variant", R"({"accountId":")" + id + R"(","variant":"slim"})").ok);
    EXPECT_EQ(game.requests().size(), before);

    auto caped = page_call("skin_set_cape", R"({"accountId":")" + id + R"(","capeId":"c1"})");
    ASSERT_TRUE(caped.ok) << caped.value;
    EXPECT_NE(caped.value.find(R"("capes":[{"id":"c1","name":"Migrator")"), std::string::npos) << caped.value;
    EXPECT_EQ(game.requests().back().body, R"({"capeId":"c1"})");
    game.route("DELETE", "/minecraft/profile/capes/active", zr_testkit::Response::text("slow down", 429));
    auto refused = page_call("skin_set_cape", R"({"accountId":")" + id + R"(","capeId":null})");
    EXPECT_EQ(field(refused.value, "code"), "MC-PELERIN-429") << refused.value;

    auto reset = page_call("skin_reset", R"({"accountId":")" + id + R"("})");
    EXPECT_EQ(field(reset.value, "url"), "https://textures.example/texture/0d") << reset.value;
    auto saved = app().auth()->store().find_account(zr_auth::model::Uuid::parse(id).value());
    EXPECT_EQ(saved->skin->url, "https://textures.example/texture/0d");

    auto offline = page_call("account_add_offline", R"({"name":"Yerel"})");
    auto not_microsoft = page_call("skin_appearance", R"({"accountId":")" + field(offline.value, "id") + R"("})");
    EXPECT_EQ(field(not_microsoft.value, "code"), "HESAP-TUR");
    auto foreign = page_call("skin_texture", R"({"url":"https://evil.example/texture/ab"})");
    EXPECT_EQ(foreign.value, R"({"code":"SKIN-ADRES","message":"Couldn't load the picture.","details":"not a Mojang texture URL: https://evil.example/texture/ab"})");
}

}  // namespace

TEST_F(Accounts, MissingHeadsAreCutFromTheDefaultSkinInAClientJar) {
    auto added = page_call("account_add_offline", R"({"name":"KafaTesti"})");
    ASSERT_TRUE(added.ok) << added.value;
    const auto account = app().auth()->store().find_offline_by_name("KafaTesti").value();
    const auto skin = zr_auth::avatar::default_skin_of(account.uuid);

    // A 64x64 skin whose face is red, inside the newest client jar.
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0);
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) {
            auto* pixel = &rgba[(y * 64 + x) * 4];
            pixel[0] = 255, pixel[3] = 255;
        }
    const auto png = zr_auth_test::write_png({64, 64, 8, PNG_COLOR_TYPE_RGBA, rgba, {}, {}});
    const std::string entry = "assets/minecraft/textures/entity/player/" + std::string(skin.slim ? "slim" : "wide") + "/" +
                              skin.name + ".png";
    zr_testkit::write_file(app().data_dir() / "versions" / "1.21" / "1.21.jar",
                           zr_auth_test::stored_zip(entry, std::string(png.begin(), png.end())));

    auto first = page_call("accounts_ensure_heads", "{}");
    ASSERT_TRUE(first.ok) << first.value;
    EXPECT_GE(std::stoi(first.value), 1);
    const auto head = app().data_dir() / "cache" / "heads" /
                      ("default-" + skin.name + "-" + (skin.slim ? "slim" : "classic") + ".png");
    ASSERT_TRUE(std::filesystem::exists(head));
    EXPECT_EQ(zr_testkit::read_file(head).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Made heads are not made again; accounts whose default skin no jar holds get none.
    EXPECT_EQ(page_call("accounts_ensure_heads", "{}").value, "0");
}

TEST_F(Accounts, SkinHistoryListsMarksRemovesAndRestores) {
    const auto id = microsoft_id();
    const auto account = app().auth()->store().find_account(zr_auth::model::Uuid::parse(id).value()).value();
    const std::string texture = "3b60a1f6d562f52aaebbf1434f1de147933a3affe0e764fa49ea057536623cd3";
    ASSERT_TRUE(app().auth()->history_store()->record_skin(
        account.uuid, {"https://textures.minecraft.net/texture/" + texture, zr_auth::model::SkinVariant::Slim, std::nullopt},
        zr_auth::history::HistorySource::Profile, std::chrono::time_point_cast<std::chrono::nanoseconds>(
                                                      std::chrono::system_clock::now())));
    const auto args = [&](std::string extra = "") {
        return R"({"accountId":")" + id + R"(","entryId":")" + texture + "\"" + extra + "}";
    };

    auto listed = page_call("skin_history", R"({"accountId":")" + id + R"("})");
    ASSERT_TRUE(listed.ok) << listed.value;
    EXPECT_EQ(field(listed.value, "id"), texture);
    EXPECT_EQ(field(listed.value, "url"), "https://textures.minecraft.net/texture/" + texture);
    EXPECT_EQ(field(listed.value, "variant"), "slim");
    EXPECT_NE(listed.value.find(R"("favorite":false,"thumbUrl":null)"), std::string::npos) << listed.value;

    ASSERT_TRUE(page_call("skin_history_set_favorite", args(R"(,"favorite":true)")).ok);
    EXPECT_NE(page_call("skin_history", R"({"accountId":")" + id + R"("})").value.find(R"("favorite":true)"),
              std::string::npos);

    ASSERT_TRUE(page_call("skin_history_remove", args()).ok);
    EXPECT_NE(page_call("skin_history", R"({"accountId":")" + id + R"("})").value.find(R"("entries":[])"),
              std::string::npos);
    ASSERT_TRUE(page_call("skin_history_restore", args()).ok);
    auto back = page_call("skin_history", R"({"accountId":")" + id + R"("})").value;
    EXPECT_EQ(field(back, "id"), texture);
    EXPECT_NE(back.find(R"("favorite":true)"), std::string::npos) << "a restored entry keeps its mark";
    EXPECT_EQ(field(page_call("skin_history_restore", args()).value, "code"), "SKIN-GECMIS");

    ASSERT_TRUE(page_call("account_add_offline", R"({"name":"GecmisYok"})").ok);
    const auto offline = app().auth()->store().find_offline_by_name("GecmisYok")->id.to_string();
    EXPECT_EQ(field(page_call("skin_history", R"({"accountId":")" + offline + R"("})").value, "code"), "HESAP-TUR");
    EXPECT_EQ(field(page_call("skin_history", R"({"accountId":"abc"})").value, "code"), "GENEL");
}

namespace {

// A drawable 64×64 skin: grey, with a red face.
std::vector<std::uint8_t> grey_skin() {
    std::vector<std::uint8_t> rgba(64 * 64 * 4, 0x80);
    for (std::size_t pixel = 0; pixel < 64 * 64; ++pixel) rgba[pixel * 4 + 3] = 0xff;
    return zr_auth_test::write_png({64, 64, 8, PNG_COLOR_TYPE_RGBA, rgba, {}, {}});
}

}  // namespace

TEST_F(Accounts, SkinHistoryDrawsMissingPicturesAndWearsAnEntry) {
    const auto id = microsoft_id();
    const auto account = app().auth()->store().find_account(zr_auth::model::Uuid::parse(id).value()).value();
    const auto history = app().auth()->history_store();
    const std::string slim(64, '1'), classic(64, '2');
    const auto now = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    for (const auto& [texture, variant] : {std::pair{slim, zr_auth::model::SkinVariant::Slim}, std::pair{classic, zr_auth::model::SkinVariant::Classic}}) {
        ASSERT_TRUE(history->record_skin(account.uuid, {"https://textures.minecraft.net/texture/" + texture, variant, std::nullopt},
                                         zr_auth::history::HistorySource::Profile, now));
        ASSERT_TRUE(zr_auth::history::write_cached_texture(history->folder(), texture, grey_skin()));
    }
    const std::string args = R"({"accountId":")" + id + R"("})";
    auto drawn = page_call("skin_history_prepare", args);
    ASSERT_TRUE(drawn.ok) << drawn.value;
    EXPECT_GE(std::stoi(drawn.value), 2);
    EXPECT_EQ(page_call("skin_history_prepare", args).value, "0") << "every picture is drawn now";
    EXPECT_NE(page_call("skin_history", args).value.find(R"("thumbUrl":"data:image/png;base64,)"), std::string::npos);

    // The classic entry goes back on from its cached texture.
    auto& game = services().game;
    game.route("POST", "/minecraft/profile/skins",
               zr_testkit::Response::json(profile_json("Oyuncu", "http://textures.example/texture/" + classic, "CLASSIC", "")));
    auto worn = page_call("skin_history_wear", R"({"accountId":")" + id + R"(","entryId":")" + classic + R"("})");
    ASSERT_TRUE(worn.ok) << worn.value;
    EXPECT_EQ(field(worn.value, "url"), "https://textures.example/texture/" + classic);
    const auto grey = grey_skin();
    EXPECT_NE(game.requests().back().body.find(std::string(grey.begin(), grey.end())), std::string::npos);

    // A skin uploaded here is kept in the history as changed here.
    const std::string uploaded(64, '3');
    game.route("POST", "/minecraft/profile/skins",
               zr_testkit::Response::json(profile_json("Oyuncu", "https://textures.minecraft.net/texture/" + uploaded, "SLIM", "")));
    const auto file = app().data_dir() / "history-upload.png";
    zr_testkit::write_file(file, std::string(grey.begin(), grey.end()));
    ASSERT_TRUE(page_call("skin_upload", R"({"accountId":")" + id + R"(","path":")" + file.string() + R"(","variant":"slim"})").ok);
    auto recorded = history->find_entry(account.uuid, uploaded);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->source, zr_auth::history::HistorySource::Launcher);

    auto gone = page_call("skin_history_wear", R"({"accountId":")" + id + R"(","entryId":")" + std::string(64, '9') + R"("})");
    EXPECT_EQ(field(gone.value, "code"), "SKIN-GECMIS");
    EXPECT_EQ(field(page_call("skin_history_prepare", R"({"accountId":"nope"})").value, "code"), "GENEL");
}

TEST_F(Accounts, ZorvantaSkinCommandsAnswerThroughThePage) {
    using zr_testkit::Response;
    auto& social = shared().social;
    ASSERT_TRUE(page_call("account_add_offline", R"({"name":"Kaan_07"})").ok);
    const auto kaan = app().auth()->store().find_offline_by_name("Kaan_07").value();
    const auto id = kaan.id.to_string();
    const auto account = R"("accountId":")" + id + "\"";

    EXPECT_EQ(page_call("zorvanta_skin_overview").value, R"({"shown":false,"service":null,"link":null})");
    EXPECT_EQ(page_call("zorvanta_link", "{" + account + R"(,"pin":"123456"})").value,
              R"({"status":"refused","refusal":{"code":"session"}})");
    auto unknown = page_call("zorvanta_skin_state", R"({"accountId":"11111111-2222-4333-8444-555555555555"})");
    EXPECT_EQ(unknown.value, R"({"code":"ZSKIN-HESAP","message":"Account not found.","details":"no account 11111111-2222-4333-8444-555555555555"})");
    EXPECT_EQ(field(page_call("zorvanta_skin_cancel", R"({"jobId":"abc"})").value, "code"), "ZSKIN-IPTAL");

    ASSERT_TRUE(app().social_service->begin_session("tok", std::vector<std::string>{"skins", "mcLink"}));
    social.route("GET", "/v1/mc", Response::json(R"({"features":["skins","mcLink"],"link":{"state":"linked","name":"Kaan_07"},)"
                                                  R"("skin":{"kind":"default","variant":"slim","at":7},"limits":{"skinsPerDay":3,"skinsLeft":3}})"));
    auto view = page_call("zorvanta_skin_state", "{" + account + "}");
    ASSERT_TRUE(view.ok) << view.value;
    EXPECT_TRUE(view.value.starts_with(R"({"accountId":")" + id + R"(","name":"Kaan_07","access":"ready","serverAway":false,)")) << view.value;
    EXPECT_NE(view.value.find(R"("skin":{"kind":"default","variant":"slim","premium":null,"at":7,"by":"launcher","picture":null})"),
              std::string::npos) << view.value;
    EXPECT_EQ(social.requests().back().header("Authorization"), "Bearer tok");

    // A picked file, saved as the Zorvanta skin.
    const auto file = app().data_dir() / "zorvanta.png";
    const auto grey = grey_skin();
    zr_testkit::write_file(file, std::string(grey.begin(), grey.end()));
    auto pick = page_call("zorvanta_skin_pick_file", R"({"path":")" + file.string() + R"("})");
    ASSERT_TRUE(pick.ok) << pick.value;
    EXPECT_TRUE(pick.value.starts_with(R"({"status":"ready","choice":{"id":"c)")) << pick.value;
    const std::string job = "jBBBBBBBBBBBBBBBBBBBBBB";
    social.route("PUT", "/v1/mc/skin", Response::json(R"({"job":{"id":")" + job + R"(","kind":"skin","state":"queued","name":"Kaan_07","source":"png"}})"));
    social.route("GET", "/v1/mc/jobs/" + job, Response::json(R"({"job":{"id":")" + job + R"(","kind":"skin","state":"queued"}})"));
    auto saved = page_call("zorvanta_skin_save", "{" + account + R"(,"save":{"kind":"choice","id":")" + field(pick.value, "id") +
                                                     R"(","variant":"classic"}})");
    ASSERT_TRUE(saved.ok) << saved.value;
    EXPECT_TRUE(saved.value.starts_with(R"({"status":"sent","job":{"id":")" + job)) << saved.value;
    EXPECT_NE(social.requests().back().body.find(R"({"name":"Kaan_07","source":{"kind":"png","png":")"), std::string::npos);
    EXPECT_EQ(page_call("zorvanta_skin_save", "{" + account + R"(,"save":{"kind":"undo"}})").value,
              R"({"status":"refused","refusal":{"code":"choiceGone"}})");
    social.route("DELETE", "/v1/mc/jobs/" + job, Response::status_only(204));
    EXPECT_EQ(page_call("zorvanta_skin_cancel", R"({"jobId":")" + job + R"("})").value, "true");

    EXPECT_EQ(page_call("zorvanta_skin_lookup", "{" + account + R"(,"name":"ab"})").value, R"({"status":"noAccount"})");

    // The link: a code, a check and its removal.
    social.route("POST", "/v1/mc/link", Response::json(R"({"error":{"code":"invalid_pin"}})", 400));
    EXPECT_EQ(page_call("zorvanta_link", "{" + account + R"(,"pin":" 654321 "})").value,
              R"({"status":"refused","refusal":{"code":"invalidPin"}})");
    EXPECT_EQ(social.requests().back().body, R"({"name":"Kaan_07","pin":"654321"})");
    social.route("POST", "/v1/mc/link/check", Response::json(R"({"link":{"state":"none"}})"));
    EXPECT_EQ(page_call("zorvanta_link_check").value, "null");
    EXPECT_NE(page_call("zorvanta_skin_overview").value.find(R"("link":{"state":"none")"), std::string::npos);
    social.route("DELETE", "/v1/mc/link", Response::json(R"({"error":{"code":"not_linked"}})", 409));
    EXPECT_EQ(page_call("zorvanta_unlink").value, R"({"status":"refused","refusal":{"code":"notLinked"}})");

    // No premium player of the name: the game's own default skin from a client jar.
    const auto skin = zr_auth::avatar::default_skin_of(zr_auth::store::offline_uuid("Kaan_07"));
    const std::string entry = "assets/minecraft/textures/entity/player/" + std::string(skin.slim ? "slim" : "wide") + "/" + skin.name + ".png";
    zr_testkit::write_file(app().data_dir() / "versions" / "99.1" / "99.1.jar", zr_auth_test::stored_zip(entry, std::string(grey.begin(), grey.end())));
    auto look = page_call("zorvanta_skin_default", "{" + account + "}");
    ASSERT_TRUE(look.ok) << look.value;
    EXPECT_TRUE(look.value.ends_with(std::string(R"(","variant":")") + (skin.slim ? "slim" : "classic") + R"(","premium":false})")) << look.value;
}

TEST_F(Accounts, AUsernameAccountsHeadIsDrawnFromItsCommunitySkinElseTheCachedDefault) {
    ASSERT_TRUE(page_call("account_add_offline", R"({"name":"Kafa_Zor"})").ok);
    const auto account = app().auth()->store().find_offline_by_name("Kafa_Zor").value();
    const auto id = account.id.to_string();
    auto head_of = [&] {
        auto list = page_call("accounts_list");
        const auto at = list.value.find(R"("id":")" + id);
        if (at == std::string::npos) return std::string("missing");
        return field(list.value.substr(at, list.value.find('}', at) - at), "headUrl");
    };
    // The content configuration shows the community skin's entry points only with friends on.
    using zorvanta_launcher_lib::commands::content::apply_content_features;
    apply_content_features(app(), {.friends = false, .skins = true});
    EXPECT_TRUE(page_call("zorvanta_skin_overview").value.starts_with(R"({"shown":false)"));
    apply_content_features(app(), {.friends = true, .skins = true});
    EXPECT_TRUE(page_call("zorvanta_skin_overview").value.starts_with(R"({"shown":true)"));
    EXPECT_EQ(head_of(), "") << "no community skin and no cached head";

    const auto cached = grey_skin();
    ASSERT_TRUE(zr_auth::avatar::save_head_png(app().data_dir() / "cache" / "heads", zr_auth::avatar::account_skin_source(account).value(),
                                               cached));
    EXPECT_EQ(head_of(), accounts::png_data_url(cached));

    // The community skin kept on this computer, recorded under the name in another letter case.
    const auto folder = app().data_dir() / "skins" / "zorvanta";
    const auto skin = grey_skin();
    ASSERT_TRUE(zr_social::minecraft::store::save_pending_skin(folder, id, "KAFA_ZOR", "j1",
                                                                zr_social::minecraft::store::KeptPng{zr_auth::model::SkinVariant::Classic, "s", {}},
                                                                skin));
    ASSERT_TRUE(zr_social::minecraft::store::apply_pending(folder, id, "KAFA_ZOR", "j1", std::nullopt).value());
    EXPECT_EQ(head_of(), accounts::png_data_url(zr_auth::avatar::render_head(skin).value()));

    // A picture that does not draw, or hidden entry points: the cached default again.
    apply_content_features(app(), {.friends = true, .skins = false});
    EXPECT_EQ(head_of(), accounts::png_data_url(cached));
    apply_content_features(app(), {.friends = true, .skins = true});
    zr_testkit::write_file(folder / id / "current.png", std::string("\x89PNG\r\n\x1a\n", 8) + "broken");
    EXPECT_EQ(head_of(), accounts::png_data_url(cached));
    apply_content_features(app(), {});
}
