#include "zr_lang/lang.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using zr_lang::Lang;

class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() / ("zr-lang-" + std::to_string(std::random_device{}()));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void write(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ReadPick, TrimsAndComparesExactly) {
    TempDir dir;
    struct Case { std::string_view content; zr_lang::Pick pick; };
    const Case cases[] = {
        {"tr\n", Lang::Tr}, {"  en  ", Lang::En}, {"\xC2\xA0" "en\xE3\x80\x80", Lang::En}, {"TR", std::nullopt},
        {"english", std::nullopt}, {"", std::nullopt}, {"auto", std::nullopt}, {"tr en", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.content));
        write(dir.path() / "language", c.content);
        EXPECT_EQ(zr_lang::read_pick(dir.path() / "language"), c.pick);
    }
    EXPECT_EQ(zr_lang::read_pick(dir.path() / "missing"), std::nullopt);
    EXPECT_EQ(zr_lang::read_pick(dir.path()), std::nullopt);  // a folder reads as automatic
}

TEST(WritePick, WritesThroughTemporaryAndSkipsSameContent) {
    TempDir dir;
    auto file = dir.path() / "language";
    ASSERT_TRUE(zr_lang::write_pick(file, Lang::En));
    EXPECT_EQ(read(file), "en");
    EXPECT_FALSE(fs::exists(dir.path() / "language.tmp"));
    ASSERT_TRUE(zr_lang::write_pick(file, std::nullopt));
    EXPECT_EQ(read(file), "auto");

    // The same pick with a line end is left untouched: no temporary file, no rename.
    write(file, "auto\n");
    auto before = fs::last_write_time(file);
    fs::create_directory(dir.path() / "language.tmp");  // would make any write fail
    EXPECT_TRUE(zr_lang::write_pick(file, std::nullopt));
    EXPECT_EQ(read(file), "auto\n");
    EXPECT_EQ(fs::last_write_time(file), before);
    // A different pick now has to write and reports the failure.
    EXPECT_FALSE(zr_lang::write_pick(file, Lang::Tr));
    EXPECT_EQ(read(file), "auto\n");

    ASSERT_TRUE(zr_lang::write_pick(dir.path() / "overlay-language", Lang::Tr));
    EXPECT_EQ(read(dir.path() / "overlay-language"), "tr");
}

TEST(Resolve, PickThenZoneThenLocale) {
    struct Case { zr_lang::Pick pick; std::optional<std::string> locale, zone; Lang expected; };
    const Case cases[] = {
        {std::nullopt, "tr_TR.UTF-8", std::nullopt, Lang::Tr},
        {std::nullopt, "tr-TR", std::nullopt, Lang::Tr},
        {std::nullopt, "tr.UTF-8", std::nullopt, Lang::Tr},
        {std::nullopt, "tr@euro", std::nullopt, Lang::Tr},
        {std::nullopt, "TR", std::nullopt, Lang::Tr},
        {std::nullopt, " tr ", std::nullopt, Lang::Tr},
        {std::nullopt, "tur_TR", std::nullopt, Lang::En},
        {std::nullopt, "en_US.UTF-8", std::nullopt, Lang::En},
        {std::nullopt, "C", std::nullopt, Lang::En},
        {std::nullopt, "POSIX", std::nullopt, Lang::En},
        {std::nullopt, "en_US.UTF-8", "Europe/Istanbul", Lang::Tr},
        {std::nullopt, "en_US.UTF-8", "EUROPE/ISTANBUL", Lang::Tr},
        {std::nullopt, std::nullopt, "Asia/Famagusta", Lang::Tr},
        {std::nullopt, std::nullopt, "Turkey", Lang::Tr},
        {std::nullopt, std::nullopt, "UTC", Lang::En},
        {std::nullopt, std::nullopt, std::nullopt, Lang::En},
        {Lang::En, "tr_TR.UTF-8", "Europe/Istanbul", Lang::En},
        {Lang::Tr, "de_DE", "Europe/Berlin", Lang::Tr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.value_or("-") + " " + c.zone.value_or("-"));
        EXPECT_EQ(zr_lang::resolve(c.pick, {c.locale, c.zone}), c.expected);
    }
}

