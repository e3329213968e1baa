// The voice and share windows show only their own page.
#include "startup/voice_windows.hpp"

#include "support.hpp"

namespace {

TEST(VoiceWindows, AGuardLetsAWindowShowOnlyItsOwnPage) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"zr://localhost/voice.html", true},   {"zr://localhost//voice.html", true},  {"zr://localhost/share.html", false},
        {"zr://localhost/voice.html?x=1", false}, {"zr://localhost/index.html", false}, {"zr://localhost.evil/voice.html", false},
        {"https://localhost/voice.html", false}, {"zr://localhost/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(zorvanta_launcher_lib::voice::own_page(c.url, "voice.html"), c.allowed);
    }
}

}  // namespace
