#include "zr_auth/store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "zr_log/log.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zr_auth;
using namespace zr_auth::model;

using zr_testkit::read_file;
using zr_testkit::TempDir;
using zr_testkit::write_file;

class Capture : public zr_log::Sink {
public:
    std::mutex mutex;
    std::vector<std::string> lines;
    void write(const zr_log::Record& record) override {
        std::lock_guard lock(mutex);
        lines.push_back(zr_log::format_line(record));
    }
};


std::vector<fs::path> corrupt_files(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("accounts.json.corrupt-")) found.push_back(entry.path());
    return found;
}

const char* account_json = R"({"id":"{11111111-1111-1111-1111-111111111111}","kind":"offline","username":"Ayşe",
    "uuid":"22222222222222222222222222222222","addedAt":"2025-03-01T15:30:05+03:00","theme":"dark"})";

TEST(AccountsFileText, WrittenFormIsExact) {
    EXPECT_EQ(store::write_accounts_text({}), "{\n  \"version\": 1,\n  \"activeAccountId\": null,\n  \"accounts\": []\n}\n");

    auto file = store::parse_accounts_file(std::string(R"({"version":7,"activeAccountId":"11111111111111111111111111111111","accounts":[)") +
                                           account_json + "]}");
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(file->version, 1u);
    EXPECT_EQ(store::write_accounts_text(*file),
              "{\n  \"version\": 1,\n  \"activeAccountId\": \"11111111-1111-1111-1111-111111111111\",\n  \"accounts\": [\n    {\n"
              "      \"id\": \"11111111-1111-1111-1111-111111111111\",\n      \"kind\": \"offline\",\n      \"username\": \"Ayşe\",\n"
              "      \"uuid\": \"22222222-2222-2222-2222-222222222222\",\n      \"skin\": null,\n      \"capes\": [],\n"
              "      \"addedAt\": \"2025-03-01T12:30:05Z\",\n      \"lastUsedAt\": null,\n      \"needsRelogin\": false,\n"
              "      \"pinned\": false,\n      \"avatar\": null\n    }\n  ]\n}\n");

    Account tricky = file->accounts.front();
    tricky.username = "a\"b\\c/d\x01\t";
    tricky.skin = Skin{"https://textures.example/x", SkinVariant::Slim, std::nullopt};
    tricky.capes = {Cape{"c1", "Migrator", "https://textures.example/c", true}};
    auto text = store::write_accounts_text({1, std::nullopt, {tricky}});
    EXPECT_NE(text.find(R"("username": "a\"b\\c/d\u0001\t")"), std::string::npos);
    auto back = store::parse_accounts_file(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accounts.front(), tricky);
}

TEST(AccountsFileText, DamageCases) {
    auto with_account = [](std::string_view replace_from, std::string_view replace_to) {
        std::string account = account_json;
        account.replace(account.find(replace_from), replace_from.size(), replace_to);
        return std::string(R"({"accounts":[)") + account + "]}";
    };
    const std::string damaged[] = {
        "", "   \n", "{} x", "{}{}", "[]", R"({"version":-1})", R"({"version":1.5})", R"({"version":4294967296})",
        R"({"activeAccountId":"nope"})", R"({"version":1,"version":1})",
        with_account("\"kind\":\"offline\"", "\"kind\":\"guest\""),
        with_account("\"kind\":\"offline\"", "\"kind\":\"Offline\""),
        with_account("\"theme\":\"dark\"", "\"pinned\":true,\"pinned\":false"),
        with_account("\"theme\":\"dark\"", "\"capes\":[{\"id\":\"a\",\"name\":\"b\",\"url\":\"c\"}]"),
        with_account("\"theme\":\"dark\"", "\"capes\":null"),
        with_account("\"theme\":\"dark\"", "\"skin\":{\"url\":\"u\"}"),
        with_account(",\"addedAt\":\"2025-03-01T15:30:05+03:00\"", ""),
    };
    for (const auto& text : damaged) EXPECT_FALSE(store::parse_accounts_file(text)) << text;

    const std::string fine[] = {"{}", R"({"version":4294967295,"activeAccountId":null,"extra":{"a":[1,{"b":2}]}})",
                                with_account("\"theme\":\"dark\"", "\"skin\":null,\"lastUsedAt\":null,\"avatar\":\"preset:fox\"")};
    for (const auto& text : fine) EXPECT_TRUE(store::parse_accounts_file(text)) << text;
}

TEST(LoadAccountsFile, MissingEmptyAndActiveId) {
    TempDir dir;
    auto path = dir.path() / "accounts.json";
    auto missing = store::load_accounts_file(path);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->accounts.empty());
    EXPECT_FALSE(fs::exists(path));

    write_file(path, std::string(R"({"activeAccountId":"33333333-3333-3333-3333-333333333333","accounts":[)") + account_json + "]}");
    auto loaded = store::load_accounts_file(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->accounts.size(), 1u);
    EXPECT_EQ(loaded->active_account_id, std::nullopt);

    write_file(path, std::string(R"({"activeAccountId":"11111111-1111-1111-1111-111111111111","accounts":[)") + account_json + "]}");
    EXPECT_EQ(store::load_accounts_file(path)->active_account_id->to_string(), "11111111-1111-1111-1111-111111111111");
}

