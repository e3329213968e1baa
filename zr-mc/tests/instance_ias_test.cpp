#include "zr_mc/instance/ias.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_mc::instance::ias;
using Bytes = std::vector<std::uint8_t>;
using Kind = IasSync::Kind;

void put_utf(Bytes& out, std::string_view text) {
    out.push_back(static_cast<std::uint8_t>(text.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

Bytes content_of(const std::vector<std::pair<std::string, std::string>>& entries) {
    Bytes out{0, static_cast<std::uint8_t>(entries.size())};
    for (const auto& [type, name] : entries) {
        put_utf(out, type);
        if (type == "ias:microsoft_v1") out.insert(out.end(), 17, 7);
        put_utf(out, name);
        if (type == "ias:microsoft_v1") out.insert(out.end(), {0, 3, 1, 2, 3});
        if (type == "ias:offline_v2") out.push_back(0);
    }
    return out;
}

Bytes zlib(const Bytes& content) {
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    Bytes out(size);
    compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), 6);
    out.resize(size);
    return out;
}

class IasSyncTest : public ::testing::Test {
protected:
    void write_accounts(const Bytes& bytes) {
        fs::create_directories(accounts_.parent_path());
        zr_testkit::write_file(accounts_, std::string(bytes.begin(), bytes.end()));
    }
    Bytes read(const fs::path& path) {
        auto text = zr_testkit::read_file(path);
        return Bytes(text.begin(), text.end());
    }
    std::expected<IasSync, zr_mc::Error> sync(std::vector<std::string> names, std::string_view version = "9.0.2") {
        return sync_ias_accounts(game_, version, names);
    }

    zr_testkit::TempDir dir_;
    fs::path game_ = dir_.path() / "inst" / "minecraft";
    fs::path accounts_ = game_ / std::string(accounts_relative_path);
    fs::path record_ = dir_.path() / "inst" / ".launcher" / "ias-synced.json";
};

TEST_F(IasSyncTest, AppendsOneOfflineEntryAndKeepsTheRest) {
    auto old_content = content_of({{"ias:microsoft_v1", "Notch"}, {"ias:offline_v2", "Jeb_"}});
    auto old_bytes = zlib(old_content);
    write_accounts(old_bytes);
    ::chmod(accounts_.c_str(), 0640);
    auto result = sync({"Alex", "alex", "ab", "a-b", "seventeen_chars__"});
    ASSERT_TRUE(result) << to_string(result.error());
    EXPECT_EQ(result->kind, Kind::Added);
    EXPECT_EQ(result->added, 1u);
    auto now = *inflate_accounts(read(accounts_));
    EXPECT_EQ(now[1], 3);
    EXPECT_EQ(now.size(), old_content.size() + 22);
    EXPECT_TRUE(std::equal(old_content.begin() + 2, old_content.end(), now.begin() + 2));
    EXPECT_EQ(read(path_with_suffix(accounts_, ".zorvanta-bak")), old_bytes);
    EXPECT_EQ(zr_testkit::read_file(record_), R"({"names":["alex"]})");
    struct stat info {};
    ::stat(accounts_.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ::stat(path_with_suffix(accounts_, ".zorvanta-bak").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Added once in the instance's life: deleted in the mod, it is not offered again.
    write_accounts(old_bytes);
    EXPECT_EQ(sync({"ALEX"})->kind, Kind::NothingToAdd);
    EXPECT_EQ(read(accounts_), old_bytes);
}

TEST_F(IasSyncTest, NamePresentAsMicrosoftAccountIsRecordedNotAdded) {
    auto bytes = zlib(content_of({{"ias:microsoft_v1", "ALEX"}}));
    write_accounts(bytes);
    EXPECT_EQ(sync({"alex"})->kind, Kind::NothingToAdd);
    EXPECT_EQ(read(accounts_), bytes);
    EXPECT_EQ(zr_testkit::read_file(record_), R"({"names":["alex"]})");
}

TEST_F(IasSyncTest, LeavesForeignOrDamagedStateAsItIs) {
    EXPECT_EQ(sync({"Steve"})->kind, Kind::NoAccountsFile);
    EXPECT_FALSE(fs::exists(record_));

    struct Case {
        std::string name;
        Bytes bytes;
        IasLeftReason reason;
    };
    auto good = zlib(content_of({{"ias:offline_v1", "Bob"}}));
    auto trailing = good;
    trailing.push_back(0);
    auto damaged = good;
    damaged[damaged.size() - 1] ^= 0xFF;
    auto unknown = content_of({{"ias:offline_v1", "Bob"}});
    unknown[5] = 'X';
    auto extra = content_of({{"ias:offline_v1", "Bob"}});
    extra.push_back(9);
    const Case cases[] = {
        {"bytes after the stream", trailing, IasLeftReason::TrailingData},
        {"bad checksum", damaged, IasLeftReason::Corrupt},
        {"unknown type", zlib(unknown), IasLeftReason::UnknownAccountType},
        {"bytes after the list", zlib(extra), IasLeftReason::TrailingBytes},
        {"short list", zlib(Bytes{0}), IasLeftReason::Truncated},
        {"string past its end", zlib(Bytes{0, 1, 0, 40, 'i'}), IasLeftReason::Truncated},
        {"not modified UTF-8", zlib(Bytes{0, 1, 0, 1, 0xFF}), IasLeftReason::BadText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_accounts(c.bytes);
        auto result = sync({"Steve"});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->kind, Kind::LeftAsIs);
        EXPECT_EQ(result->reason, c.reason);
        EXPECT_EQ(read(accounts_), c.bytes);
    }
    EXPECT_FALSE(fs::exists(record_));

    fs::remove(accounts_);
    fs::create_symlink(dir_.path() / "elsewhere", accounts_);
    EXPECT_EQ(sync({"Steve"})->reason, IasLeftReason::NotAFile);
    fs::remove(accounts_);
    write_accounts(good);
    ::chmod(accounts_.c_str(), 0444);
    EXPECT_EQ(sync({"Steve"})->reason, IasLeftReason::ReadOnly);

    zr_testkit::write_file(record_, "{names:");
    EXPECT_EQ(sync({"Steve"})->reason, IasLeftReason::RecordUnreadable);
}

TEST(IasVersion, OnlyTheNineLine) {
    zr_testkit::TempDir dir;
    for (auto [version, supported] : {std::pair{"9", true}, {"9.1.2", true}, {"9-fabric", true}, {"9+build", true},
                                      {"19.0", false}, {"90", false}, {"", false}}) {
        SCOPED_TRACE(version);
        auto result = sync_ias_accounts(dir.path() / "minecraft", version, {"Steve"});
        EXPECT_EQ(result->reason == IasLeftReason::UnsupportedVersion, !supported);
    }
}

}  // namespace
