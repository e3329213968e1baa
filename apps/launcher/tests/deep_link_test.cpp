#include "startup/deep_link.hpp"

#include "support.hpp"
#include "zr_desktop/link.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using zr_desktop::link::DeepLink;

TEST(ParseDeepLink, EnglishAndTurkishWords) {
    struct Case { std::string text; std::optional<DeepLink> expected; };
    const std::string id64(64, 'a'), id65(65, 'a');
    const Case cases[] = {
        {"zorvanta://play", DeepLink{DeepLink::Play{}}},
        {"zorvanta:///play/", DeepLink{DeepLink::Play{}}},
        {"zorvanta://oyna", DeepLink{DeepLink::Play{}}},
        {"zorvanta://join", DeepLink{DeepLink::Play{}}},
        {"zorvanta://PLAY/abc", DeepLink{DeepLink::PlayInstance{"abc"}}},
        {"zorvanta://oyna/My.Pack_1", DeepLink{DeepLink::PlayInstance{"My.Pack_1"}}},
        {"ZORVANTA://home", DeepLink{DeepLink::Home{}}},
        {"zorvanta://open", DeepLink{DeepLink::Home{}}},
        {"zorvanta:", DeepLink{DeepLink::Home{}}},
        {"zorvanta://", DeepLink{DeepLink::Home{}}},
        {"  zorvanta://diz  ", DeepLink{DeepLink::Diz{}}},
        {"zorvanta://haber/n-1?x=1#y", DeepLink{DeepLink::News{"n-1"}}},
        {"zorvanta://news/n-1", DeepLink{DeepLink::News{"n-1"}}},
        {"zorvanta://kurulum/main", DeepLink{DeepLink::Instance{"main"}}},
        {"zorvanta://instance/" + id64, DeepLink{DeepLink::Instance{id64}}},
        {"zorvanta://instance/" + id65, std::nullopt},
        {"zorvanta://instance/..", std::nullopt},
        {"zorvanta://arkadas/zrv_abcd_efgh", DeepLink{DeepLink::Friend{"ZRV-ABCD-EFGH"}}},
        {"zorvanta://friend/ZRV-IOLI-ABCD", DeepLink{DeepLink::Friend{"ZRV-1011-ABCD"}}},
        {"zorvanta://friend/ZRV-ABCD-EFGU", std::nullopt},
        {"zorvanta://ekip/abcd-efgh-jkmn", DeepLink{DeepLink::Crew{"ABCD-EFGH-JKMN"}}},
        {"zorvanta://crew/ABCD-EFGH", std::nullopt},
        {"zorvanta://news", std::nullopt},
        {"zorvanta://join/abc", std::nullopt},
        {"zorvanta://diz/abc", std::nullopt},
        {"zorvanta://play/a/b", std::nullopt},
        {"zorvanta://unknown", std::nullopt},
        {"https://play/abc", std::nullopt},
        {"not a url", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_deep_link(c.text), c.expected);
    }
}

TEST(DeepLinkPending, TakenOnce) {
    deep_link::remember_start_link({"--minimized", "zorvanta://nothing/here/x", "zorvanta://diz", "zorvanta://play"});
    EXPECT_EQ(deep_link::pending_command(), R"({"kind":"diz"})");
    EXPECT_EQ(deep_link::pending_command(), "null");
}

TEST(DeepLinkArriving, SocialSignInFirstThenFirstParsingLink) {
    std::vector<std::string> events;
    int forward = 0;
    deep_link::Delivery delivery;
    delivery.bring_forward = [&] { ++forward; };
    delivery.emit = [&](std::string_view name, std::string json) { events.push_back(std::string(name) + " " + json); };

    deep_link::on_new_urls(R"(["zorvanta://bad/x/y", "zorvanta://play/abc", "zorvanta://diz"])", delivery);
    EXPECT_EQ(events, (std::vector<std::string>{R"(deep-link {"kind":"playInstance","id":"abc"})"}));
    EXPECT_EQ(forward, 1);

    for (auto ignored : {"not json", R"({"url":"zorvanta://play"})", R"(["zorvanta://nope"])", "[1]"}) deep_link::on_new_urls(ignored, delivery);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(forward, 1);

    std::vector<std::string> offered;
    delivery.social_sign_in = [&](std::string_view url) {
        offered.emplace_back(url);
        return url.find("auth") != std::string_view::npos;
    };
    deep_link::on_new_urls(R"(["zorvanta://play", "zorvanta://auth?code=1", "zorvanta://diz"])", delivery);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(forward, 2);
}

}  // namespace
