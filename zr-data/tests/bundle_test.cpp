#include "zr_data/bundle.hpp"

#include "support.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

namespace bundle = zr_data::bundle;
namespace fs = std::filesystem;
using zr_data::testing::TempDir;
using zr_data::testing::write_file;
using namespace std::chrono_literals;

void age_file(const fs::path& path, std::chrono::seconds age) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

void write_aged(const fs::path& path, std::string_view text, std::chrono::seconds age) {
    write_file(path, text);
    age_file(path, age);
}

// Output of a command line run through the shell, for looking at an archive with unzip.
std::string run(const std::string& command) {
    std::string out;
    std::array<char, 4096> buffer{};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    while (auto got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    ::pclose(pipe);
    return out;
}

// The member names `unzip -Z1` lists, in archive order.
std::vector<std::string> members(const fs::path& zip) {
    std::vector<std::string> names;
    std::istringstream lines(run("unzip -Z1 '" + zip.string() + "'"));
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    return names;
}

std::string member_text(const fs::path& zip, const std::string& name) {
    return run("unzip -p '" + zip.string() + "' '" + name + "'");
}

TEST(BundleSummaries, SizesAndFolderNames) {
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {0, "0 B"},          {512, "512 B"},           {1023, "1023 B"},        {1024, "1,0 KB"},
        {1536, "1,5 KB"},    {1048575, "1024,0 KB"},   {1048576, "1,0 MB"},     {15ull << 30, "15,0 GB"},
        {2048ull << 40, "2048,0 TB"},
    };
    for (auto [bytes, text] : sizes) EXPECT_EQ(bundle::human_size(bytes), text) << bytes;

    const std::pair<const char*, const char*> names[] = {
        {"Survival 1.20", "Survival 1.20"}, {"../Üç Dünya!", "_Üç Dünya_"}, {"...", "_"},
        {"Mod/Pack: Yeni", "Mod_Pack_ Yeni"}, {"My/World:1", "My_World_1"}, {" . x . ", "x"},
        {"日本語 ٣", "日本語 ٣"},
    };
    for (auto [name, folder] : names) EXPECT_EQ(bundle::safe_folder_name(name), folder) << name;
    EXPECT_EQ(bundle::safe_folder_name(std::string(70, 'a')), std::string(64, 'a'));
}

TEST(BundleSummaries, MachineFactsReaders) {
    EXPECT_EQ(bundle::os_long_name("NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", std::nullopt),
              "Linux (Debian GNU/Linux 12)");
    EXPECT_EQ(bundle::os_long_name("VERSION_ID=12\n", std::nullopt), "Linux (unknown 12)");
    EXPECT_EQ(bundle::os_long_name("NAME=Arch\n", std::nullopt), "Linux (Arch)");
    EXPECT_EQ(bundle::os_long_name(std::nullopt, "DISTRIB_ID=Ubuntu\nDISTRIB_RELEASE=24.04\n"), "Linux (Ubuntu 24.04)");
    EXPECT_EQ(bundle::os_long_name(std::nullopt, std::nullopt), "Linux");

    bundle::SystemFacts facts;
    bundle::read_cpuinfo("processor\t: 0\nmodel name\t:  Ryzen 7  \nphysical id\t: 0\ncore id\t: 0\n\n"
                         "processor\t: 1\nmodel name\t: Ryzen 7\nphysical id\t: 0\ncore id\t: 0\n\n"
                         "processor\t: 2\nphysical id\t: 0\ncore id\t: 1\n",
                         facts);
    EXPECT_EQ(facts.cpu, "Ryzen 7");
    EXPECT_EQ(facts.threads, 3u);
    EXPECT_EQ(facts.physical_cores, 2u);
    bundle::read_cpuinfo("processor : 0\nprocessor : 1\n", facts);
    EXPECT_EQ(facts.physical_cores, std::nullopt);
    bundle::read_cpuinfo("", facts);
    EXPECT_EQ(facts.cpu, "bilinmiyor");

    bundle::read_meminfo("MemTotal: 100 kB\nMemFree: 10 kB\nMemAvailable: 40 kB\n", facts);
    EXPECT_EQ(facts.memory_total, 102400u);
    EXPECT_EQ(facts.memory_available, 40960u);
    bundle::read_meminfo("MemTotal: 100 kB\nMemFree: 10 kB\nBuffers: 1 kB\nCached: 5 kB\nSReclaimable: 2 kB\nShmem: 3 kB\n", facts);
    EXPECT_EQ(facts.memory_available, 15u * 1024);
    bundle::read_meminfo("MemFree: 1 kB\nShmem: 3 kB\n", facts);
    EXPECT_EQ(facts.memory_available, 0u);
}

