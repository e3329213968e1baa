#include "zr_data/reset.hpp"

#include <unistd.h>

#include <algorithm>

#include "support.hpp"

namespace {

using namespace zr_data::testing;
namespace reset = zr_data::reset;

// A data folder with something in every place a reset touches and in places it keeps.
void fill(const fs::path& root) {
    write_file(root / "accounts.json", "{}");                 // 2 bytes
    write_file(root / "skins" / "a.png", "1234");             // 4
    write_file(root / "skins" / "history" / "b.png", "12");   // 2
    write_file(root / "cache" / "heads" / "h.png", "1");      // 1
    write_file(root / "cache" / "content" / "index", "keep");
    write_file(root / "diz" / "accounts.json", "[]");         // 2
    write_file(root / "diz" / "settings.json", "{}");         // 2
    write_file(root / "diz" / "accounts" / "x" / "y", "1");   // 1
    write_file(root / "diz" / "accounts.json.tmp", "123");    // 3
    write_file(root / "diz" / "keep.json", "keep");
    write_file(root / "cloud-diz" / "copies.json", "1");      // 1
    write_file(root / "social" / "chat" / "c", "1");          // 1
    write_file(root / "language", "tr");                      // 2
    write_file(root / "overlay.json", "1");                   // 1
    write_file(root / "logs" / "launcher.2025-03-07.log", "12345");  // 5
    write_file(root / "accounts.json.corrupt-17", "123");     // 3
    fs::create_directories(root / "accounts.json.folder");
    write_file(root / "accounts.json.folder" / "inner", "keep");
    write_file(root / "instances" / "main" / "minecraft" / "options.txt", "keep");
    write_file(root / "versions" / "1.21" / "1.21.json", "keep");
    write_file(root / "ias-sync.json", "keep");
    write_file(root / "other" / "accounts.json.elsewhere", "keep");
}

TEST(ApplyReset, RemovesExactlyTheListedPathsAndKeepsTheGame) {
    TempDir dir;
    fill(dir.path());
    auto capture = LogCapture::install();
    auto report = reset::apply_reset(dir.path());
    EXPECT_EQ(report.files, 14u);
    EXPECT_EQ(report.bytes, 30u);
    EXPECT_EQ(report.kept, 0u);
    EXPECT_TRUE(capture->contains("INFO zr_data::reset: removed the launcher's accounts, settings and logs files=14 bytes=30 kept=0"));

    std::vector<std::string> left;
    for (auto it = fs::recursive_directory_iterator(dir.path()); it != fs::recursive_directory_iterator(); ++it)
        if (!it->is_directory()) left.push_back(fs::relative(it->path(), dir.path()).string());
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{"accounts.json.folder/inner", "cache/content/index", "diz/keep.json",
                                             "ias-sync.json", "instances/main/minecraft/options.txt", "other/accounts.json.elsewhere",
                                             "versions/1.21/1.21.json"}));
    EXPECT_FALSE(fs::exists(dir.path() / "skins"));
    EXPECT_FALSE(fs::exists(dir.path() / "logs"));

    // A second reset finds nothing.
    auto again = reset::apply_reset(dir.path());
    EXPECT_EQ(again.files + again.bytes + again.kept, 0u);
}

TEST(ApplyReset, LinkedFolderKeepsItsTarget) {
    TempDir dir;
    write_file(dir.path() / "elsewhere" / "skin.png", "1234");
    fs::create_directories(dir.path() / "data");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "data" / "skins");
    auto report = reset::apply_reset(dir.path() / "data");
    EXPECT_EQ(report.files, 1u);
    EXPECT_EQ(report.bytes, 0u);
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere" / "skin.png"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "data" / "skins")));
}

TEST(ApplyReset, FileThatCannotGoIsCountedAndTheRestGoes) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    write_file(dir.path() / "logs" / "stuck" / "a.log", "1");
    write_file(dir.path() / "logs" / "b.log", "22");
    write_file(dir.path() / "language", "en");
    fs::permissions(dir.path() / "logs" / "stuck", fs::perms::owner_write, fs::perm_options::remove);
    auto report = reset::apply_reset(dir.path());
    EXPECT_EQ(report.kept, 1u);
    EXPECT_EQ(report.files, 2u);
    EXPECT_TRUE(fs::exists(dir.path() / "logs" / "stuck" / "a.log"));
    EXPECT_FALSE(fs::exists(dir.path() / "logs" / "b.log"));
    EXPECT_FALSE(fs::exists(dir.path() / "language"));
}

TEST(ResetRequest, ReadWriteAndUnreadable) {
    TempDir dir;
    auto capture = LogCapture::install();
    EXPECT_EQ(reset::read_request(dir.path()), std::nullopt);
    EXPECT_TRUE(capture->lines().empty());

    reset::Request request{1741356330000, reset::AskedBy{4242, 1741356000}};
    ASSERT_TRUE(reset::write_request(dir.path(), request));
    EXPECT_EQ(read_file(dir.path() / "reset-request.json"), "{\"atMs\":1741356330000,\"askedBy\":[4242,1741356000]}");
    EXPECT_EQ(reset::read_request(dir.path()), request);

    struct Case { const char* text; std::optional<reset::Request> expected; };
    const Case cases[] = {
        {"{\"atMs\":5}", reset::Request{5, std::nullopt}},
        {"{\"atMs\":5,\"askedBy\":null,\"extra\":true}", reset::Request{5, std::nullopt}},
        {"[5,[1,2]]", reset::Request{5, reset::AskedBy{1, 2}}},
        {" {\"atMs\":-5} \n", reset::Request{-5, std::nullopt}},
        {"{\"askedBy\":[1,2]}", std::nullopt},
        {"{\"atMs\":5} x", std::nullopt},
        {"{\"atMs\":5.5}", std::nullopt},
        {"{\"atMs\":5,\"askedBy\":[4294967296,1]}", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        capture->clear();
        write_file(dir.path() / "reset-request.json", c.text);
        EXPECT_EQ(reset::read_request(dir.path()), c.expected);
        if (!c.expected) {
            EXPECT_TRUE(capture->contains("WARN zr_data::reset: ignoring an unreadable reset request"));
            EXPECT_FALSE(fs::exists(dir.path() / "reset-request.json"));
        }
    }
}

TEST(ResetRequest, AppliedMarkStopsARepeat) {
    TempDir dir;
    reset::Request request{77, std::nullopt};
    EXPECT_FALSE(reset::was_applied(dir.path(), request));
    ASSERT_TRUE(reset::mark_applied(dir.path(), request));
    EXPECT_TRUE(reset::was_applied(dir.path(), request));
    EXPECT_FALSE(reset::was_applied(dir.path(), reset::Request{78, std::nullopt}));
    // A reset keeps the mark: it is not one of the paths a reset removes.
    reset::apply_reset(dir.path());
    EXPECT_TRUE(reset::was_applied(dir.path(), request));
    reset::clear_applied_mark(dir.path());
    EXPECT_FALSE(reset::was_applied(dir.path(), request));
    EXPECT_TRUE(reset::drop_request(dir.path()));  // nothing to drop is fine
}

}  // namespace
