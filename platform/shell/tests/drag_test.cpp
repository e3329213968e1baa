#include <gtest/gtest.h>

#include "zr_json/json.hpp"
#include "zr_shell/drag.hpp"

namespace {

TEST(DragPayload, OnlyThisMachinesFilesReachThePage) {
    struct Case {
        std::vector<std::string> uris;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {{"file:///home/ece/Downloads/sodium-0.6.jar"}, {"/home/ece/Downloads/sodium-0.6.jar"}},
        // escapes are decoded; Turkish letters and spaces survive
        {{"file:///home/ece/%C4%B0ndirilenler/Doku%20Paketi.zip"}, {"/home/ece/İndirilenler/Doku Paketi.zip"}},
        {{"file://localhost/tmp/a.jar", "file://LOCALHOST/tmp/b.jar"}, {"/tmp/a.jar", "/tmp/b.jar"}},
        // links, other machines' files and broken entries are skipped, the rest kept in order
        {{"https://example.com/mod.jar", "file:///tmp/z.jar", "file://nas.local/share/x.jar", "file:///tmp/a.zip",
          "not a uri", "file:///bad%zzescape"},
         {"/tmp/z.jar", "/tmp/a.zip"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uris.front());
        auto payload = zr_shell::drag_payload(c.uris, 12, 340);
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->paths, c.paths);
        const auto json = nlohmann::json::parse(payload->json);
        EXPECT_EQ(json["paths"].get<std::vector<std::string>>(), c.paths);
        EXPECT_EQ(json["position"], (nlohmann::json{{"x", 12}, {"y", 340}}));
    }
}

TEST(DragPayload, ADragWithNoLocalFileSaysNothing) {
    EXPECT_FALSE(zr_shell::drag_payload(std::vector<std::string>{}, 0, 0));
    EXPECT_FALSE(zr_shell::drag_payload(std::vector<std::string>{"https://example.com/", "file://other/x"}, 0, 0));
    EXPECT_EQ(nlohmann::json::parse(zr_shell::drag_position_json(-3, 7)),
              (nlohmann::json{{"position", {{"x", -3}, {"y", 7}}}}));
}

}  // namespace