TEST(BundleSummaries, TextsLineByLine) {
    TempDir temp;
    bundle::BundleFacts facts;
    facts.created = "2025-03-07 14:05 (+03:00)";
    facts.version = "1.4.2";
    facts.developer_build = true;
    facts.data_dir = temp.path() / "Çağrı" / "ZorvantaLauncher";
    facts.keyring_ok = false;
    bundle::SystemFacts system;
    system.os = "Linux (Debian GNU/Linux 12)";
    system.kernel = "6.1.0";
    system.arch = "x86_64";
    system.cpu = "Ryzen";
    system.threads = 8;
    system.memory_total = 16ull << 30;
    system.memory_available = 1536;
    const auto text = bundle::system_summary(facts, system, std::nullopt);
    const std::string expected_start =
        "Zorvanta Launcher destek paketi\n"
        "Oluşturulma: 2025-03-07 14:05 (+03:00)\n"
        "Launcher sürümü: 1.4.2 (geliştirici sürümü)\n"
        "İşletim sistemi: Linux (Debian GNU/Linux 12) (çekirdek 6.1.0)\n"
        "Mimari: x86_64\n"
        "İşlemci: Ryzen (8 iş parçacığı)\n"
        "Bellek (RAM): 16,0 GB toplam, 1,5 KB boş\n"
        "Veri klasörü: " + facts.data_dir.string() + "\n"
        "Veri diskinde boş alan: bilinmiyor\n"
        "Veri klasörü yolunda Türkçe ya da özel karakter: var\n";
    EXPECT_TRUE(text.starts_with(expected_start)) << text;
    EXPECT_TRUE(text.ends_with("Güvenli depolama: kullanılamıyor (girişler yalnızca bu oturumda geçerli)\n\nJava:\n  bulunamadı\n"))
        << text;
    facts.java_lines = {"Mojang java-runtime-delta: Java 21.0.3 (X86_64), /x/java", "Sistem: Java 17 (X86_64), /usr/bin/java"};
    system.physical_cores = 4;
    const auto second = bundle::system_summary(facts, system, 1024);
    EXPECT_NE(second.find("İşlemci: Ryzen (4 çekirdek, 8 iş parçacığı)\n"), std::string::npos);
    EXPECT_NE(second.find("Veri diskinde boş alan: 1,0 KB\n"), std::string::npos);
    EXPECT_TRUE(second.ends_with("Java:\n  Mojang java-runtime-delta: Java 21.0.3 (X86_64), /x/java\n"
                                 "  Sistem: Java 17 (X86_64), /usr/bin/java\n"));

    // Mod files: sorted by lower-case name; folders and other files left out.
    const auto game = temp.path() / "a" / "minecraft";
    for (auto name : {"b.jar", "A.jar", "a.jar.disabled", "notes.txt", "x.jar.DISABLED", "Mod.JAR"})
        write_file(game / "mods" / name, "x");
    fs::create_directories(game / "mods" / "extra.jar");
    bundle::InstanceInfo fabric;
    fabric.instance.id = "a";
    fabric.instance.name = "Yeni Dünya";
    fabric.instance.mc_version = "1.20.1";
    fabric.instance.loader = {zr_mc::loaders::LoaderKind::Fabric, "0.15.11"};
    fabric.instance.java.value = zr_mc::instance::JavaSetting::Custom{"/opt/java/bin/java"};
    fabric.instance.memory = {1024, 4096};
    fabric.instance.jvm_args = "  -Xss2M  ";
    fabric.instance.managed_pack = zr_mc::instance::ManagedPack{"zorvanta", "3.1"};
    fabric.game_dir = game;
    bundle::InstanceInfo vanilla;
    vanilla.instance.id = "b";
    vanilla.instance.name = "Saf";
    vanilla.instance.mc_version = "1.21";
    vanilla.instance.jvm_args = "   ";
    vanilla.game_dir = temp.path() / "missing";
    EXPECT_EQ(bundle::instances_summary({bundle::summarize(fabric), bundle::summarize(vanilla)}),
              "Kurulumlar (2)\n"
              "\nYeni Dünya [a]\n"
              "  Minecraft: 1.20.1\n"
              "  Mod yükleyici: Fabric 0.15.11\n"
              "  Mod paketi: zorvanta 3.1\n"
              "  Java: Özel: /opt/java/bin/java\n"
              "  Bellek: 1024-4096 MB\n"
              "  JVM argümanları: -Xss2M\n"
              "  Modlar: 5 dosya (3 açık)\n"
              "    A.jar\n"
              "    a.jar.disabled (kapalı)\n"
              "    b.jar\n"
              "    Mod.JAR\n"
              "    x.jar.DISABLED (kapalı)\n"
              "\nSaf [b]\n"
              "  Minecraft: 1.21\n"
              "  Mod yükleyici: Vanilla\n"
              "  Java: Otomatik\n"
              "  Bellek: 1024-2048 MB\n"
              "  Modlar: 0 dosya (0 açık)\n");
    EXPECT_EQ(bundle::instances_summary({}), "Kurulumlar (0)\n");
}

