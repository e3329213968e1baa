#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "zr_shell/assets.hpp"
#include "zr_shell/csp.hpp"

namespace zr_shell_fixture {
const zr_shell::StoredAssetTable* fixture_page_table();
}

namespace {

zr_shell::StoredAssets fixture() { return zr_shell::StoredAssets(zr_shell_fixture::fixture_page_table()); }

zr_shell::ContentSecurityPolicy policy() {
    zr_shell::ContentSecurityPolicy csp;
    csp.insert("default-src", "'self'");
    csp.insert("script-src", "'self'");
    csp.insert("style-src", "'self' 'unsafe-inline'");
    return csp;
}
const std::vector<std::string> kFixed{"style-src"};

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<std::uint8_t> brotli(std::string_view data) {
    std::size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
    std::vector<std::uint8_t> out(size);
    BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                          &size, out.data());
    out.resize(size);
    return out;
}

}  // namespace

TEST(StoredAssets, FindsEveryPackedFileByItsExactPath) {
    auto assets = fixture();
    EXPECT_EQ(assets.size(), 8u);
    for (auto path : assets.paths()) {
        SCOPED_TRACE(std::string(path));
        EXPECT_TRUE(assets.find_file(path).has_value());
    }
    EXPECT_FALSE(assets.find_file("/INDEX.html").has_value());
    EXPECT_FALSE(assets.find_file("index.html").has_value());
    EXPECT_FALSE(assets.find_file("/index.html/").has_value());
}

TEST(StoredAssets, ServesWithFallbacksTypesAndPolicyOnPagesOnly) {
    struct Case {
        const char* request;
        const char* served;
        const char* type;
        bool policy;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html", true},
        {"", "/index.html", "text/html", true},
        {"/second", "/second.html", "text/html", true},
        {"/second/", "/second.html", "text/html", true},
        {"/nothing.js", "/index.html", "text/html", true},
        {"/INDEX.HTML", "/index.html", "text/html", true},
        {"/assets/main%2DFx1Ab2Cd.js", "/assets/main-Fx1Ab2Cd.js", "text/javascript", false},
        {"/assets/style-Zz9Yy8Xx.css", "/assets/style-Zz9Yy8Xx.css", "text/css", false},
        {"/assets/dot-Q1w2E3r4.png", "/assets/dot-Q1w2E3r4.png", "image/png", false},
        {"/assets/data-Aa11Bb22.json", "/assets/data-Aa11Bb22.json", "application/json", false},
        {"/assets/blob-Cc33Dd44.bin", "/assets/blob-Cc33Dd44.bin", "application/octet-stream", false},
        {"/assets/icon-Ee55Ff66.svg", "/assets/icon-Ee55Ff66.svg", "image/svg+xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto response = zr_shell::serve_request(fixture(), c.request, policy(), kFixed);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.served_path, c.served);
        EXPECT_EQ(response.content_type, c.type);
        EXPECT_EQ(response.content_security_policy.has_value(), c.policy);
    }
}

TEST(StoredAssets, PagePolicyCarriesTheHashOfEachServedScript) {
    auto assets = fixture();
    const auto hashes = assets.hashes_for_page("/index.html");
    ASSERT_EQ(hashes.size(), 1u);
    EXPECT_EQ(hashes[0].kind, zr_shell::SourceHashKind::Script);
    EXPECT_EQ(hashes[0].text.size(), 53u);
    const auto script = assets.find_file("/assets/main-Fx1Ab2Cd.js");
    ASSERT_TRUE(script);
    unsigned char digest[32];
    unsigned int length = 0;
    EVP_Digest(script->data(), script->size(), digest, &length, EVP_sha256(), nullptr);
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, 32);
    EXPECT_EQ(hashes[0].text, "'sha256-" + std::string(reinterpret_cast<char*>(encoded)) + "'");

    const auto response = zr_shell::serve_request(assets, "/", policy(), kFixed);
    const auto served = zr_shell::ContentSecurityPolicy::parse(*response.content_security_policy);
    EXPECT_EQ(*served.find("script-src"), "'self' " + std::string(hashes[0].text));
    EXPECT_EQ(*served.find("style-src"), "'self' 'unsafe-inline'");
}

