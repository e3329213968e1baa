#include <gtest/gtest.h>

#include "commands/troubleshoot/crashes.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

using zorvanta_launcher_lib::commands::troubleshoot::Crashes;
namespace crash = zr_mc::launch::crash;

crash::StoredCrash crash_titled(std::string title) {
    crash::StoredCrash stored;
    stored.at = zr_mc::instance::now();
    stored.diagnosis.title_tr = std::move(title);
    return stored;
}

TEST(CrashMemory, ReadsTheFileOnceAndRecordsIntoMemoryAndFile) {
    zr_testkit::TempDir data;
    crash::CrashStore store;
    store["inst-1"] = crash_titled("Bellek yetmedi");
    ASSERT_TRUE(crash::save_crash_store(data.path(), store).has_value());

    Crashes crashes(data.path());
    ASSERT_TRUE(crashes.latest("inst-1").has_value());
    EXPECT_EQ(crashes.latest("inst-1")->diagnosis.title_tr, "Bellek yetmedi");
    EXPECT_FALSE(crashes.latest("inst-2").has_value());

    // The memory is read once: a later change of the file is not seen.
    std::filesystem::remove(crash::crash_store_path(data.path()));
    EXPECT_TRUE(crashes.latest("inst-1").has_value());

    // A record lands in memory and in the file, next to what memory held.
    crashes.record("inst-2", crash_titled("Mod hatası"));
    EXPECT_EQ(crashes.latest("inst-2")->diagnosis.title_tr, "Mod hatası");
    auto on_disk = crash::load_crash_store(data.path());
    EXPECT_EQ(on_disk.size(), 2u);
    EXPECT_EQ(on_disk.at("inst-2").diagnosis.title_tr, "Mod hatası");
}

TEST(CrashMemory, ADamagedFileMeansNoCrash) {
    zr_testkit::TempDir data;
    std::filesystem::create_directories(crash::crash_store_path(data.path()).parent_path());
    zr_testkit::write_file(crash::crash_store_path(data.path()), "[not an object");
    Crashes crashes(data.path());
    EXPECT_FALSE(crashes.latest("inst-1").has_value());
}

}  // namespace