TEST(BundleFiles, CappedReadKeepsHeadAndTailLines) {
    TempDir temp;
    const std::uint64_t cap = bundle::file_cap;
    const auto exact = temp.path() / "exact.log";
    write_file(exact, std::string(cap, 'a'));
    EXPECT_EQ(bundle::read_capped_masked(exact, cap)->size(), cap);

    const auto over = temp.path() / "over.log";
    std::string content = "first line\n" + std::string(cap - 11, 'b');
    content += "\nlast --accessToken eyAbc.123 line";  // past the cap
    write_file(over, content);
    auto text = bundle::read_capped_masked(over, cap);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("first line\n\n[... ")) << text->substr(0, 40);
    EXPECT_NE(text->find(" kısaltıldı ...]\n\n"), std::string::npos);
    EXPECT_TRUE(text->ends_with("last --accessToken ******** line"));

    // 20 MiB without a line feed in its first MiB: the member starts with the marker line.
    const auto wide = temp.path() / "wide.log";
    std::string big(20u << 20, 'c');
    big[(1u << 20) + 10] = '\n';
    big[(20u << 20) - 100] = '\n';
    write_file(wide, big);
    text = bundle::read_capped_masked(wide, cap);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("\n[... ")) << text->substr(0, 40);
    EXPECT_EQ(text->substr(text->size() - 99), std::string(99, 'c'));

    const auto flat = temp.path() / "flat.log";
    write_file(flat, std::string(20u << 20, 'd'));
    EXPECT_EQ(bundle::read_capped_masked(flat, cap), "\n[... 20,0 MB kısaltıldı ...]\n\n");

    EXPECT_FALSE(bundle::read_capped_masked(temp.path() / "gone.log", cap));
}

