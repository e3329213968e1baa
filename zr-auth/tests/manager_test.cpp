#include "zr_auth/manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "services.hpp"
#include "zr_auth/store.hpp"
#include "zr_rt/time.hpp"
#include "zr_testkit/manual_clock.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.accounts.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zr_auth;
using model::Account;
using model::AccountKind;
using model::Uuid;
using zr_auth_test::Services;

Uuid uuid(std::string_view text) { return Uuid::parse(text).value(); }

std::vector<std::string> names_of(const std::vector<Account>& accounts) {
    std::vector<std::string> names;
    for (const auto& account : accounts) names.push_back(account.username);
    return names;
}

Account microsoft_account(std::string name, std::string_view id) {
    Account account;
    account.id = uuid(id);
    account.kind = AccountKind::Microsoft;
    account.username = std::move(name);
    account.uuid = uuid("069a79f4-44e9-4726-a5be-fca90e38aaf5");
    return account;
}

// A manager over a data folder, the stand-ins' settings and memory secrets.
struct Fixture {
    zr_testkit::TempDir folder;
    zr_testkit::ManualClock clock;
    Services services;
    std::shared_ptr<secrets::MemorySecretStore> secrets = std::make_shared<secrets::MemorySecretStore>();
    std::shared_ptr<store::AccountStore> store = store::AccountStore::open(folder.path() / "accounts.json").value();
    AuthManager manager{services.client(), store, secrets, clock};
    zr_testkit::TestRuntime rt;

    std::filesystem::path file() const { return folder.path() / "accounts.json"; }
    // accounts.json.tmp as a folder: every later write of the list fails.
    void break_writes() { std::filesystem::create_directory(folder.path() / "accounts.json.tmp"); }
    store::AccountsFile on_disk() const { return store::load_accounts_file(file()).value(); }
};

TEST(PlayerNames, TrimmedThenCheckedForCharactersBeforeLength) {
    struct Case {
        std::string name;
        std::optional<NameProblem> problem;
    };
    const Case cases[] = {
        {"  abc  ", std::nullopt},       {"\u00a0Steve_99\u3000", std::nullopt}, {"a b", NameProblem::InvalidCharacters},
        {"ab", NameProblem::TooShort},   {std::string(17, 'x'), NameProblem::TooLong}, {"   ", NameProblem::Empty},
        {"çağrı", NameProblem::InvalidCharacters}, {"İbo", NameProblem::InvalidCharacters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store::player_name_problem(store::trim_name(c.name)), c.problem);
    }
    EXPECT_EQ(store::offline_uuid("abc").to_string(), "3d5cec06-bd15-31fa-982f-5dac8c06f1c7");
    EXPECT_NE(store::offline_uuid("ABC"), store::offline_uuid("abc"));
}

