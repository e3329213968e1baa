#include "zr_auth/model.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zr_auth::model;

TEST(Uuid, ReadsEveryUsualFormWritesOne) {
    const char* forms[] = {
        "67e55044-10b1-426f-9247-bb680e5fe0c8", "67E5504410B1426F9247BB680E5FE0C8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
        "{67e5504410b1426f9247bb680e5fe0c8}", "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
    };
    for (auto form : forms) {
        auto uuid = Uuid::parse(form);
        ASSERT_TRUE(uuid) << form;
        EXPECT_EQ(uuid->to_string(), "67e55044-10b1-426f-9247-bb680e5fe0c8");
        EXPECT_EQ(uuid->simple(), "67e5504410b1426f9247bb680e5fe0c8");
    }
    for (auto bad : {"", "x", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044_10b1-426f-9247-bb680e5fe0c8", "g7e5504410b1426f9247bb680e5fe0c8",
                     "{67e55044-10b1-426f-9247-bb680e5fe0c8"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

TEST(Time, ReadsOffsetsWritesUtc) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"2025-03-01T15:30:05+03:00", "2025-03-01T12:30:05Z"},
        {"2025-03-01T12:30:05.5Z", "2025-03-01T12:30:05.5Z"},
        {"2025-03-01T12:30:05.250000000Z", "2025-03-01T12:30:05.25Z"},
        {"2025-03-01t00:10:00-01:30", "2025-03-01T01:40:00Z"},
        {"2025-03-01T12:30:05.123456789123Z", "2025-03-01T12:30:05.123456789Z"},
        {"1969-12-31T23:59:59.5Z", "1969-12-31T23:59:59.5Z"},
        {"2262-04-10T23:59:59.999Z", "2262-04-10T23:59:59.999Z"},
    };
    for (const auto& c : cases) {
        auto time = parse_time(c.in);
        ASSERT_TRUE(time) << c.in << ": " << time.error();
        EXPECT_EQ(format_time(*time), c.out);
    }
    for (auto bad : {"2025-03-01T12:30:05", "2025-02-30T12:30:05Z", "2025-03-01 12:30Z", "2025-03-01T12:30:05.Z", "2025-03-01T12:30:05Zx",
                     // beyond the nanosecond clock's years (1677 to 2262): refused, not wrapped
                     "2425-01-01T15:30:05.89+03:00", "1600-01-01T00:00:00Z"})
        EXPECT_FALSE(parse_time(bad)) << bad;
}

TEST(Enumerations, ExactLowerCaseNames) {
    EXPECT_EQ(account_kind_from("microsoft"), AccountKind::Microsoft);
    EXPECT_EQ(account_kind_from("Microsoft"), std::nullopt);
    EXPECT_EQ(account_kind_from("guest"), std::nullopt);
    EXPECT_EQ(skin_variant_from("slim"), SkinVariant::Slim);
    EXPECT_EQ(to_string(SkinVariant::Classic), "classic");
}

}  // namespace