TEST(BundleFiles, PicksLogsAndCrashFilesByAgeAndCount) {
    TempDir temp;
    const auto logs = temp.path() / "logs";
    write_aged(logs / "launcher.log", "x", 10s);
    write_aged(logs / "launcher.2025-03-05.log", "x", 259200s - 30s);
    write_aged(logs / "launcher.2025-03-04.log", "x", 259200s + 60s);
    write_aged(logs / "launcher.2025-03-06.log", "x", 3600s);
    write_aged(logs / "launcher.future.log", "x", -3600s);
    write_aged(logs / "Launcher.x.log", "x", 10s);
    const auto now = std::chrono::system_clock::now();
    auto names = [](const std::vector<fs::path>& paths) {
        std::vector<std::string> out;
        for (const auto& path : paths) out.push_back(path.filename().string());
        return out;
    };
    EXPECT_EQ(names(bundle::recent_launcher_logs(logs, now, bundle::launcher_log_age)),
              (std::vector<std::string>{"launcher.2025-03-05.log", "launcher.2025-03-06.log", "launcher.log",
                                        "launcher.future.log"}));
    for (int day = 1; day <= 7; ++day)
        write_aged(logs / ("game-a-2025030" + std::to_string(day) + ".log"), "x", std::chrono::hours(24 * (8 - day)));
    EXPECT_EQ(names(bundle::newest_game_logs(logs, 5)),
              (std::vector<std::string>{"game-a-20250307.log", "game-a-20250306.log", "game-a-20250305.log",
                                        "game-a-20250304.log", "game-a-20250303.log"}));
    EXPECT_TRUE(bundle::newest_game_logs(temp.path() / "none", 5).empty());

    // Eleven crash files of the last 14 days over two instances: the ten newest; an old one never.
    const auto one = temp.path() / "one", two = temp.path() / "two";
    for (int i = 0; i < 6; ++i) write_aged(one / "crash-reports" / ("crash-" + std::to_string(i) + ".txt"), "x", std::chrono::hours(2 * i + 1));
    for (int i = 0; i < 4; ++i) write_aged(two / "crash-reports" / ("crash-" + std::to_string(i) + ".txt"), "x", std::chrono::hours(2 * i + 2));
    write_aged(two / "hs_err_pid42.log", "x", 100h);
    write_aged(two / "crash-reports" / "crash-old.txt", "x", 15 * 24h);
    write_aged(two / "crash-reports" / "notes.txt", "x", 1h);
    auto crashes = bundle::recent_crash_files({{"One", one}, {"Two", two}}, now, bundle::crash_file_age, 10);
    ASSERT_EQ(crashes.size(), 10u);
    EXPECT_EQ(crashes[0], (std::pair<std::string, fs::path>{"One", one / "crash-reports" / "crash-0.txt"}));
    EXPECT_EQ(crashes[1].first, "Two");
    for (const auto& [name, path] : crashes) EXPECT_NE(path.filename(), "hs_err_pid42.log");  // the oldest of eleven
}

class BundleArchive : public ::testing::Test {
protected:
    TempDir temp;
    fs::path data = temp.path() / "data";
    fs::path out = temp.path() / "out";

    bundle::InstanceInfo instance(std::string id, std::string name) {
        bundle::InstanceInfo info;
        info.instance.id = std::move(id);
        info.instance.name = std::move(name);
        info.instance.mc_version = "1.21";
        info.game_dir = data / "instances" / info.instance.id / "minecraft";
        return info;
    }
};