TEST(LoadAccountsFile, DamagedFileIsSetAsideOnce) {
    TempDir dir;
    auto path = dir.path() / "accounts.json";
    auto capture = std::make_shared<Capture>();
    zr_log::set_filter(zr_log::Filter::parse("info"));
    zr_log::set_sink(capture);
    write_file(path, "{\"accounts\": [");
    auto loaded = store::load_accounts_file(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->accounts.empty());
    EXPECT_FALSE(fs::exists(path));
    auto backups = corrupt_files(dir.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(read_file(backups.front()), "{\"accounts\": [");
    ASSERT_EQ(capture->lines.size(), 1u);
    EXPECT_TRUE(capture->lines.front().starts_with("zr_auth::store: accounts file is damaged, starting with no accounts error="));
    EXPECT_NE(capture->lines.front().find("backup=" + backups.front().string()), std::string::npos);

    // A second load in the same start finds no file and says nothing.
    EXPECT_TRUE(store::load_accounts_file(path));
    EXPECT_EQ(capture->lines.size(), 1u);
    zr_log::set_sink(nullptr);
}

TEST(LoadAccountsFile, UnreadableIsAnErrorAndUntouched) {
    TempDir dir;
    auto path = dir.path() / "accounts.json";
    fs::create_directories(path);
    auto result = store::load_accounts_file(path);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().op, "read");
    EXPECT_EQ(to_string(result.error()), "could not read " + path.string() + ": " + result.error().source.message() + " (os error " + std::to_string(result.error().source.value()) + ")");
    EXPECT_TRUE(fs::is_directory(path));
}

TEST(WriteAccountsFile, ReplacesWholeAndCleansUpOnFailure) {
    TempDir dir;
    auto path = dir.path() / "sub" / "accounts.json";
    ASSERT_TRUE(store::write_accounts_file(path, {}));
    EXPECT_EQ(read_file(path), store::write_accounts_text({}));
    EXPECT_FALSE(fs::exists(dir.path() / "sub" / "accounts.json.tmp"));

    // A folder where the file belongs: the rename fails, no temporary file stays.
    auto blocked = dir.path() / "blocked" / "accounts.json";
    fs::create_directories(blocked / "inner");
    auto failed = store::write_accounts_file(blocked, {});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().op, "write");
    EXPECT_EQ(failed.error().path, blocked);
    EXPECT_FALSE(fs::exists(dir.path() / "blocked" / "accounts.json.tmp"));
}

TEST(SiblingPath, NameOrFallback) {
    EXPECT_EQ(store::sibling_path("/d/accounts.json", ".tmp"), fs::path("/d/accounts.json.tmp"));
    EXPECT_EQ(store::sibling_path("/d/..", ".tmp"), fs::path("/d/../accounts.json.tmp"));
    EXPECT_EQ(store::sibling_path("/", ".corrupt-5"), fs::path("/accounts.json.corrupt-5"));
}

}  // namespace
