// Overlay settings changed from inside the game: saved as one compact line, the overlay mod
// kept or dropped by the switches, and the page told even when saving fails.
#include "overlay/settings.hpp"
#include "support.hpp"
#include "zr_testkit/log_capture.hpp"

namespace {

using namespace zorvanta_launcher_lib::overlay;
using zorvanta_launcher_lib::testing::TempDir;
namespace fs = std::filesystem;

struct Events {
    std::vector<std::string> sent;
    PostEvent post() {
        return [this](std::string event, std::string payload) {
            sent.push_back(event + " " + payload);
            return true;
        };
    }
};

TEST(OverlaySettings, EmojiPickerKeepsTheModUnlessAllIsOff) {
    TempDir temp;
    OverlaySettings settings;
    settings.folder = temp.path() / "overlay";
    settings.config.enabled = false;
    settings.config.tweaks.dialog_focus = false;
    std::atomic<bool> wanted{false};
    Events events;
    settings.config.emoji = true;
    on_emoji_change(&settings, true, wanted, events.post());
    EXPECT_TRUE(wanted.load());
    auto saved = zr_testkit::read_file(settings.folder / "overlay.json");
    EXPECT_EQ(saved.find_first_of(" \n"), std::string::npos) << saved;
    EXPECT_EQ(zr_overlay::hub::parse_overlay_config(saved).value_or(zr_overlay::hub::OverlayConfig{}), settings.config);

    settings.config.emoji = false;
    on_emoji_change(&settings, false, wanted, events.post());
    EXPECT_FALSE(wanted.load());
    settings.config.tweaks.dialog_focus = true;
    on_emoji_change(&settings, false, wanted, events.post());
    EXPECT_TRUE(wanted.load()) << "the client tweak needs the mod too";
    EXPECT_EQ(events.sent, (std::vector<std::string>{"overlay-emoji true", "overlay-emoji false", "overlay-emoji false"}));
}

TEST(OverlaySettings, PeopleChangesAreToldEvenWhenSavingFails) {
    TempDir temp;
    OverlaySettings settings;
    // A file where the folder should be: no write can succeed, whoever runs the test.
    settings.folder = temp.path() / "not-a-folder";
    zr_testkit::write_file(settings.folder, "x");
    auto capture = zr_testkit::LogCapture::install("warn");
    Events events;
    on_people_change(&settings, {PeopleChange::Favorite{"f1", true}}, events.post());
    on_people_change(&settings, {PeopleChange::Status{"away", std::nullopt}}, events.post());
    on_people_change(nullptr, {PeopleChange::Notify{"join", false}}, events.post());
    on_people_change(&settings, {PeopleChange::Alert{"f\"2"}}, events.post());
    EXPECT_TRUE(capture->contains("overlay setting not saved"));
    EXPECT_EQ(zr_testkit::read_file(settings.folder), "x");
    EXPECT_EQ(events.sent, (std::vector<std::string>{
                               R"(overlay-people {"kind":"favorite","friend":"f1","on":true})",
                               R"(overlay-people {"kind":"status","status":"away","preset":null})",
                               R"(overlay-people {"kind":"notify","key":"join","on":false})",
                               R"(overlay-people {"kind":"alert","friend":"f\"2"})"}));
}

}  // namespace
