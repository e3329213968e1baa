// Desktop shortcuts: what a player's instance name can and cannot do to the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "zr_desktop/shortcut.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using namespace zr_desktop;
namespace fs = std::filesystem;

TEST(DesktopShortcut, HostileNamesStayOnTheirOwnLineAndExecIsQuoted) {
    DesktopShortcut shortcut{"Evil\nExec=rm -rf ~\r\tX", "/opt/My \"Zorvanta\" $HOME%/launcher", "zorvanta://play/a-1",
                             "Starts it", std::nullopt};
    const auto text = desktop_entry_text(shortcut);
    EXPECT_EQ(text,
              "[Desktop Entry]\nType=Application\nVersion=1.0\n"
              "Name=EvilExec=rm -rf ~X\n"
              "Comment=Starts it\n"
              "Exec=\"/opt/My \\\\\"Zorvanta\\\\\" \\\\$HOME%%/launcher\" \"zorvanta://play/a-1\"\n"
              "Terminal=false\nCategories=Game;\nStartupNotify=true\n");
    EXPECT_EQ(desktop_entry_value("a\\b"), "a\\\\b");
    EXPECT_EQ(shortcut_file_stem("../a/b\n"), "_a_b");
    EXPECT_EQ(shortcut_file_stem(" . "), "Minecraft");
}

TEST(DesktopShortcut, RewritesItsOwnFileAndSidestepsOthers) {
    zr_testkit::TempDir temp;
    const auto desktop = temp.path() / "Desktop";
    DesktopShortcut shortcut{"Pack", "/usr/bin/zorvanta-launcher", "zorvanta://play/pack", "Starts Pack", temp.path() / "i.png"};
    auto first = write_desktop_shortcut(desktop, shortcut);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->filename(), "Pack.desktop");
    EXPECT_NE(zr_testkit::read_file(*first).find("Icon=" + (temp.path() / "i.png").string() + "\n"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(first->c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(write_desktop_shortcut(desktop, shortcut).value(), *first);  // its own file again

    DesktopShortcut other = shortcut;
    other.link = "zorvanta://play/other";
    EXPECT_EQ(write_desktop_shortcut(desktop, other).value().filename(), "Pack (2).desktop");
    for (int n = 3; n <= 99; ++n) zr_testkit::write_file(desktop / ("Pack (" + std::to_string(n) + ").desktop"), "x");
    other.link = "zorvanta://play/third";
    auto full = write_desktop_shortcut(desktop, other);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error(), "invalid input: no free file name for Pack");
}

TEST(DesktopShortcut, DesktopFolderFromTheUserFolders) {
    zr_testkit::TempDir temp;
    const auto home = temp.path().string();
    EXPECT_EQ(desktop_folder(home, std::nullopt), std::nullopt);  // no user-dirs.dirs
    zr_testkit::write_file(temp.path() / ".config/user-dirs.dirs", "# x\nXDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\n");
    EXPECT_EQ(desktop_folder(home, std::nullopt), temp.path() / "Masaüstü");
    EXPECT_EQ(desktop_folder(home, "relative"), temp.path() / "Masaüstü");  // only an absolute XDG_CONFIG_HOME counts
    zr_testkit::write_file(temp.path() / "cfg/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/M\"\n");
    EXPECT_EQ(desktop_folder(home, (temp.path() / "cfg").string()), std::nullopt);
    EXPECT_EQ(desktop_folder(std::nullopt, std::nullopt), std::nullopt);
}

}  // namespace
