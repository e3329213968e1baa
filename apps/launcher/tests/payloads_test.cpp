// Small records that travel with launches: the deep link as the page receives it, the
// overlay's host-stop payload, the sign-in outcome and set item kind words, and the player
// name the DIZ manager starts with.
#include "overlay/host_stop.hpp"
#include "startup/active_player.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.accounts.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.instances.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.modsets.hpp"
#include "zr_api/types/zorvanta_launcher_lib.prepare.hpp"
#include "zr_api/types/zr_desktop.link.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Payloads, DeepLinkJson) {
    using zr_desktop::link::DeepLink;
    struct Case {
        DeepLink link;
        std::string json;
    };
    const Case cases[] = {
        {{DeepLink::Home{}}, R"({"kind":"home"})"},
        {{DeepLink::Play{}}, R"({"kind":"play"})"},
        {{DeepLink::PlayInstance{"a\"b ç"}}, R"({"kind":"playInstance","id":"a\"b ç"})"},
        {{DeepLink::News{"n1"}}, R"({"kind":"news","id":"n1"})"},
        {{DeepLink::Instance{"i"}}, R"({"kind":"instance","id":"i"})"},
        {{DeepLink::Diz{}}, R"({"kind":"diz"})"},
        {{DeepLink::Friend{"ZRV-AAAA-BBBB"}}, R"({"kind":"friend","code":"ZRV-AAAA-BBBB"})"},
        {{DeepLink::Crew{"AAAA-BBBB-CCCC"}}, R"({"kind":"crew","link":"AAAA-BBBB-CCCC"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(zr_desktop::link::to_json_text(c.link), c.json);
    }
}

TEST(Payloads, EnumerationWords) {
    using zorvanta_launcher_lib::commands::accounts::MicrosoftLoginOutcome;
    using zorvanta_launcher_lib::commands::modsets::SetItemKind;
    EXPECT_EQ(zorvanta_launcher_lib::commands::accounts::to_json_text(MicrosoftLoginOutcome::AlreadyAdded),
              R"("alreadyAdded")");
    EXPECT_EQ(zorvanta_launcher_lib::commands::accounts::to_json_text(MicrosoftLoginOutcome::OtherAccount),
              R"("otherAccount")");
    EXPECT_EQ(zorvanta_launcher_lib::commands::modsets::to_json_text(SetItemKind::Mod), R"("mod")");
    EXPECT_EQ(zorvanta_launcher_lib::commands::modsets::to_json_text(SetItemKind::ResourcePack), R"("resourcePack")");
    EXPECT_EQ(zorvanta_launcher_lib::commands::modsets::read_set_item_kind(nlohmann::json("shaderPack")),
              SetItemKind::ShaderPack);
    for (const char* wrong : {"resource_pack", "Mod"})
        EXPECT_FALSE(zorvanta_launcher_lib::commands::modsets::read_set_item_kind(nlohmann::json(wrong)).has_value());
}

TEST(Payloads, HostStopReason) {
    using zorvanta_launcher_lib::overlay::read_host_stop;
    struct Case {
        const char* text;
        std::optional<std::string> reason;  // none: refused
    };
    const Case cases[] = {
        {R"({"kind": "host-stop"})", ""},
        {R"({"kind": "host-stop", "reason": "bitti", "extra": [1]})", "bitti"},
        {R"({"reason": 5})", std::nullopt},
        {R"({"reason": null})", std::nullopt},
        {R"({"reason": "a", "reason": "b"})", std::nullopt},
        {R"(["neden"])", "neden"},
        {R"([])", ""},
        {R"(["a", "b"])", std::nullopt},
        {R"("reason")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        zr_json::RepeatedKeyLog log;
        auto parsed = zr_json::parse_strict(c.text, {zr_json::RepeatedKeys::RefuseKnown}, &log);
        ASSERT_TRUE(parsed.has_value());
        zr_json::RepeatedKeyScope scope(log);
        auto read = read_host_stop(*parsed);
        EXPECT_EQ(read.has_value(), c.reason.has_value()) << (read ? read->reason : read.error());
        if (read && c.reason) {
            EXPECT_EQ(read->reason, *c.reason);
        }
    }
}

TEST(Payloads, ActivePlayerName) {
    zr_auth::store::AccountsFile accounts;
    EXPECT_EQ(zorvanta_launcher_lib::startup::active_player_name(accounts), "");
    zr_auth::model::Account offline;
    offline.id.bytes[0] = 1;
    offline.username = "Çınar_07";
    accounts.accounts.push_back(offline);
    EXPECT_EQ(zorvanta_launcher_lib::startup::active_player_name(accounts), "") << "none is active";
    accounts.active_account_id = zr_auth::model::Uuid{};
    EXPECT_EQ(zorvanta_launcher_lib::startup::active_player_name(accounts), "") << "an id no account has";
    accounts.active_account_id = offline.id;
    EXPECT_EQ(zorvanta_launcher_lib::startup::active_player_name(accounts), "Çınar_07");
}

}  // namespace

namespace {

TEST(Payloads, InstanceAndPrepareStatusJson) {
    using zorvanta_launcher_lib::prepare::PrepareStatusView;
    EXPECT_EQ(zorvanta_launcher_lib::prepare::to_json_text(PrepareStatusView{PrepareStatusView::Idle{}}),
              R"({"state":"idle"})");
    EXPECT_EQ(zorvanta_launcher_lib::prepare::to_json_text(
                  PrepareStatusView{PrepareStatusView::Preparing{"pack", std::numeric_limits<double>::quiet_NaN()}}),
              R"({"state":"preparing","instanceId":"pack","percent":null})");
    EXPECT_EQ(zorvanta_launcher_lib::prepare::to_json_text(PrepareStatusView{PrepareStatusView::Ready{"pack"}}),
              R"({"state":"ready","instanceId":"pack"})");

    zorvanta_launcher_lib::commands::instances::InstanceView view;
    view.id = "pack";
    view.loader = zr_mc::loaders::LoaderKind::NeoForge;
    view.state = "ready";
    EXPECT_EQ(zorvanta_launcher_lib::commands::instances::to_json_text(view),
              R"({"id":"pack","name":"","icon":"","mcVersion":"","loader":"neoForge","loaderVersion":null,)"
              R"("managed":false,"lastPlayedAt":null,"playTimeSecs":0,"state":"ready","autoJoin":null,"group":null,)"
              R"("createdAt":""})");

    auto request = [](std::string_view text) {
        auto parsed = zr_json::parse_strict(text);
        return zorvanta_launcher_lib::commands::instances::read_new_instance_request(*parsed);
    };
    auto minimal = request(R"({"name": "A", "icon": "grass", "mcVersion": "1.21.4", "loader": "fabric",
        "maxMemoryMb": null, "extra": 1})");
    ASSERT_TRUE(minimal.has_value()) << minimal.error();
    EXPECT_FALSE(minimal->loader_version || minimal->max_memory_mb || minimal->jvm_args);
    auto no_icon = request(R"({"name": "A", "mcVersion": "1.21.4", "loader": "fabric"})");
    ASSERT_FALSE(no_icon.has_value());
    EXPECT_NE(no_icon.error().find("missing field `icon`"), std::string::npos);
    EXPECT_FALSE(request(R"({"name": "A", "icon": "i", "mcVersion": "1", "loader": "liteloader"})").has_value());
}

}  // namespace