TEST(AccountList, OfflineAddsRefuseAnotherCaseReuseTheSameNameAndBecomeActive) {
    Fixture f;
    auto abc = f.rt.run(f.manager.add_offline_account("  abc  "));
    ASSERT_TRUE(abc) << to_string(abc.error());
    EXPECT_EQ(abc->username, "abc");
    EXPECT_EQ(abc->uuid.to_string(), "3d5cec06-bd15-31fa-982f-5dac8c06f1c7");
    auto other = f.rt.run(f.manager.add_offline_account("Other"));
    ASSERT_TRUE(other);
    EXPECT_EQ(f.store->active_account_id(), other->id);

    auto shouting = f.rt.run(f.manager.add_offline_account("ABC"));
    ASSERT_FALSE(shouting);
    EXPECT_EQ(support_code(shouting.error()), "AD-VAR");
    auto again = f.rt.run(f.manager.add_offline_account("abc"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, abc->id);
    EXPECT_EQ(f.store->list_accounts().size(), 2u);
    EXPECT_EQ(f.on_disk().active_account_id, abc->id);  // found accounts become active too

    // Renaming keeps the id, takes the new name's offline UUID and allows its own name in
    // another case, never another account's.
    auto renamed = f.rt.run(f.manager.rename_offline_account(abc->id, "abd"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->id, abc->id);
    EXPECT_EQ(renamed->uuid, store::offline_uuid("abd"));
    EXPECT_TRUE(f.rt.run(f.manager.rename_offline_account(abc->id, "ABD")));
    EXPECT_EQ(support_code(f.rt.run(f.manager.rename_offline_account(abc->id, "other")).error()), "AD-VAR");
}

TEST(AccountList, BulkAddsSkipTakenAndInvalidNamesAndBulkRemovalKeepsMicrosoftAccounts) {
    Fixture f;
    ASSERT_TRUE(f.store->upsert_account(microsoft_account("Oyuncu", "11111111-1111-4111-8111-111111111111")));
    auto added = f.rt.run(f.manager.add_offline_accounts({"abc", "ABC", "oyuncu", "x y", " Zed "}));
    ASSERT_TRUE(added);
    EXPECT_EQ(names_of(*added), (std::vector<std::string>{"abc", "Zed"}));
    EXPECT_EQ(f.store->active_account_id(), added->front().id);

    const auto before = std::filesystem::last_write_time(f.file());
    auto none = f.rt.run(f.manager.add_offline_accounts({"a", "!!"}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(std::filesystem::last_write_time(f.file()), before);

    auto removed = f.rt.run(f.manager.remove_accounts({added->front().id, uuid("11111111-1111-4111-8111-111111111111")}));
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, std::vector<Uuid>{added->front().id});
    EXPECT_EQ(names_of(f.store->list_accounts()), (std::vector<std::string>{"Oyuncu", "Zed"}));
}

TEST(AccountList, PinningMovesAfterTheLastPinnedAndReorderIgnoresStrangers) {
    Fixture f;
    auto added = f.store->add_offline_accounts({"aaa", "bbb", "ccc", "ddd"}).value();
    const auto a = added[0].id, b = added[1].id, c = added[2].id, d = added[3].id;
    ASSERT_TRUE(f.store->set_pinned(c, true));  // no pinned account yet: to the head
    EXPECT_EQ(names_of(f.store->list_accounts()), (std::vector<std::string>{"ccc", "aaa", "bbb", "ddd"}));
    ASSERT_TRUE(f.store->set_pinned(b, true));  // c a b d -> c b a d
    ASSERT_TRUE(f.store->set_pinned(d, true));
    EXPECT_EQ(names_of(f.store->list_accounts()), (std::vector<std::string>{"ccc", "bbb", "ddd", "aaa"}));

    const auto before = std::filesystem::last_write_time(f.file());
    EXPECT_TRUE(f.store->set_pinned(d, true)->pinned);  // already pinned: nothing written
    EXPECT_EQ(std::filesystem::last_write_time(f.file()), before);

    ASSERT_TRUE(f.store->set_pinned(c, false));  // stays where it was
    EXPECT_EQ(names_of(f.store->list_accounts()), (std::vector<std::string>{"ccc", "bbb", "ddd", "aaa"}));
    ASSERT_TRUE(f.store->reorder_pinned({d, uuid("99999999-9999-4999-8999-999999999999"), c, d, a}));
    EXPECT_EQ(names_of(f.store->list_accounts()), (std::vector<std::string>{"ddd", "bbb", "ccc", "aaa"}));
    EXPECT_EQ(names_of(f.on_disk().accounts), (std::vector<std::string>{"ddd", "bbb", "ccc", "aaa"}));
}

TEST(AccountList, ActiveAccountAndPicturesAreCheckedAndAFailedWriteChangesNothing) {
    Fixture f;
    auto added = f.store->add_offline_accounts({"aaa"}).value();
    ASSERT_TRUE(f.store->upsert_account(microsoft_account("Oyuncu", "11111111-1111-4111-8111-111111111111")));
    auto unknown = f.store->set_active_account(uuid("99999999-9999-4999-8999-999999999999"));
    ASSERT_FALSE(unknown);
    EXPECT_EQ(support_code(unknown.error()), "HESAP-YOK");
    EXPECT_EQ(f.store->active_account_id(), added[0].id);

    for (const std::string& bad : std::vector<std::string>{"preset:", "preset:Fox", "preset:" + std::string(33, 'a'), "fox"}) {
        SCOPED_TRACE(bad);
        auto refused = f.store->set_avatar(added[0].id, bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, AuthErrorKind::UnexpectedResponse);
        EXPECT_EQ(refused.error().detail, tidy_error_text("unknown picture " + bad));
    }
    EXPECT_EQ(f.store->set_avatar(added[0].id, "preset:red-fox-2")->avatar, "preset:red-fox-2");
    EXPECT_FALSE(f.store->set_avatar(uuid("11111111-1111-4111-8111-111111111111"), std::nullopt));

    const auto before = f.store->list_accounts();
    f.break_writes();
    auto failed = f.rt.run(f.manager.add_offline_account("bbb"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, AuthErrorKind::Storage);
    EXPECT_FALSE(f.store->set_pinned(added[0].id, true));
    EXPECT_EQ(f.store->list_accounts(), before);
}

// A file that exists and cannot be read gives no store at all, so nothing can write over it.
TEST(AccountList, AnUnreadableFileGivesNoStore) {
    zr_testkit::TempDir folder;
    std::filesystem::create_directory(folder.path() / "accounts.json");
    auto opened = store::AccountStore::open(folder.path() / "accounts.json");
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, AuthErrorKind::Storage);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "accounts.json"));
}

TEST(AccountRemoval, TheLatestUsedBecomesActiveAndUndoPutsBackWithinTheWindow) {
    Fixture f;
    auto added = f.store->add_offline_accounts({"aaa", "bbb", "ccc"}).value();
    ASSERT_TRUE(f.store->touch_account(added[1].id));
    f.clock.advance(1s);
    ASSERT_TRUE(f.store->touch_account(added[2].id));
    ASSERT_TRUE(f.store->set_active_account(added[0].id));

    ASSERT_TRUE(f.rt.run(f.manager.remove_account(added[0].id)));
    EXPECT_EQ(f.store->active_account_id(), added[2].id);  // never-used loses; latest use wins
    auto back = f.rt.run(f.manager.restore_removed(added[0].id));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->second);
    EXPECT_EQ(names_of(f.store->list_accounts()), (std::vector<std::string>{"aaa", "bbb", "ccc"}));
    EXPECT_EQ(f.store->active_account_id(), added[0].id);

    ASSERT_TRUE(f.rt.run(f.manager.remove_account(added[0].id)));
    ASSERT_TRUE(f.store->add_offline_accounts({"AAA"}));  // a twin by name
    auto twin = f.rt.run(f.manager.restore_removed(added[0].id));
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->second);
    EXPECT_EQ(twin->first.username, "AAA");

    ASSERT_TRUE(f.rt.run(f.manager.remove_account(added[1].id)));
    f.clock.advance(300s);
    EXPECT_EQ(support_code(f.rt.run(f.manager.restore_removed(added[1].id)).error()), "HESAP-YOK");
}

