// Installer files taken out with their checksums, a file placed as a link or a copy, the
// links of a pack's mod list, and a runtime platform's text.
#include "support.hpp"

#include <gtest/gtest.h>

#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/assets.hpp"
#include "zr_mc/loaders/forge/installer.hpp"
#include "zr_mc/modpack/links.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

#include <sys/stat.h>

namespace {

using namespace zr_mc::loaders::forge;
namespace fs = std::filesystem;

struct Installer : ::testing::Test {
    zr_testkit::TempDir temp;
    fs::path jar = temp.path() / "forge-installer.jar";
    const std::string data = "client data";
    const std::string data_sha1 = zr_mc_test::sha1_hex("client data");
    void SetUp() override {
        zr_testkit::write_file(jar, zr_mc_test::make_zip({{"data/client.lzma", data},
                                                          {"maven/net/x/x.jar", "library", false},
                                                          {"install_profile.json", "{}"}}));
    }
    fs::path out(const char* name) { return temp.path() / "out" / name; }
};

TEST_F(Installer, ChecksumsInAnyLetterCaseAndTargetsWrittenOnlyWhenDifferent) {
    std::string upper = data_sha1;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    zr_testkit::write_file(out("same.jar"), "library");
    zr_testkit::write_file(out("other.lzma"), std::string(data.size(), 'z'));
    struct stat before {};
    ::stat(out("same.jar").c_str(), &before);
    auto extracted = extract_installer_files(jar, {{"data/client.lzma", out("client.lzma"), upper},
                                                   {"data/client.lzma", out("other.lzma"), std::nullopt},
                                                   {"maven/net/x/x.jar", out("same.jar"), std::nullopt}});
    ASSERT_TRUE(extracted.has_value()) << zr_mc::to_string(extracted.error());
    ASSERT_EQ(extracted->size(), 3u);
    EXPECT_EQ((*extracted)[0].sha1, data_sha1) << "lowercase whatever was expected";
    EXPECT_EQ((*extracted)[0].size, data.size());
    EXPECT_EQ(zr_testkit::read_file(out("client.lzma")), data);
    EXPECT_EQ(zr_testkit::read_file(out("other.lzma")), data) << "same size, other bytes: rewritten";
    struct stat after {};
    ::stat(out("same.jar").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the same bytes are not written again";
    EXPECT_EQ((*extracted)[2].path, out("same.jar"));
}

TEST_F(Installer, StopsAtTheFirstFailure) {
    struct Case {
        const char* name;
        std::vector<InstallerFile> entries;
        std::string message;
    };
    const Case cases[] = {
        {"checksum with blanks", {{"data/client.lzma", out("a"), " " + data_sha1}},
         "invalid data: `data/client.lzma` in the installer has checksum " + data_sha1 + ", expected  " + data_sha1},
        {"missing member", {{"maven/a.jar", out("a"), std::nullopt}},
         "invalid data: the installer " + jar.string() + " has no `maven/a.jar`"},
        {"third entry fails",
         {{"data/client.lzma", out("1"), std::nullopt}, {"install_profile.json", out("2"), std::nullopt},
          {"data/client.lzma", out("3"), std::string(40, '0')}},
         "invalid data: `data/client.lzma` in the installer has checksum " + data_sha1 + ", expected " +
             std::string(40, '0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto extracted = extract_installer_files(jar, c.entries);
        ASSERT_FALSE(extracted.has_value());
        EXPECT_EQ(zr_mc::to_string(extracted.error()), c.message);
    }
    EXPECT_TRUE(fs::exists(out("1")) && fs::exists(out("2")));
    EXPECT_FALSE(fs::exists(out("3"))) << "a wrong checksum is found before the target is touched";

    auto missing = extract_installer_files(temp.path() / "missing.jar", {});
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, zr_mc::ErrorKind::Io);
    zr_testkit::write_file(temp.path() / "broken.jar", "not a zip");
    auto broken = extract_installer_files(temp.path() / "broken.jar", {});
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error().kind, zr_mc::ErrorKind::Archive);
}

TEST_F(Installer, OnTheBlockingPool) {
    zr_testkit::TestRuntime rt;
    auto none = rt.run(extract_installer_files_async(temp.path() / "missing.jar", {}));
    ASSERT_TRUE(none.has_value()) << "no entries: the jar is not even opened";
    EXPECT_TRUE(none->empty());

    auto extracted = rt.run(extract_installer_files_async(jar, {{"data/client.lzma", out("c.lzma"), data_sha1}}));
    ASSERT_TRUE(extracted.has_value()) << zr_mc::to_string(extracted.error());
    EXPECT_EQ(zr_testkit::read_file(out("c.lzma")), data);

    auto missing = rt.run(extract_installer_files_async(jar, {{"maven/a.jar", out("a"), std::nullopt}}));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(zr_mc::to_string(missing.error()),
              "invalid data: the installer " + jar.string() + " has no `maven/a.jar`");
}

TEST(LinkOrCopy, ReplacesTheTargetWithALink) {
    zr_testkit::TempDir temp;
    auto source = temp.path() / "versions" / "a" / "a.jar";
    auto target = temp.path() / "versions" / "b" / "b.jar";
    zr_testkit::write_file(source, "jar");
    zr_testkit::write_file(target, "old");
    ASSERT_TRUE(zr_mc::install::link_or_copy(source, target));
    EXPECT_EQ(zr_testkit::read_file(target), "jar");
    EXPECT_EQ(fs::hard_link_count(source), 2u);

    auto link = temp.path() / "link.jar";
    fs::create_symlink(source, link);
    auto linked = temp.path() / "linked.jar";
    ASSERT_TRUE(zr_mc::install::link_or_copy(link, linked));
    EXPECT_TRUE(fs::is_symlink(linked)) << "the link itself, not what it points at";

    // /dev/shm is another file system: no hard link can be made there.
    if (fs::is_directory("/dev/shm")) {
        zr_testkit::TempDir elsewhere;
        auto copy = fs::path("/dev/shm") / (elsewhere.path().filename().string() + "-copy.jar");
        ASSERT_TRUE(zr_mc::install::link_or_copy(source, copy));
        EXPECT_EQ(zr_testkit::read_file(copy), "jar");
        EXPECT_EQ(fs::hard_link_count(copy), 1u);
        fs::remove(copy);
    }
    auto unreadable = zr_mc::install::link_or_copy(temp.path() / "missing.jar", temp.path() / "x" / "y.jar");
    ASSERT_FALSE(unreadable.has_value());
    EXPECT_EQ(unreadable.error().path, temp.path() / "missing.jar");
}

TEST(HtmlLinks, FindsEachAnchor) {
    const auto* pattern = zr_mc::modpack::html_link_re();
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->pattern().size(), 49u);
    auto found = pattern->find_all(
        "<ul><li><A class=\"x\" HREF = \"https://example.org/a\">Mod A</A></li>\n"
        "<li><a href=\"https://example.org/b\">Mod\nB <b>(x)</b></a><a href=\"https://example.org/c\">C</a></li>"
        "<abbr href=\"https://example.org/no\">no</abbr><a href='https://example.org/no'>no</a><a href=\"\">e</a></ul>");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].group(1), "https://example.org/a");
    EXPECT_EQ(found[0].group(2), "Mod A");
    EXPECT_EQ(found[1].group(2), "Mod\nB <b>(x)</b>");
    EXPECT_EQ(found[2].group(1), "https://example.org/c");
}

TEST(RuntimePlatformText, OsArchAndText) {
    using zr_mc::paths::Arch;
    using zr_mc::paths::OsKind;
    EXPECT_EQ(zr_mc::paths::to_string({OsKind::Linux, Arch::X86_64, "T"}), "linux-x86_64 (T)");
    EXPECT_EQ(zr_mc::paths::to_string({OsKind::Windows, Arch::X86, ""}), "windows-x86 ()");
    EXPECT_EQ(zr_mc::paths::to_string({OsKind::Other, Arch::Other, "x"}), "other-other (x)");
}

}  // namespace
