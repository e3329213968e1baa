#include "zr_mc/instance/official.hpp"

#include <gtest/gtest.h>

#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_mc::instance;
using namespace zr_mc::instance::official;

TEST(OfficialChoiceFile, ReadsLenientlyAndNeverFails) {
    zr_testkit::TempDir dir;
    auto file = dir.path() / "official.json";
    auto log = zr_testkit::LogCapture::install("warn");
    EXPECT_EQ(read_official_choice(dir.path()), OfficialChoice{});
    struct Case {
        std::string text;
        std::optional<std::int64_t> seconds;
        bool warns;
    };
    const Case cases[] = {
        {"{}", std::nullopt, false},
        {R"({"removedAt":null})", std::nullopt, false},
        {R"({"removedAt":"2025-03-01T21:04:05+03:00","later":[1]})", 1740852245, false},
        {R"(["2025-03-01T18:04:05Z"])", 1740852245, false},
        {"not json", std::nullopt, true},
        {R"({"removedAt":null,"removedAt":null})", std::nullopt, true},
        {"{\"pad\":\"" + std::string(70000, 'x') + "\"}", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        log->clear();
        zr_testkit::write_file(file, c.text);
        auto choice = read_official_choice(dir.path());
        EXPECT_EQ(choice.removed_at ? std::optional(choice.removed_at->seconds) : std::nullopt, c.seconds);
        EXPECT_EQ(log->contains("official choice unreadable; read as never deleted"), c.warns);
        if (c.warns) {
            EXPECT_TRUE(log->contains(file.string()));
        }
    }
}

TEST(OfficialChoiceFile, WritesAndReadsBack) {
    zr_testkit::TempDir dir;
    ASSERT_TRUE(write_official_choice(dir.path(), {}));
    EXPECT_EQ(zr_testkit::read_file(dir.path() / "official.json"), "{}");
    OfficialChoice removed{Instant{1740852245, 500'000'000}};
    ASSERT_TRUE(write_official_choice(dir.path(), removed));
    EXPECT_EQ(zr_testkit::read_file(dir.path() / "official.json"), "{\n  \"removedAt\": \"2025-03-01T18:04:05.5Z\"\n}");
    EXPECT_EQ(read_official_choice(dir.path()), removed);
}

TEST(FindOfficialInstance, NameBeatsPackAndTestBeatsBoth) {
    std::vector<Instance> list(4);
    list[0].id = "pack", list[0].name = "Paket", list[0].managed_pack = ManagedPack{"p", "1"};
    list[1].id = "two", list[1].name = "Zorvanta 2";
    list[2].id = "first", list[2].name = "  zorVANTA ";
    list[3].id = "second", list[3].name = "Zorvanta";
    EXPECT_EQ(find_official_instance(list)->id, "first");
    EXPECT_EQ(find_official_instance(std::span(list).subspan(0, 2))->id, "pack");
    EXPECT_EQ(find_official_instance(std::span(list).subspan(1, 1)), nullptr);
    EXPECT_EQ(find_official_instance(list, [](const Instance& i) { return i.id == "second"; })->id, "second");
}

}  // namespace
