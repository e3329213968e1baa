// The skin service's wire layer: error answers, refusals, the state and job records.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "zr_social/minecraft/skins.hpp"
#include "zr_social/minecraft/wire.hpp"

namespace {

namespace wire = zr_social::minecraft::wire;
namespace view = zr_social::minecraft::view;
using Code = view::ZorvantaSkinRefusalCode;

TEST(SkinWireErrors, TheEnvelopeAndTheRetryAfterHeaderAreReadAsTheyCount) {
    struct Case {
        std::string name;
        std::uint16_t status;
        std::string body;
        std::optional<std::string> header;
        std::string code;
        std::optional<std::uint64_t> retry_after;
    };
    const Case cases[] = {
        {"empty body, header 120", 503, "", "120", "", 120},
        {"header over a day", 429, R"({"error":{"code":"x","retryAfter":5}})", "100000", "x", 86400},
        {"header with blanks", 429, R"({"error":{"code":"x"}})", " 45 ", "x", 45},
        {"header with plus", 429, R"({"error":{"code":"x"}})", "+7", "x", 7},
        {"negative header keeps the body's", 429, R"({"error":{"code":"x","retryAfter":100000}})", "-5", "x", 100000},
        {"a date keeps the body's", 429, R"({"error":{"code":"x","retryAfter":9}})", "Wed, 21 Oct 2015 07:28:00 GMT", "x", 9},
        {"a fraction spoils the body", 409, R"({"error":{"code":"already_linked","retryAfter":1.5}})", std::nullopt, "", std::nullopt},
        {"a code of another type spoils it", 409, R"({"error":{"code":5}})", std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = wire::error_from_answer(c.status, c.body, c.header);
        EXPECT_EQ(error.status, c.status);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.retry_after, c.retry_after);
    }
    auto until = wire::error_from_answer(403, R"({"error":{"code":"skin_blocked","until":"soon","name":5}})", std::nullopt);
    EXPECT_FALSE(until.until);
    EXPECT_FALSE(until.name);
}

TEST(SkinWireErrors, RefusalsFollowTheTableInOrder) {
    auto error = [](std::uint16_t status, std::string code, std::string body_extra = "") {
        return wire::error_from_answer(status, R"({"error":{"code":")" + code + "\"" + body_extra + "}}", std::nullopt);
    };
    struct Case {
        std::string name;
        wire::McError error;
        std::string refusal;
    };
    const Case cases[] = {
        {"401", error(401, "whatever"), R"({"code":"session"})"},
        {"blocked for good", error(403, "skin_blocked"), R"({"code":"blocked","until":null})"},
        {"blocked until", error(403, "skin_blocked", R"(,"until":99)"), R"({"code":"blocked","until":99})"},
        {"limited without a time", error(403, "account_limited", R"(,"until":1.5)"), R"({"code":"limited"})"},
        {"restricted", error(403, "account_restricted"), R"({"code":"restricted"})"},
        {"403 not_linked", error(403, "not_linked"), R"({"code":"unreachable"})"},
        {"404 not_linked", error(404, "not_linked"), R"({"code":"notLinked"})"},
        {"404 not_found", error(404, "not_found"), R"({"code":"off"})"},
        {"other account", error(409, "other_account", R"(,"name":"Kaan_07")"), R"({"code":"otherAccount","name":"Kaan_07"})"},
        {"off", error(503, "unavailable", R"(,"reason":"off")"), R"({"code":"off"})"},
        {"413", wire::error_from_answer(413, "", std::nullopt), R"({"code":"invalidSkin"})"},
        {"tries without a wait", error(429, "limit", R"(,"item":"link_tries")"), R"({"code":"tries"})"},
        {"quota", error(429, "limit", R"(,"item":"skin_changes","retryAfter":30)"), R"({"code":"quota","retryAfter":30})"},
        {"network", wire::McError{0, "network", {}, {}, {}, {}, {}}, R"({"code":"unreachable"})"},
        {"503 with a wait", wire::error_from_answer(503, "", "120"), R"({"code":"unreachable","retryAfter":120})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view::to_json_text(zr_social::service::skin_refusal_from_error(c.error)), c.refusal);
    }
}

TEST(SkinWireState, DefaultsLeniencyAndWhatMakesItUnreadable) {
    auto empty = wire::read_state("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, wire::McState{});

    auto state = wire::read_state(R"({"features":["skins",7,null,"mcLink","beta"],"health":{"bot":false},
        "link":{"state":"linked","name":"Kaan_07","at":1.5,"checkedAt":-5},"limits":{"skinsLeft":2},
        "skin":{"kind":"png","texture":"ABCDEF","variant":"Slim","by":"staff","at":"x"},
        "jobs":[{"id":"j1","kind":"skin","state":"expired"},{"id":5}],"blocked":{},"limited":{"until":null},"other":[1]})");
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->features, (std::vector<std::string>{"skins", "mcLink", "beta"}));
    EXPECT_FALSE(state->health.bot);
    EXPECT_TRUE(state->health.server);
    EXPECT_EQ(state->link.state, view::ZorvantaLinkState::Linked);
    EXPECT_FALSE(state->link.at);
    EXPECT_EQ(state->link.checked_at, -5);
    EXPECT_EQ(state->limits.skins_left, 2u);
    ASSERT_TRUE(state->skin);
    EXPECT_EQ(state->skin->texture, "abcdef");
    EXPECT_EQ(state->skin->variant, zr_auth::model::SkinVariant::Classic);
    EXPECT_EQ(state->skin->by, view::ZorvantaSkinBy::Staff);
    EXPECT_EQ(state->skin->at, 0);
    ASSERT_EQ(state->jobs.size(), 1u);
    EXPECT_EQ(state->jobs[0].state, view::ZorvantaSkinJobState::Failed);
    ASSERT_TRUE(state->blocked);
    EXPECT_FALSE(state->blocked->until);
    EXPECT_FALSE(state->limited);

