// The support bundle, leftover and troubleshooter commands called the way the page calls them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "error/cmd_error.hpp"
#include "state/app_state.hpp"
#include "zr_shell/app.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/page_road.hpp"
#include "zr_testkit/temp_dir.hpp"
#include "road_state.hpp"

namespace {

namespace fs = std::filesystem;
namespace state = zorvanta_launcher_lib::state;
using zr_testkit::page_call;

std::string shell_output(const std::string& command) {
    std::string out;
    std::array<char, 4096> buffer{};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    while (auto got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    ::pclose(pipe);
    return out;
}

// The "path" of an answer such as {"path":"...","fileName":"...","folder":"..."}.
std::string json_text(const std::string& answer, const std::string& key) {
    const auto start = answer.find("\"" + key + "\":\"");
    if (start == std::string::npos) return {};
    const auto from = start + key.size() + 4;
    return answer.substr(from, answer.find('"', from) - from);
}

class DataCommands : public ::testing::Test {
protected:
    static inline zr_testkit::TempDataDir* folders = nullptr;

    static std::shared_ptr<state::AppState> app_state() {
        static zr_testkit::TempDataDir data;
        folders = &data;
        return zr_road_test::managed_state(data.data_dir());
    }
    void SetUp() override {
        zorvanta_launcher_lib::error::set_language_probe([] { return false; });
        state_ = app_state();
    }
    std::shared_ptr<state::AppState> state_;
};

TEST_F(DataCommands, SupportBundleLandsInDownloadsMaskedAndNeverOverwrites) {
    const auto home = folders->home();
    const auto downloads = home / "İndirilenler";
    fs::create_directories(downloads);
    zr_testkit::write_file(folders->config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/İndirilenler\"\n");
    zr_testkit::write_file(state_->data_dir() / "logs" / "launcher.2026-01-01.log",
                           "INFO signed in --accessToken eyAbc.123 done\n");
    zr_testkit::write_file(state_->data_dir() / "accounts.json", R"({"secret":"never in the bundle"})");

    auto first = page_call("data_support_bundle");
    ASSERT_TRUE(first.ok) << first.value;
    EXPECT_EQ(json_text(first.value, "folder"), "downloads");
    const fs::path zip = json_text(first.value, "path");
    EXPECT_EQ(zip.parent_path(), downloads);
    EXPECT_TRUE(json_text(first.value, "fileName").starts_with("zorvanta-destek-"));
    EXPECT_EQ(shell_output("unzip -Z1 '" + zip.string() + "'"),
              "sistem.txt\nkurulumlar.txt\nlauncher-kayitlari/launcher.2026-01-01.log\n");
    EXPECT_EQ(shell_output("unzip -p '" + zip.string() + "' launcher-kayitlari/launcher.2026-01-01.log"),
              "INFO signed in --accessToken ******** done\n");

    // Without user folders the next bundle goes to the home folder; the first one stays.
    fs::remove(folders->config_home() / "user-dirs.dirs");
    auto second = page_call("data_support_bundle");
    ASSERT_TRUE(second.ok) << second.value;
    EXPECT_EQ(json_text(second.value, "folder"), "home");
    EXPECT_TRUE(fs::exists(zip));
}

TEST_F(DataCommands, LeftoversAreMeasuredPerGroup) {
    auto none = page_call("cleanup_leftovers");
    ASSERT_TRUE(none.ok) << none.value;
    EXPECT_EQ(none.value, "[]");
    const auto orphan = state_->data_dir() / "cache" / "aot" / "gone.jsa";
    zr_testkit::write_file(orphan, "abc");
    fs::last_write_time(orphan, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto part = state_->data_dir() / "versions" / "1.21" / "1.21.jar.part";
    zr_testkit::write_file(part, "12345");
    fs::last_write_time(part, fs::file_time_type::clock::now() - std::chrono::hours(48));
    auto found = page_call("cleanup_leftovers");
    ASSERT_TRUE(found.ok) << found.value;
    EXPECT_EQ(found.value, R"([{"kind":"startCache","bytes":3,"files":1},{"kind":"downloads","bytes":5,"files":1}])");
    fs::remove(orphan);
    fs::remove(part);
}

TEST_F(DataCommands, ClockSettingsCannotOpenHere) {
    auto answer = page_call("troubleshoot_open_clock");
    EXPECT_FALSE(answer.ok);
    EXPECT_NE(answer.value.find(R"("code":"CLOCK-SETTINGS")"), std::string::npos) << answer.value;
    EXPECT_NE(answer.value.find("Saat ayarları açılamadı."), std::string::npos) << answer.value;  // the test's language
}

}  // namespace