TEST(SystemLocale, FirstPreferredLocaleDecides) {
    EXPECT_EQ(zr_lang::first_locale("tr:en", std::nullopt, std::nullopt, "en_US.UTF-8"), "tr");
    EXPECT_EQ(zr_lang::first_locale(":", "", "de_DE", "en_US.UTF-8"), "de_DE");
    EXPECT_EQ(zr_lang::first_locale(std::nullopt, std::nullopt, std::nullopt, "en_US.UTF-8"), "en_US.UTF-8");
    EXPECT_EQ(zr_lang::first_locale("", "", "", ""), std::nullopt);
    // LANGUAGE=tr:en with LANG=en_US gives Turkish.
    EXPECT_EQ(zr_lang::resolve(std::nullopt, {zr_lang::first_locale("tr:en", {}, {}, "en_US.UTF-8"), std::nullopt}), Lang::Tr);
}

TEST(SystemLocale, ZoneNameFromVariableLinkOrFile) {
    TempDir dir;
    auto none = dir.path() / "none";
    EXPECT_EQ(zr_lang::zone_name("Europe/Istanbul", none, none), "Europe/Istanbul");
    EXPECT_EQ(zr_lang::zone_name(":Turkey", none, none), "Turkey");
    EXPECT_EQ(zr_lang::zone_name("/usr/share/zoneinfo/Asia/Istanbul", none, none), "Asia/Istanbul");
    EXPECT_EQ(zr_lang::zone_name("<+03>-3", none, none), std::nullopt);
    EXPECT_EQ(zr_lang::zone_name("UTC", none, none), "UTC");

    fs::create_symlink("/usr/share/zoneinfo/Europe/Istanbul", dir.path() / "localtime");
    EXPECT_EQ(zr_lang::zone_name(std::nullopt, dir.path() / "localtime", none), "Europe/Istanbul");
    write(dir.path() / "timezone", "Etc/UTC\n");
    EXPECT_EQ(zr_lang::zone_name(std::nullopt, none, dir.path() / "timezone"), "UTC");
    EXPECT_EQ(zr_lang::zone_name(std::nullopt, none, none), std::nullopt);
}

TEST(SystemLocale, UtcUnderAnyOfItsNamesIsUtc) {
    TempDir dir;
    auto none = dir.path() / "none";
    for (const char* name : {"UTC", "Etc/UTC", "Etc/UCT", "Etc/Universal", "Etc/Zulu", "Universal", "/usr/share/zoneinfo/Etc/UTC"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zr_lang::zone_name(name, none, none), "UTC");
    }
    fs::create_symlink("/usr/share/zoneinfo/Etc/UTC", dir.path() / "localtime");
    EXPECT_EQ(zr_lang::zone_name(std::nullopt, dir.path() / "localtime", none), "UTC");
    EXPECT_EQ(zr_lang::zone_name("Etc/GMT-3", none, none), "Etc/GMT-3");
}

TEST(SystemLocale, RegionIsTheLocalesCountry) {
    struct Case {
        const char* locale;
        std::optional<std::string> region;
    };
    const Case cases[] = {
        {"en_TR.UTF-8", "TR"}, {"en-TR", "TR"}, {"tr_TR@euro", "TR"}, {"en_us", "US"}, {"sr-Latn-RS", "RS"},
        {"es-419", "419"}, {"tr", std::nullopt}, {"tr.UTF-8", std::nullopt}, {"C", std::nullopt}, {"POSIX", std::nullopt},
        {"en_", std::nullopt}, {"en_TUR", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(zr_lang::region_of(c.locale), c.region);
    }
}

TEST(Current, StartsTurkishAndFollowsSetCurrent) {
    EXPECT_EQ(zr_lang::current(), Lang::Tr);
    zr_lang::set_current(Lang::En);
    EXPECT_EQ(zr_lang::current(), Lang::En);
    EXPECT_EQ(zr_lang::text("Aç", "Open"), "Open");
    zr_lang::set_current(Lang::Tr);
    EXPECT_EQ(zr_lang::text("Aç", "Open"), "Aç");
}

TEST(LangJson, LowerCaseNamesOnly) {
    EXPECT_EQ(zr_lang::to_string(Lang::Tr), "tr");
    EXPECT_EQ(zr_lang::from_string("en"), Lang::En);
    EXPECT_EQ(zr_lang::from_string("En"), std::nullopt);
}

}  // namespace