TEST(StoredAssets, DamagedStreamsCountAsAbsent) {
    const std::string page = "<!DOCTYPE html><html></html>";
    auto good = brotli(page);
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.end() - 2);
    auto trailing = good;
    trailing.push_back(0x42);
    const std::vector<std::uint8_t> garbage{0xff, 0x00, 0x13, 0x37};
    EXPECT_EQ(text(*zr_shell::brotli_decompress(good)), page);
    EXPECT_FALSE(zr_shell::brotli_decompress(truncated));
    EXPECT_FALSE(zr_shell::brotli_decompress(trailing));
    EXPECT_FALSE(zr_shell::brotli_decompress(garbage));
    EXPECT_FALSE(zr_shell::brotli_decompress({}));

    // A one-entry table whose only file is damaged: nothing is found, and the answer says so.
    const zr_shell::StoredFile files[] = {{"/index.html", truncated}};
    const zr_shell::Displacement displacements[] = {{0, 0}};
    const zr_shell::StoredAssetTable table{7, displacements, files, {}, {}};
    const zr_shell::StoredAssets damaged(&table);
    EXPECT_FALSE(damaged.find_file("/index.html"));
    const auto response = zr_shell::serve_request(damaged, "/assets/x.js", policy(), kFixed);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_EQ(text(response.body), "asset not found: assets/x.js");
    EXPECT_FALSE(response.content_security_policy);
}

TEST(StoredAssets, PathsArePercentDecodedWithReplacementOfBadUtf8) {
    const std::pair<const char*, const char*> cases[] = {
        {"a%2Db", "a-b"},
        {"%41%42", "AB"},
        {"%zz", "%zz"},
        {"a%", "a%"},
        {"%FF", "\xEF\xBF\xBD"},
        {"%e2%82", "\xEF\xBF\xBD"},
        {"%e2%82x", "\xEF\xBF\xBDx"},
        {"%C3%A7", "\xC3\xA7"},
        {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(zr_shell::percent_decode_lossy(input), expected);
    }
}

TEST(StoredAssets, NamedFilesAreTheAbsolutePathsOfSourcesAndLinks) {
    struct Case {
        const char* html;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {R"(<script type="module" src="/assets/main-A.js"></script><link rel="modulepreload" href="/assets/core-B.js">)"
         R"(<link rel="stylesheet" href="/assets/style-C.css"><link rel="modulepreload" href="/assets/core-B.js">)",
         {"/assets/main-A.js", "/assets/core-B.js", "/assets/style-C.css"}},
        // other hosts, relative addresses and an attribute left open name nothing
        {R"(<img src="//cdn.example/x.png"><a href="https://example.org/">x</a><img src="pic.png"><a href="/open)", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(zr_shell::named_files(c.html), c.files);
    }
}

TEST(StoredAssets, PreparedAnswersServeAPagesFirstRequestsOnceEach) {
    zr_shell::PreparedAnswers prepared;
    prepared.prepare(fixture(), "/index.html", policy(), kFixed);
    // the page and the one stored file it names
    EXPECT_EQ(prepared.size(), 2u);
    for (const char* path : {"/index.html", "/assets/main-Fx1Ab2Cd.js"}) {
        SCOPED_TRACE(path);
        const auto served = zr_shell::serve_request(fixture(), path, policy(), kFixed);
        auto answer = prepared.take(path);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, served.status);
        EXPECT_EQ(answer->served_path, served.served_path);
        EXPECT_EQ(answer->content_type, served.content_type);
        EXPECT_EQ(answer->content_security_policy, served.content_security_policy);
        EXPECT_EQ(answer->body, served.body);
        // a second request is served as usual
        EXPECT_FALSE(prepared.take(path).has_value());
    }
    EXPECT_FALSE(prepared.take("/assets/style-Zz9Yy8Xx.css").has_value());
    EXPECT_EQ(prepared.size(), 0u);

    // a store without the page prepares nothing
    zr_shell::PreparedAnswers empty;
    empty.prepare(zr_shell::StoredAssets(), "/index.html", policy(), kFixed);
    EXPECT_EQ(empty.size(), 0u);
}