TEST(AccountRemoval, AMicrosoftAccountTakesItsSessionAlongAndComesBackWithIt) {
    Fixture f;
    const auto id = uuid("11111111-1111-4111-8111-111111111111");
    ASSERT_TRUE(f.store->upsert_account(microsoft_account("Oyuncu", "11111111-1111-4111-8111-111111111111")));
    ASSERT_TRUE(f.secrets->save(id, {"refresh", "access", {}, "x"}));
    ASSERT_TRUE(f.rt.run(f.manager.remove_account(id)));
    EXPECT_EQ(f.secrets->load(id).value(), std::nullopt);  // gone from the keyring at once
    auto back = f.rt.run(f.manager.restore_removed(id));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->first.needs_relogin);
    EXPECT_EQ(f.secrets->load(id).value()->refresh_token, "refresh");

    // Without a session to put back, the account returns marked for a new sign-in.
    ASSERT_TRUE(f.secrets->remove(id));
    ASSERT_TRUE(f.rt.run(f.manager.remove_account(id)));
    back = f.rt.run(f.manager.restore_removed(id));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->first.needs_relogin);
    EXPECT_TRUE(f.on_disk().accounts.at(0).needs_relogin);
}

// ---- Sessions --------------------------------------------------------------------------

struct SessionFixture : Fixture {
    const Uuid id = uuid("11111111-1111-4111-8111-111111111111");
    SessionFixture() {
        auto account = microsoft_account("Eski", "11111111-1111-4111-8111-111111111111");
        account.needs_relogin = true;
        EXPECT_TRUE(store->upsert_account(account));
    }
    void store_session(std::chrono::seconds left, std::optional<std::string> refresh = "M.R3_stored") {
        secrets::AccountSecrets session{std::move(refresh), "old-access", {}, "1"};
        session.expires_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(clock.now()) + left;
        ASSERT_TRUE(secrets->save(id, session));
    }
    std::expected<secrets::AccountSecrets, AuthError> refresh() {
        return rt.run(manager.refresh_session(id, std::make_shared<zr_rt::CancelSignal>()));
    }
    std::size_t token_requests() const { return services.identity.requests().size(); }
};