    for (const std::string bad : {"", "  ", "null", "[]", R"({"health":{"bot":null}})", R"({"link":null})", R"({"link":{"state":1}})",
                                  R"({"limits":{"skinsLeft":-1}})", R"({"limits":{"skinsPerDay":4294967296}})", R"({"jobs":{}})",
                                  R"({"jobs":[],"jobs":[]})", "{} x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(wire::read_state(bad));
    }
}

TEST(SkinWireJobs, RecordsResultsAndJobIds) {
    auto job = wire::read_job(nlohmann::json::parse(R"({"id":"j1","kind":"Skin","state":"done","name":42,"source":null,
        "result":{"code":"skin_blocked","until":null,"variant":"Slim"}})"));
    ASSERT_TRUE(job) << job.error();
    EXPECT_FALSE(job->kind);
    EXPECT_FALSE(job->name);
    EXPECT_EQ(job->created_at, 0);
    ASSERT_TRUE(job->result);
    EXPECT_EQ(job->result->until, std::optional<std::optional<std::int64_t>>(std::optional<std::int64_t>{}));
    EXPECT_FALSE(job->result->variant);
    EXPECT_FALSE(wire::read_job(nlohmann::json::parse(R"({"id":"j1","kind":"skin","state":"done","createdAt":1.7e12})")));
    EXPECT_FALSE(wire::read_job(nlohmann::json::parse(R"({"id":"j1","kind":"skin","state":3})")));
    for (const std::string bad : {R"({"job":null})", "{}", R"({"job":{"id":"a","kind":"link","state":"pending"}} x)"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(wire::read_job_answer({200, bad}).error(), wire::protocol_error(200));
    }

    // A closed job without a result shows Error, or Cancelled when it was cancelled.
    wire::McJob closed{"j2", view::ZorvantaSkinJobKind::Link, view::ZorvantaSkinJobState::Cancelled, {}, {}, {}, 5, 6};
    EXPECT_EQ(zr_social::minecraft::job_view(closed, nullptr)->result->code, view::ZorvantaSkinResultCode::Cancelled);
    closed.state = view::ZorvantaSkinJobState::Failed;
    closed.result = wire::McJobResult{"brand_new", "Kaan", {}, {}, {}};
    auto shown = zr_social::minecraft::job_view(closed, nullptr);
    EXPECT_EQ(view::to_json_text(*shown),
              R"({"id":"j2","kind":"link","state":"failed","name":null,"source":null,"result":{"code":"error"},"picture":null,)"
              R"("variant":null,"createdAtMs":5,"updatedAtMs":6})");

    const std::string good = "j" + std::string(22, 'a');
    EXPECT_EQ(wire::job_path(good).value(), "v1/mc/jobs/" + good);
    for (const auto& bad : std::vector<std::string>{"j" + std::string(21, 'a'), "j" + std::string(23, 'a'), "J" + std::string(22, 'a'),
                                                    "j" + std::string(21, 'a') + "."}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(wire::job_path(bad).error().status, 404);
        EXPECT_EQ(wire::job_path(bad).error().code, "not_found");
    }
}

TEST(SkinWireRecords, RepeatedKeysCountWhereARecordKnowsThemAndArraysReadInKeyOrder) {
    // A repeated key the reader does not know, or one inside a lenient part, costs nothing more
    // than that part.
    auto state = wire::read_state(R"({"other":1,"other":2,"extra":{"a":1,"a":2},"features":["skins"],
        "skin":{"kind":"png","kind":"default"},"link":["linked","Kaan_07",5],
        "jobs":[{"id":"j1","id":"j2","kind":"skin","state":"done"},
                ["j3","skin","done","Kaan_07","png",["ab","Ece",7,"applied","slim"],1,2],
                {"id":"j4","kind":"link","state":"done","result":{"texture":5,"code":"linked"}},
                {"id":"j5","kind":"link","state":"done","result":{"code":7}}],
        "codeless":{"declined":[{"name":"Ece","until":9},{"name":"Can"},["Ali",3]]}})");
    ASSERT_TRUE(state) << state.error();
    EXPECT_EQ(state->features, std::vector<std::string>{"skins"});
    EXPECT_FALSE(state->skin);
    EXPECT_EQ(state->link.state, view::ZorvantaLinkState::Linked);
    EXPECT_EQ(state->link.name, "Kaan_07");
    EXPECT_EQ(state->link.at, 5);
    ASSERT_EQ(state->jobs.size(), 3u);
    EXPECT_EQ(state->jobs[0], (wire::McJob{"j3", view::ZorvantaSkinJobKind::Skin, view::ZorvantaSkinJobState::Done, "Kaan_07", "png",
                                           wire::McJobResult{"applied", "Ece", std::optional<std::int64_t>{7}, "ab",
                                                             zr_auth::model::SkinVariant::Slim},
                                           1, 2}));
    EXPECT_FALSE(state->jobs[1].result) << "a result whose texture is no text does not read";
    ASSERT_TRUE(state->jobs[2].result);
    EXPECT_EQ(state->jobs[2].result->code, "") << "a code that is no text counts as none";
    EXPECT_TRUE(state->codeless);
    EXPECT_EQ(state->declined, (std::vector<wire::McDeclined>{{"Ece", 9}, {"Ali", 3}}));
    EXPECT_TRUE(wire::read_state(R"({"codeless":false,"codeless2":1})")->declined.empty());

    for (const std::string bad : {R"({"link":{"state":"none","state":"linked"}})", R"({"health":{"bot":true,"bot":false}})",
                                  R"({"limits":{"skinsLeft":1,"skinsLeft":2}})", R"({"link":["linked","K",1,2,3]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(wire::read_state(bad));
    }
    EXPECT_EQ(wire::read_declined(nlohmann::json::parse(R"({"name":"Ece"})")).error(), "missing field `until`");
    EXPECT_EQ(wire::read_job_answer_text(R"({"job":{"id":"j","kind":"skin","state":"done","state":"failed"}})").error(),
              "duplicate field `state`");
    EXPECT_TRUE(wire::read_job_answer_text(R"({"job":["j","skin","done"],"note":1,"note":2})"));
}

TEST(SkinWireMessages, TheLinkIsStrictTheOtherPartsDropOut) {
    struct Case {
        std::string text;
        bool reads;
        view::ZorvantaLinkState link;
        bool job, skin, blocked;
    };
    using enum view::ZorvantaLinkState;
    const Case cases[] = {
        {R"({"t":"mc"})", true, Unknown, false, false, false},
        {R"({"t":"mc","link":null})", false, Unknown, false, false, false},
        {R"({"link":{"state":1}})", false, Unknown, false, false, false},
        {R"({"link":{"state":null,"name":42,"checkedAt":1.5}})", true, Unknown, false, false, false},
        {R"({"link":{"state":"Linked"}})", true, Unknown, false, false, false},
        {R"({"job":5,"skin":null,"blocked":5,"link":{"state":"linked","name":"Kaan"}})", true, Linked, false, false, false},
        {R"({"job":{"id":"j","kind":"skin"},"skin":{"kind":"premium"},"blocked":{},"link":{"state":"none"}})", true, None, false, true, true},
        {R"({"job":{"id":"j","kind":"skin","state":"working"},"x":1,"x":2})", true, Unknown, true, false, false},
        {R"({"skin":1,"skin":2})", false, Unknown, false, false, false},
        {"[]", false, Unknown, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto message = wire::read_mc_message_text(c.text);
        ASSERT_EQ(message.has_value(), c.reads);
        if (!message) continue;
        EXPECT_EQ(message->link.state, c.link);
        EXPECT_EQ(message->job.has_value(), c.job);
        EXPECT_EQ(message->skin.has_value(), c.skin);
        EXPECT_EQ(message->blocked.has_value(), c.blocked);
    }
}

TEST(SkinWireSources, EachKindIsWrittenWithItsMembersInKeyOrder) {
    EXPECT_EQ(wire::write_skin_source(wire::DefaultSource{}), R"({"kind":"default"})");
    EXPECT_EQ(wire::write_skin_source(wire::PngSource{{1, 2, 3, 4}, "ab", zr_auth::model::SkinVariant::Slim}),
              R"({"kind":"png","png":"AQIDBA==","sha256":"ab","variant":"slim"})");
    EXPECT_EQ(wire::write_skin_source(wire::PremiumSource{"Notch", "id1", "tex", zr_auth::model::SkinVariant::Classic, "val", "sig"}),
              R"({"kind":"premium","premium":{"id":"id1","name":"Notch","signature":"sig","texture":"tex","value":"val","variant":"classic"}})");
}

}  // namespace
