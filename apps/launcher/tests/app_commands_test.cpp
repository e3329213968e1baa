// The application commands' own work: keeping the language pick and switching the backend's
// language, and the data folder's path as page text.
#include "commands/app/app.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.app.hpp"
#include "support.hpp"

namespace zorvanta_launcher_lib::testing {
namespace {

using zr_lang::Lang;

struct RestoreLanguage {
    Lang before = zr_lang::current();
    ~RestoreLanguage() { zr_lang::set_current(before); }
};

TEST(AppSetLanguage, KeepsThePickAndSwitchesOnlyWhenTheLanguageDiffers) {
    struct Case {
        const char* name;
        Lang current, lang;
        zr_lang::Pick pick;
        const char* file_before;  // null: no file
        bool changed;
        const char* file_after;
    };
    const Case cases[] = {
        {"switch to English by pick", Lang::Tr, Lang::En, Lang::En, nullptr, true, "en"},
        {"automatic, same language", Lang::Tr, Lang::Tr, std::nullopt, "en", false, "auto"},
        {"same language, pick kept all the same", Lang::En, Lang::En, Lang::En, "auto", false, "en"},
        {"automatic already kept with a line end", Lang::En, Lang::Tr, std::nullopt, "auto\n", true, "auto\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreLanguage restore;
        TempDir data;
        if (c.file_before) write_file(data.path() / "language", c.file_before);
        zr_lang::set_current(c.current);
        auto log = LogCapture::install();
        EXPECT_EQ(commands::app::change_language(data.path(), c.lang, c.pick), c.changed);
        EXPECT_EQ(zr_lang::current(), c.lang);
        EXPECT_EQ(read_file(data.path() / "language"), c.file_after);
        EXPECT_EQ(log->contains(std::string("interface language changed lang=") + std::string(zr_lang::to_string(c.lang))), c.changed);
    }
}

TEST(AppSetLanguage, AnUnwritablePickIsLoggedAndTheLanguageStillChanges) {
    RestoreLanguage restore;
    TempDir data;
    // A folder in the pick file's place: the rename over it fails, also for root.
    write_file(data.path() / "language" / "kept", "x");
    zr_lang::set_current(Lang::Tr);
    auto log = LogCapture::install();
    EXPECT_TRUE(commands::app::change_language(data.path(), Lang::En, Lang::En));
    EXPECT_EQ(zr_lang::current(), Lang::En);
    EXPECT_TRUE(log->contains("could not keep the language pick"));
}

TEST(AppInfo, AnswersItsKeysInOrderWithTheDataFolderAsValidText) {
    commands::app::AppInfo info{"2.2.9", "linux", "x86_64", false, false, "/home/a\xff" "b", true, 15872};
    EXPECT_EQ(commands::app::to_json_text(info),
              "{\"version\":\"2.2.9\",\"os\":\"linux\",\"arch\":\"x86_64\",\"debug\":false,\"secureStorage\":false,"
              "\"dataDir\":\"/home/a\xEF\xBF\xBD" "b\",\"startMinimized\":true,\"systemMemoryMb\":15872}");
}

TEST(AppInfo, ReportsTheStartHiddenTestAndTheSystemMemory) {
    auto hidden = commands::app::collect_facts(nullptr, {"zorvanta-launcher", "--minimized"});
    auto shown = commands::app::collect_facts(nullptr, {"zorvanta-launcher"});
    EXPECT_TRUE(hidden.start_minimized);
    EXPECT_FALSE(shown.start_minimized);
    EXPECT_FALSE(shown.secure_storage);
    EXPECT_GT(shown.system_memory_mb, 0u);
}

}  // namespace
}  // namespace zorvanta_launcher_lib::testing