TEST(AccountSessions, AFreshSessionIsReturnedWithoutRequestsAndClearsTheFlag) {
    SessionFixture f;
    f.store_session(601s);
    auto session = f.refresh();
    ASSERT_TRUE(session) << to_string(session.error());
    EXPECT_EQ(session->access_token, "old-access");
    EXPECT_EQ(f.token_requests(), 0u);
    EXPECT_FALSE(f.store->find_account(f.id)->needs_relogin);
}

TEST(AccountSessions, ADueSessionIsRenewedSavedAndTheProfileWritten) {
    SessionFixture f;
    f.store_session(600s);
    f.services.identity.route("POST", "/consumers/oauth2/v2.0/token",
                              zr_testkit::Response::json(R"({"access_token":")" + f.services.ms_access + R"("})"));
    auto session = f.refresh();
    ASSERT_TRUE(session) << to_string(session.error());
    EXPECT_EQ(session->access_token, f.services.mc);
    EXPECT_EQ(session->refresh_token, "M.R3_stored");  // the answer had none: the stored one stays
    EXPECT_EQ(session->xuid, "2535429");
    EXPECT_EQ(f.secrets->load(f.id).value()->access_token, f.services.mc);
    const auto form = f.services.identity.requests().at(0).body;
    EXPECT_EQ(form.find("client_id="), 0u);
    EXPECT_NE(form.find("grant_type=refresh_token&refresh_token=M.R3_stored&scope="), std::string::npos) << form;
    auto account = f.store->find_account(f.id).value();
    EXPECT_EQ(account.username, "Oyuncu");
    EXPECT_FALSE(account.needs_relogin);
    EXPECT_FALSE(f.manager.profile_read_due(f.id));  // the profile was just read
}

TEST(AccountSessions, ARefusedRefreshTokenMarksTheAccountAndAnOutageLeavesIt) {
    SessionFixture f;
    ASSERT_TRUE(f.store->set_needs_relogin(f.id, false));
    f.store_session(-5s);
    f.services.identity.route("POST", "/consumers/oauth2/v2.0/token",
                              zr_testkit::Response::json(R"({"error":"invalid_grant","error_description":"AADSTS70000"})", 400));
    auto refused = f.refresh();
    ASSERT_FALSE(refused);
    EXPECT_EQ(support_code(refused.error()), "MSA-invalid_grant");
    EXPECT_TRUE(f.store->find_account(f.id)->needs_relogin);
    EXPECT_TRUE(f.on_disk().accounts.at(0).needs_relogin);
    EXPECT_EQ(f.rt.run(f.manager.check_session(f.id, std::make_shared<zr_rt::CancelSignal>())), model::SessionCheck::Expired);

    ASSERT_TRUE(f.store->set_needs_relogin(f.id, false));
    f.services.identity.route("POST", "/consumers/oauth2/v2.0/token", zr_testkit::Response::status_only(503));
    auto away = f.refresh();
    ASSERT_FALSE(away);
    EXPECT_EQ(failure_class(away.error()), FailureClass::Offline);
    EXPECT_FALSE(f.store->find_account(f.id)->needs_relogin);
    EXPECT_EQ(f.rt.run(f.manager.check_session(f.id, std::make_shared<zr_rt::CancelSignal>())), model::SessionCheck::Unknown);
}

TEST(AccountSessions, NoStoredSessionOrRefreshTokenAsksForANewSignIn) {
    SessionFixture f;
    ASSERT_TRUE(f.store->set_needs_relogin(f.id, false));
    auto missing = f.refresh();
    ASSERT_FALSE(missing);
    EXPECT_EQ(support_code(missing.error()), "KC-YOK");
    EXPECT_TRUE(f.store->find_account(f.id)->needs_relogin);

    f.store_session(10s, std::nullopt);
    EXPECT_EQ(support_code(f.refresh().error()), "MSA-NOREFRESH");
    EXPECT_EQ(f.token_requests(), 0u);
}

TEST(AccountSessions, AFailedProfileReadStillRenewsAndKeepsTheSavedProfile) {
    SessionFixture f;
    f.store_session(0s);
    f.services.game.route("GET", "/minecraft/profile", zr_testkit::Response::status_only(500));
    auto session = f.refresh();
    ASSERT_TRUE(session) << to_string(session.error());
    EXPECT_EQ(f.store->find_account(f.id)->username, "Eski");
    EXPECT_FALSE(f.store->find_account(f.id)->needs_relogin);
}