TEST_F(BundleArchive, MembersInOrderMaskedAndUnique) {
    write_aged(data / "logs" / "launcher.2025-03-07.log", "signed in, refresh_token=M.C507_BAY.0.U.-Cabcdefghijklm!*$ ok\n", 60s);
    write_aged(data / "logs" / "game-a-20250307-120000.log", "--username Ali --accessToken eyAbc.123 --version 1.21\n", 120s);
    auto first = instance("a", "Dünya/1");
    auto second = instance("b", "Dünya:1");  // the same folder name as the first
    write_aged(first.game_dir / "crash-reports" / "crash-1.txt", "first\n", 300s);
    write_aged(second.game_dir / "crash-reports" / "crash-1.txt", "second\n", 200s);
    bundle::BundleFacts facts;
    facts.created = "2025-03-07 14:05 (+03:00)";
    facts.version = "1.4.2";
    facts.data_dir = data;
    facts.java_lines = {"Sistem: Java 17 (X86_64), /usr/bin/java --password=hunter22"};
    auto entries = bundle::collect_entries(data, facts, {first, second});
    fs::create_directories(out);
    write_file(out / "zorvanta-destek-2025-03-07-1405.zip", "older");
    write_file(out / "zorvanta-destek-2025-03-07-1405-2.zip", "older");
    const auto target = bundle::unique_path(out, "zorvanta-destek-2025-03-07-1405.zip");
    EXPECT_EQ(target.filename(), "zorvanta-destek-2025-03-07-1405-3.zip");
    auto written = bundle::write_zip(target, entries);
    ASSERT_TRUE(written) << zr_data::to_string(written.error());
    EXPECT_EQ(*written, 6u);
    EXPECT_EQ(zr_data::testing::read_file(out / "zorvanta-destek-2025-03-07-1405.zip"), "older");
    EXPECT_FALSE(fs::exists(target.string() + ".part"));

    EXPECT_EQ(members(target), (std::vector<std::string>{
                                   "sistem.txt", "kurulumlar.txt", "launcher-kayitlari/launcher.2025-03-07.log",
                                   "oyun-kayitlari/game-a-20250307-120000.log", "cokme-raporlari/Dünya_1/crash-1.txt",
                                   "cokme-raporlari/Dünya_1/crash-1-2.txt"}));
    EXPECT_EQ(member_text(target, "cokme-raporlari/Dünya_1/crash-1.txt"), "second\n");
    EXPECT_EQ(member_text(target, "cokme-raporlari/Dünya_1/crash-1-2.txt"), "first\n");
    EXPECT_EQ(member_text(target, "oyun-kayitlari/game-a-20250307-120000.log"),
              "--username Ali --accessToken ******** --version 1.21\n");
    EXPECT_EQ(member_text(target, "launcher-kayitlari/launcher.2025-03-07.log"), "signed in, refresh_token=******** ok\n");
    const auto system = member_text(target, "sistem.txt");
    EXPECT_NE(system.find("--password=********"), std::string::npos) << system;
    EXPECT_EQ(system.find("hunter22"), std::string::npos);
    // The copies on disk stay as they were.
    EXPECT_NE(zr_data::testing::read_file(data / "logs" / "game-a-20250307-120000.log").find("eyAbc.123"), std::string::npos);
    // Members: Deflate, made by Unix with mode rw-r--r--, checked by unzip itself.
    const auto listing = run("unzip -Zv '" + target.string() + "'");
    EXPECT_NE(listing.find("compression method:                             deflated"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Unix file attributes (100644 octal):            -rw-r--r--"), std::string::npos);
    EXPECT_EQ(run("unzip -tqq '" + target.string() + "'; echo $?"), "0\n");
}

TEST_F(BundleArchive, EmptyDataFolderGivesTheTwoTexts) {
    bundle::BundleFacts facts;
    facts.data_dir = data;
    auto entries = bundle::collect_entries(data, facts, {});
    fs::create_directories(out);
    const auto target = bundle::unique_path(out, "b.zip");
    ASSERT_TRUE(bundle::write_zip(target, entries));
    EXPECT_EQ(members(target), (std::vector<std::string>{"sistem.txt", "kurulumlar.txt"}));
    EXPECT_EQ(member_text(target, "kurulumlar.txt"), "Kurulumlar (0)\n");
}

TEST_F(BundleArchive, FailuresLeaveNothingBehind) {
    fs::create_directories(out);
    using Kind = bundle::EntrySource::Kind;
    const std::vector<bundle::BundleEntry> duplicate = {{{Kind::Text, "a", {}}, "x.txt"}, {{Kind::Text, "b", {}}, "x.txt"}};
    auto refused = bundle::write_zip(out / "d.zip", duplicate);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_data::ErrorKind::Zip);
    EXPECT_TRUE(fs::is_empty(out));

    auto missing = bundle::write_zip(out / "no" / "e.zip", duplicate);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, zr_data::ErrorKind::Io);
    EXPECT_EQ(missing.error().path, out / "no" / "e.zip.part");

    // A file that vanished before writing is skipped; the archive is whole otherwise.
    const std::vector<bundle::BundleEntry> vanished = {{{Kind::Text, "a", {}}, "a.txt"},
                                                       {{Kind::File, {}, out / "gone.log"}, "gone.log"}};
    auto skipped = bundle::write_zip(out / "f.zip", vanished);
    ASSERT_TRUE(skipped);
    EXPECT_EQ(*skipped, 1u);
    EXPECT_EQ(members(out / "f.zip"), std::vector<std::string>{"a.txt"});
}

}  // namespace
