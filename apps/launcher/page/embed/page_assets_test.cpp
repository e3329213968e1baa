#include "page_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

zr_shell::StoredAssets stored() {
    return zr_shell::StoredAssets(zorvanta_launcher_lib::page::stored_asset_table());
}

std::string text_of(std::string_view path) {
    auto bytes = stored().find_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

TEST(StoredPage, HoldsTheThreeEntryPagesAndTheirModules) {
    const auto assets = stored();
    for (std::string_view page : {"/index.html", "/voice.html", "/share.html"}) {
        SCOPED_TRACE(std::string(page));
        const auto html = text_of(page);
        ASSERT_FALSE(html.empty());
        EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"tr\">", 0), 0u);
        // every file a page names is stored under that exact path
        for (std::size_t at = html.find("/assets/"); at != std::string::npos; at = html.find("/assets/", at + 1)) {
            const auto end = html.find('"', at);
            const auto path = html.substr(at, end - at);
            EXPECT_TRUE(assets.find_file(path).has_value()) << path;
        }
    }
    EXPECT_NE(text_of("/index.html").find("<div id=\"layer-shield\" aria-hidden=\"true\"></div>"), std::string::npos);
}

TEST(StoredPage, EveryStoredFileLiesUnderAssetsWithAHashedNameAndEveryScriptHasItsHash) {
    const auto assets = stored();
    std::size_t scripts = 0;
    for (auto path : assets.paths()) {
        SCOPED_TRACE(std::string(path));
        if (path.ends_with(".html")) {
            EXPECT_EQ(std::count(path.begin(), path.end(), '/'), 1);
            continue;
        }
        EXPECT_TRUE(path.starts_with("/assets/"));
        // <name>-<8 characters of letters, digits, "-" and "_">.<extension>
        const auto stem = path.substr(0, path.rfind('.'));
        ASSERT_GT(stem.size(), 9u);
        EXPECT_EQ(stem[stem.size() - 9], '-');
        for (char c : stem.substr(stem.size() - 8))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
        if (path.ends_with(".js"))
            ++scripts;
    }
    const auto hashes = assets.hashes_for_page("/index.html");
    EXPECT_EQ(hashes.size(), scripts);
    for (const auto& hash : hashes)
        EXPECT_EQ(hash.text.size(), 53u);
}

}  // namespace
