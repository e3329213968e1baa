#include <gtest/gtest.h>

#include "zr_shell/assets.hpp"
#include "zr_shell/csp.hpp"

namespace zr_shell_fixture {
const zr_shell::StoredAssetTable* fixture_page_table();
}

namespace {
zr_shell::StoredAssets fixture() { return zr_shell::StoredAssets(zr_shell_fixture::fixture_page_table()); }
}

TEST(StoredAssets, FindsEveryPackedFile) {
    auto assets = fixture();
    EXPECT_EQ(assets.size(), 7u);
    for (auto path : assets.paths()) {
        SCOPED_TRACE(std::string(path));
        EXPECT_TRUE(assets.find_file(path).has_value());
    }
    EXPECT_FALSE(assets.find_file("/INDEX.html").has_value());
    EXPECT_FALSE(assets.find_file("index.html").has_value());
}