// The second renewal waits for the first, then finds the session it saved fresh.
TEST(AccountSessions, TwoRenewalsStartedTogetherSendOneChain) {
    SessionFixture f;
    f.store_session(0s);
    f.services.identity.route("POST", "/consumers/oauth2/v2.0/token",
                              zr_testkit::Response::json(R"({"access_token":")" + f.services.ms_access + R"(","refresh_token":"M.R3_new"})")
                                  .with_delay(200ms));
    std::expected<secrets::AccountSecrets, AuthError> first = std::unexpected(AuthError::cancelled()), second = first;
    std::thread one([&] { first = f.refresh(); });
    std::thread two([&] { second = f.refresh(); });
    one.join();
    two.join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->access_token, second->access_token);
    EXPECT_EQ(f.token_requests(), 1u);
    EXPECT_EQ(f.services.xbox.requests().size(), 1u);
    EXPECT_EQ(f.services.game.requests().size(), 2u);  // one login, one profile
}

TEST(AccountSessions, CancellingWhileAnotherRenewalHoldsTheAccountLeavesTheFlag) {
    SessionFixture f;
    f.store_session(0s);
    auto held = f.manager.account_lock(f.id)->try_acquire();
    ASSERT_TRUE(held);
    auto cancel = std::make_shared<zr_rt::CancelSignal>();
    std::thread firing([cancel] {
        std::this_thread::sleep_for(100ms);
        cancel->fire();
    });
    auto result = f.rt.run(f.manager.refresh_session(f.id, cancel));
    firing.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, AuthErrorKind::Cancelled);
    EXPECT_TRUE(f.store->find_account(f.id)->needs_relogin);
    EXPECT_EQ(f.token_requests(), 0u);
    held.reset();
    EXPECT_TRUE(f.manager.account_lock(f.id)->try_acquire());  // the cancelled waiter gave its place up
}

TEST(AccountSessions, LaunchSessionsOfBothKindsAndTheProfileReadWindow) {
    SessionFixture f;
    auto offline = f.store->add_offline_accounts({"abc"}).value().at(0);
    auto launch = f.rt.run(f.manager.launch_session(offline.id));
    ASSERT_TRUE(launch);
    EXPECT_EQ(*launch, (LaunchSession{"abc", "0", std::nullopt, std::nullopt, offline.uuid, AccountKind::Offline}));
    EXPECT_TRUE(f.store->find_account(offline.id)->last_used_at);

    EXPECT_EQ(support_code(f.rt.run(f.manager.launch_session(f.id)).error()), "KC-YOK");
    EXPECT_FALSE(f.store->find_account(f.id)->last_used_at);
    f.store_session(3600s);
    launch = f.rt.run(f.manager.launch_session(f.id));
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->access_token, "old-access");
    EXPECT_EQ(launch->client_id, f.services.config->client_id);

    EXPECT_TRUE(f.manager.profile_read_due(f.id));
    f.clock.advance(899s);
    EXPECT_FALSE(f.manager.profile_read_due(f.id));
    f.clock.advance(1s);
    EXPECT_TRUE(f.manager.profile_read_due(f.id));
}

TEST(AccountSessions, ApplyProfileTakesTheActiveSkinAndTheCapesInOrder) {
    Account account = microsoft_account("Eski", "11111111-1111-4111-8111-111111111111");
    account.skin = model::Skin{"http://old", model::SkinVariant::Classic, std::nullopt};
    skins::MinecraftProfile profile;
    profile.id = uuid("069a79f4-44e9-4726-a5be-fca90e38aaf5");
    profile.name = "Yeni";
    profile.skins = {{"1", "https://t/a", std::nullopt, model::SkinVariant::Slim, false}};
    profile.capes = {{"c2", "B", "https://t/c2", false}, {"c1", "A", "https://t/c1", true}};
    apply_profile(account, profile);
    EXPECT_EQ(account.username, "Yeni");
    EXPECT_FALSE(account.skin);
    EXPECT_EQ(account.capes, profile.capes);
    profile.skins.push_back({"2", "https://t/b", "alias", model::SkinVariant::Slim, true});
    apply_profile(account, profile);
    EXPECT_EQ(account.skin, (model::Skin{"https://t/b", model::SkinVariant::Slim, "alias"}));
}

}  // namespace
