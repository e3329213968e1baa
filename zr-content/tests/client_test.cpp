#include "zr_content/client/client.hpp"

#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include <fstream>
#include <thread>

#include "content_stand_in.hpp"
#include "zr_net/client.hpp"
#include "zr_testkit/files.hpp"
#include "zr_testkit/log_capture.hpp"
#include "zr_testkit/runtime.hpp"
#include "zr_testkit/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace client = zr_content::client;
using zr_content_test::ContentTree;
using zr_content_test::KeyPair;

std::shared_ptr<const zr_net::client::HttpClient> quick_http() {
    zr_net::client::ClientConfig config;
    config.connect_timeout = std::chrono::seconds(1);
    config.read_timeout = std::chrono::seconds(2);
    config.retries = 0;
    auto http = zr_net::client::HttpClient::create(config, zr_net::client::RedirectPolicy::none()).value();
    http.retries = 0;
    return std::make_shared<const zr_net::client::HttpClient>(std::move(http));
}

// The address of a server that has gone: connections are refused.
std::string gone_mirror() {
    zr_testkit::StandInServer gone;
    auto url = gone.url("/gone/");
    gone.stop();
    return url;
}

class ContentClientTest : public ::testing::Test {
protected:
    std::shared_ptr<client::ContentClient> make(std::vector<std::string> mirrors) {
        client::ClientSettings settings;
        settings.mirrors = std::move(mirrors);
        settings.cache_folder = dir.path() / "cache" / "content";
        const std::string keys[] = {key.public_text()};
        settings.keys = zr_content::signing::trusted_keys(keys);
        return client::ContentClient::create(std::move(settings), http).value();
    }
    std::expected<client::ContentSnapshot, zr_content::Error> refresh(const std::shared_ptr<client::ContentClient>& content) {
        return rt.run(content->refresh());
    }
    fs::path current() const { return dir.path() / "cache" / "content" / "current.json"; }

    zr_testkit::TestRuntime rt;
    zr_testkit::TempDir dir;
    zr_testkit::StandInServer server;
    KeyPair key;
    ContentTree tree;
    std::shared_ptr<const zr_net::client::HttpClient> http = quick_http();
};

TEST_F(ContentClientTest, RefreshVerifiesCachesAndServesTheCacheOffline) {
    tree.add_pack("official", R"({"formatVersion":1,"versionId":"v1","name":"Official","dependencies":{"minecraft":"1.21.1"}})");
    tree.publish(server, "/m1/", key, 5);
    const auto mirror = server.url("/m1/");
    auto content = make({mirror, gone_mirror()});

    EXPECT_EQ(rt.run(content->cached_index()).error().kind, zr_content::ErrorKind::NoCache);
    auto capture = zr_testkit::LogCapture::install("info");
    auto fresh = refresh(content);
    ASSERT_TRUE(fresh) << zr_content::to_string(fresh.error());
    EXPECT_EQ(fresh->index.sequence, 5u);
    EXPECT_EQ(fresh->mirror, mirror);
    EXPECT_FALSE(fresh->from_cache);
    EXPECT_EQ(fresh->documents.config, tree.config);
    EXPECT_TRUE(capture->contains("content updated"));
    EXPECT_TRUE(capture->contains("sequence=5"));

    auto state = client::read_cache_state(zr_testkit::read_file(current()));
    ASSERT_TRUE(state) << zr_content::to_string(state.error());
    EXPECT_EQ(state->mirror_used, mirror);
    EXPECT_EQ(state->index, tree.index_text(5));
    EXPECT_TRUE(state->previous.docs.empty());
    EXPECT_TRUE(fs::exists(client::cached_doc_path(dir.path() / "cache" / "content", zr_content_test::sha256_of(tree.news))));

    auto manifest = rt.run(content->pack_manifest(fresh->index.packs.at(0)));
    ASSERT_TRUE(manifest) << zr_content::to_string(manifest.error());
    EXPECT_EQ(manifest->version_id, "v1");
    EXPECT_EQ(manifest->dependencies.minecraft, "1.21.1");

    // Every mirror gone: the verified cache stands in, the manifest comes from it.
    server.stop();
    auto offline = refresh(content);
    ASSERT_TRUE(offline) << zr_content::to_string(offline.error());
    EXPECT_TRUE(offline->from_cache);
    EXPECT_TRUE(offline->offline);
    EXPECT_EQ(offline->index.sequence, 5u);
    EXPECT_NE(offline->failure->find(mirror + ": "), std::string::npos);
    EXPECT_NE(offline->failure->find("; "), std::string::npos);
    auto cached_manifest = rt.run(content->pack_manifest(offline->index.packs.at(0)));
    ASSERT_TRUE(cached_manifest) << zr_content::to_string(cached_manifest.error());
    auto cached = rt.run(content->cached_index());
    ASSERT_TRUE(cached);
    EXPECT_TRUE(cached->from_cache);
    EXPECT_FALSE(cached->offline);
}

TEST_F(ContentClientTest, PackManifestNamesItsDocumentAndIsNeverReadUnverified) {
    tree.add_pack("broken", R"({"formatVersion":1,"name":"x","dependencies":{}})");
    tree.add_pack("changed", R"({"formatVersion":1,"versionId":"v","name":"x","dependencies":{}})");
    tree.add_pack("future", R"({"formatVersion":2,"versionId":"v","name":"x","dependencies":{"minecraft":"1.21"}})");
    tree.publish(server, "/m1/", key, 1);
    server.route("GET", "/m1/packs/changed.json",
                 zr_testkit::Response::json(R"({"formatVersion":1,"versionId":"w","name":"x","dependencies":{}})"));
    auto content = make({server.url("/m1/")});
    auto fresh = refresh(content);
    ASSERT_TRUE(fresh) << zr_content::to_string(fresh.error());
    auto broken = rt.run(content->pack_manifest(fresh->index.packs.at(0)));
    ASSERT_FALSE(broken);
    EXPECT_EQ(zr_content::to_string(broken.error()).rfind("invalid JSON in packs/broken.json: missing field `versionId`", 0), 0u)
        << zr_content::to_string(broken.error());
    auto changed = rt.run(content->pack_manifest(fresh->index.packs.at(1)));
    ASSERT_FALSE(changed);
    EXPECT_EQ(changed.error().kind, zr_content::ErrorKind::Integrity);
    auto future = rt.run(content->pack_manifest(fresh->index.packs.at(2)));
    ASSERT_FALSE(future);
    EXPECT_EQ(zr_content::to_string(future.error()), "pack manifest uses schema 2; this build understands up to 1");
}

TEST_F(ContentClientTest, AConfirmedTagCostsOneRequestAndA304NeedsACache) {
    tree.publish(server, "/m1/", key, 6);
    const auto index = tree.index_text(6);
    server.route("GET", "/m1/index.json", [index](const zr_testkit::Request& request) {
        if (request.header("If-None-Match") == "\"v6\"") return zr_testkit::Response::status_only(304);
        return zr_testkit::Response::json(index).with_header("ETag", "\"v6\"");
    });
    server.route("GET", "/m2/index.json", zr_testkit::Response::status_only(304));
    auto content = make({server.url("/m2/"), server.url("/m1/")});
    auto first = refresh(content);
    ASSERT_TRUE(first) << zr_content::to_string(first.error());
    EXPECT_EQ(first->mirror, server.url("/m1/"));
    auto before = client::read_cache_state(zr_testkit::read_file(current())).value();
    EXPECT_EQ(before.etags, (std::map<std::string, std::string>{{server.url("/m1/"), "\"v6\""}}));

    // Without a cache the 304 failed the first mirror; with one it confirms the cached index.
    server.clear_requests();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto second = refresh(content);
    ASSERT_TRUE(second) << zr_content::to_string(second.error());
    EXPECT_EQ(second->mirror, server.url("/m2/"));
    EXPECT_FALSE(second->from_cache);
    for (const auto& request : server.requests()) EXPECT_EQ(request.path().find(".sig"), std::string::npos) << request.target;
    auto after = client::read_cache_state(zr_testkit::read_file(current())).value();
    EXPECT_GT(after.fetched_at, before.fetched_at);
    EXPECT_EQ(after.mirror_used, server.url("/m1/"));
    EXPECT_EQ(after.etags.size(), 1u);
}

TEST_F(ContentClientTest, IndexRequestLimitsTagsAndNotModified) {
    auto content = make({server.url("/m1/")});
    const auto mirror = content->mirrors().front();
    server.route("GET", "/m1/index.json", zr_testkit::Response::text(std::string(4'194'304, ' ')).with_header("ETag", "W/\"7\""));
    auto whole = rt.run(content->get_index(mirror, std::nullopt, std::nullopt));
    ASSERT_TRUE(whole) << zr_content::to_string(whole.error());
    EXPECT_EQ(whole->body.size(), 4'194'304u);
    EXPECT_EQ(whole->etag, "W/\"7\"");

    server.route("GET", "/m1/index.json", zr_testkit::Response::text(std::string(4'194'305, ' ')).with_header("ETag", "\"\xc3\xa7\""));
    auto over = rt.run(content->get_index(mirror, std::nullopt, "42"));
    ASSERT_FALSE(over);
    EXPECT_EQ(zr_content::to_string(over.error()), "invalid data: " + server.url("/m1/index.json?t=42") + " is larger than 4194304 bytes");

    server.route("GET", "/m1/index.json", zr_testkit::Response::text("{}").with_header("ETag", "\"\xc3\xa7\""));
    EXPECT_FALSE(rt.run(content->get_index(mirror, std::nullopt, std::nullopt))->etag);
    server.route("GET", "/m1/index.json", zr_testkit::Response::status_only(304));
    auto unchanged = rt.run(content->get_index(mirror, std::string("\"7\""), std::nullopt));
    ASSERT_TRUE(unchanged);
    EXPECT_TRUE(unchanged->not_modified);
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"7\"");
    server.route("GET", "/m1/index.json", zr_testkit::Response::status_only(404));
    EXPECT_EQ(rt.run(content->get_index(mirror, std::nullopt, std::nullopt)).error().kind, zr_content::ErrorKind::Net);
}

TEST_F(ContentClientTest, DocumentFetchKeepsTheTellingFailure) {
    const std::string body = R"({"a":1})";
    const auto digest = zr_content_test::sha256_of(body);
    server.route("GET", "/m1/doc.json", zr_testkit::Response::json(body));
    auto gone = gone_mirror();
    auto content = make({gone, server.url("/m1/")});

    // Unreachable, then 404: the 404 is the answer.
    auto missing = rt.run(content->fetch_document({"missing.json", digest, body.size()}, std::nullopt));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().net.status, 404) << zr_content::to_string(missing.error());
    // Both unreachable: the last one's error.
    auto nowhere = rt.run(make({gone, gone_mirror()})->fetch_document({"doc.json", digest, body.size()}, std::nullopt));
    ASSERT_FALSE(nowhere);
    EXPECT_TRUE(nowhere.error().is_offline());

    struct Case {
        std::uint64_t size;
        std::string message;
    };
    const Case cases[] = {
        {67'108'865, "invalid data: doc.json is too large"},
        {body.size() - 1, "is larger than " + std::to_string(body.size() - 1) + " bytes"},
        {body.size() + 1, "failed verification: expected " + digest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto refused = rt.run(content->fetch_document({"doc.json", digest, c.size}, std::nullopt));
        ASSERT_FALSE(refused);
        EXPECT_NE(zr_content::to_string(refused.error()).find(c.message), std::string::npos) << zr_content::to_string(refused.error());
    }
    // Upper-case digits with spaces around are the same digest; the cached copy is named in lower case.
    std::string loose = digest;
    for (auto& c : loose) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto fetched = rt.run(content->fetch_document({"doc.json", " " + loose + " ", body.size()}, server.url("/m1/")));
    ASSERT_TRUE(fetched) << zr_content::to_string(fetched.error());
    EXPECT_TRUE(fs::exists(client::cached_doc_path(dir.path() / "cache" / "content", digest)));
}

boost::asio::awaitable<std::pair<bool, bool>> refresh_twice_at_once(std::shared_ptr<client::ContentClient> content) {
    using namespace boost::asio::experimental::awaitable_operators;
    auto first = content->refresh();
    auto second = content->refresh();
    auto [a, b] = co_await (std::move(first) && std::move(second));
    co_return std::make_pair(a.has_value(), b.has_value());
}

TEST_F(ContentClientTest, RefreshesAtOnceRunOneAfterTheOther) {
    tree.publish(server, "/m1/", key, 2);
    auto content = make({server.url("/m1/")});
    EXPECT_EQ(rt.run(refresh_twice_at_once(content)), std::make_pair(true, true));
    // The second saw the first one's cache: the same index needs no second signature.
    int signatures = 0;
    for (const auto& request : server.requests())
        if (request.path() == "/m1/index.json.sig") ++signatures;
    EXPECT_EQ(signatures, 1);
}

TEST_F(ContentClientTest, WithoutCacheAndMirrorsTheRefreshIsOffline) {
    auto first = gone_mirror(), second = gone_mirror();
    auto content = make({first, second});
    auto refused = refresh(content);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::Offline);
    EXPECT_TRUE(refused.error().is_offline());
    EXPECT_NE(refused.error().text.find(first + ": "), std::string::npos);
    EXPECT_NE(refused.error().text.find("; " + second + ": "), std::string::npos);
}

TEST_F(ContentClientTest, BadSignatureIsAskedOnceMoreWithATimeTagThenRefused) {
    tree.publish(server, "/m1/", key, 3);
    KeyPair stranger;
    // Signed by a key that is not trusted, but named as the trusted one.
    auto forged = stranger.sign(tree.index_text(3));
    forged.key_id = key.key_id();
    server.route("GET", "/m1/index.json.sig",
                 zr_testkit::Response::json(R"({"keyId":")" + forged.key_id + R"(","signature":")" + forged.signature + "\"}"));
    auto content = make({server.url("/m1/")});
    auto refused = refresh(content);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::BadSignature);
    int tagged = 0;
    for (const auto& request : server.requests())
        if (request.target.find("?t=") != std::string::npos) ++tagged;
    EXPECT_EQ(tagged, 2);  // the index and its signature, once each
    EXPECT_FALSE(fs::exists(current()));

    // A good pair on the second request, the one with the tag, is taken.
    server.clear_requests();
    server.route("GET", "/m1/index.json.sig", [this](const zr_testkit::Request& request) {
        if (request.target.find("?t=") == std::string::npos) {
            auto bad = key.sign("other");
            return zr_testkit::Response::json(R"({"keyId":")" + bad.key_id + R"(","signature":")" + bad.signature + "\"}");
        }
        return zr_testkit::Response::json(key.signature_text(tree.index_text(3)));
    });
    auto fresh = refresh(content);
    ASSERT_TRUE(fresh) << zr_content::to_string(fresh.error());
    EXPECT_EQ(fresh->index.sequence, 3u);
}

TEST_F(ContentClientTest, WrongDigestFailsTheMirrorAndTheNextIsTried) {
    tree.publish(server, "/m1/", key, 4);
    tree.publish(server, "/m2/", key, 4);
    server.route("GET", "/m1/news/news.json", zr_testkit::Response::json(R"({"schema":1,"items":{}})"));
    auto alone = make({server.url("/m1/")});
    auto refused = refresh(alone);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::Integrity);
    EXPECT_NE(zr_content::to_string(refused.error()).find(server.url("/m1/news/news.json") + " failed verification: expected " +
                                                         zr_content_test::sha256_of(tree.news)),
              std::string::npos);
    EXPECT_FALSE(fs::exists(current()));

    // The document fetch tries the serving mirror first and then the other.
    auto both = make({server.url("/m1/"), server.url("/m2/")});
    auto fresh = refresh(both);
    ASSERT_TRUE(fresh) << zr_content::to_string(fresh.error());
    EXPECT_EQ(fresh->mirror, server.url("/m1/"));
    EXPECT_EQ(fresh->documents.news, tree.news);
}

TEST_F(ContentClientTest, OlderOrReusedSequenceIsRefusedAndTheCacheStays) {
    tree.publish(server, "/m1/", key, 12);
    auto content = make({server.url("/m1/")});
    ASSERT_TRUE(refresh(content));

    tree.publish(server, "/m1/", key, 11);
    auto rolled = refresh(content);
    ASSERT_TRUE(rolled) << zr_content::to_string(rolled.error());
    EXPECT_TRUE(rolled->from_cache);
    EXPECT_FALSE(rolled->offline);
    EXPECT_EQ(rolled->index.sequence, 12u);
    EXPECT_NE(rolled->failure->find("content index sequence 11 is older than the cached sequence 12"), std::string::npos);

    tree.extra = R"(,"note":"changed")";
    tree.publish(server, "/m1/", key, 12);
    auto reused = refresh(content);
    ASSERT_TRUE(reused);
    EXPECT_NE(reused->failure->find("invalid data: index sequence 12 was reused for different content"), std::string::npos);
    EXPECT_EQ(client::read_cache_state(zr_testkit::read_file(current()))->index, [] {
        ContentTree plain;
        return plain.index_text(12);
    }());

    // A newer one is taken; the replaced index's files are remembered for one more refresh.
    tree.config = R"({"schema":1,"features":{}})";
    tree.publish(server, "/m1/", key, 13);
    auto newer = refresh(content);
    ASSERT_TRUE(newer);
    EXPECT_FALSE(newer->from_cache);
    auto state = client::read_cache_state(zr_testkit::read_file(current()));
    EXPECT_TRUE(state->previous.docs.contains(zr_content_test::sha256_of(ContentTree{}.config)));
}

TEST_F(ContentClientTest, DamagedCacheIsRefusedOnLoad) {
    tree.publish(server, "/m1/", key, 2);
    auto content = make({server.url("/m1/")});
    ASSERT_TRUE(refresh(content));
    const auto good = zr_testkit::read_file(current());

    struct Case {
        std::string name;
        std::string text;
        zr_content::ErrorKind kind;
    };
    auto changed = good;
    changed.replace(changed.find("\\\"sequence\\\":2"), 14, "\\\"sequence\\\":3");
    const Case cases[] = {
        {"empty", "", zr_content::ErrorKind::Json},
        {"blank", " \n", zr_content::ErrorKind::Json},
        {"one byte of the index changed", changed, zr_content::ErrorKind::BadSignature},
        {"no signature", R"({"index":"{}","mirrorUsed":"x","fetchedAt":"2026-12-01T10:00:00Z"})", zr_content::ErrorKind::Json},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zr_testkit::write_file(current(), c.text);
        auto loaded = rt.run(content->load_cache());
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().kind, c.kind);
        if (c.kind == zr_content::ErrorKind::Json) {
            EXPECT_EQ(loaded.error().what, "current.json");
        }
        EXPECT_EQ(rt.run(content->cached_index()).error().kind, c.kind);
    }

    // Ignored with a warning, and unusable offline.
    auto capture = zr_testkit::LogCapture::install("warn");
    server.stop();
    auto refused = refresh(content);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, zr_content::ErrorKind::Offline);
    EXPECT_TRUE(capture->contains("ignoring the unusable content cache"));

    // A cache without its news document loads, but is not a snapshot.
    zr_testkit::write_file(current(), good);
    fs::remove(client::cached_doc_path(dir.path() / "cache" / "content", zr_content_test::sha256_of(tree.news)));
    auto partial = rt.run(content->load_cache());
    ASSERT_TRUE(partial && *partial);
    EXPECT_FALSE((*partial)->documents);
    EXPECT_EQ(zr_content::to_string(rt.run(content->cached_index()).error()), "no cached content is available");

    // A corrupt cached document is dropped and counts as absent.
    const auto config_copy = client::cached_doc_path(dir.path() / "cache" / "content", zr_content_test::sha256_of(tree.config));
    zr_testkit::write_file(config_copy, "{}");
    auto document = rt.run(content->read_cached_document(zr_content::DocRef{"config.json", zr_content_test::sha256_of(tree.config), 1}));
    ASSERT_TRUE(document);
    EXPECT_FALSE(*document);
    EXPECT_FALSE(fs::exists(config_copy));
}

TEST(ContentCacheState, ReadsDefaultsAndWritesTheFileOrder) {
    auto state = client::read_cache_state(
        R"({"index":"{}","signature":{"keyId":"k","signature":"s"},"mirrorUsed":"https://m/","fetchedAt":"2026-12-01T13:00:00+03:00"})");
    ASSERT_TRUE(state) << zr_content::to_string(state.error());
    EXPECT_TRUE(state->etags.empty());
    EXPECT_TRUE(state->previous.docs.empty());
    state->etags = {{"https://b/", "\"2\""}, {"https://a/", "W/\"1\""}};
    state->previous.docs = {"b", "a"};
    const auto text = client::write_cache_state(*state);
    EXPECT_EQ(text, R"({
  "index": "{}",
  "signature": {
    "keyId": "k",
    "signature": "s"
  },
  "mirrorUsed": "https://m/",
  "fetchedAt": "2026-12-01T10:00:00Z",
  "etags": {
    "https://a/": "W/\"1\"",
    "https://b/": "\"2\""
  },
  "previous": {
    "docs": [
      "a",
      "b"
    ],
    "media": [],
    "overlay": []
  }
}
)");
    EXPECT_EQ(client::read_cache_state(text).value(), *state);
    EXPECT_EQ(zr_content::to_string(client::read_cache_state(R"({"index":"{}","index":"{}"})").error()),
              "invalid JSON in current.json: duplicate field `index`");
    EXPECT_EQ(zr_content::to_string(
                  client::read_cache_state(R"({"index":"{}","signature":{"keyId":"k","keyId":"k","signature":"s"}})").error()),
              "invalid JSON in current.json: duplicate field `keyId`");
    // In `etags` a repeated mirror keeps its last tag.
    auto repeated = client::read_cache_state(
        R"({"index":"{}","signature":{"keyId":"k","signature":"s"},"mirrorUsed":"m","fetchedAt":"2026-12-01T10:00:00Z",)"
        R"("etags":{"a":"1","a":"2"}})");
    ASSERT_TRUE(repeated) << zr_content::to_string(repeated.error());
    EXPECT_EQ(repeated->etags.at("a"), "2");
}

TEST(ContentAddresses, MirrorsUrlsAndOrder) {
    EXPECT_EQ(client::read_mirror(" https://c.example/base?x=1#f ").value(), "https://c.example/base/");
    EXPECT_EQ(zr_content::to_string(client::read_mirror("ftp://c.example/").error()),
              "invalid data: mirror ftp://c.example/ is not HTTP(S)");
    EXPECT_NE(zr_content::to_string(client::read_mirror("not a url").error()).find("invalid data: bad mirror URL not a url: "),
              std::string::npos);
    EXPECT_EQ(client::content_url("https://c.example/base/", "packs/a.json", std::nullopt).value(),
              "https://c.example/base/packs/a.json");
    EXPECT_EQ(client::content_url("https://c.example/base/", "index.json", "1700").value(),
              "https://c.example/base/index.json?t=1700");
    const std::vector<std::string> mirrors = {"https://a/", "https://b/"};
    EXPECT_EQ(client::mirror_order(mirrors, std::string("https://b/")), (std::vector<std::string>{"https://b/", "https://a/"}));
    EXPECT_EQ(client::mirror_order(mirrors, std::nullopt), mirrors);
    auto refused = client::ContentClient::create({}, quick_http());
    EXPECT_EQ(zr_content::to_string(refused.error()), "invalid data: at least one mirror is required");
    client::ClientSettings keyless;
    keyless.mirrors = {"https://a/"};
    EXPECT_EQ(zr_content::to_string(client::ContentClient::create(keyless, quick_http()).error()),
              "invalid key: at least one trusted key is required");
}

TEST(ContentCachePrune, RemovesOnlyUnkeptDigestsAndOldTemporaries) {
    zr_testkit::TempDir dir;
    const std::string kept(64, 'a'), dropped(64, 'b');
    for (const auto& name : {kept + ".json", dropped + ".json", dropped, std::string(63, 'c') + ".png", std::string("notes.txt"),
                             std::string("old.tmp"), std::string("fresh.part"), std::string("day.tmp"), std::string("future.part")})
        zr_testkit::write_file(dir.path() / name, "x");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(dir.path() / "old.tmp", now - std::chrono::seconds(86'401));
    fs::last_write_time(dir.path() / "day.tmp", now - std::chrono::seconds(86'390));
    fs::last_write_time(dir.path() / "future.part", now + std::chrono::hours(5));
    auto removed = client::prune_cache_dir(dir.path(), {kept});
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 3u);
    EXPECT_TRUE(fs::exists(dir.path() / (kept + ".json")));
    EXPECT_FALSE(fs::exists(dir.path() / dropped));
    EXPECT_FALSE(fs::exists(dir.path() / "old.tmp"));
    for (const char* stays : {"notes.txt", "fresh.part", "day.tmp", "future.part"}) EXPECT_TRUE(fs::exists(dir.path() / stays)) << stays;
    EXPECT_EQ(client::prune_cache_dir(dir.path() / "missing", {}).value(), 0u);

    EXPECT_FALSE(client::cache_state_present(dir.path()));
    fs::create_directory(dir.path() / "current.json");
    EXPECT_FALSE(client::cache_state_present(dir.path()));
    fs::remove(dir.path() / "current.json");
    zr_testkit::write_file(dir.path() / "current.json", "{}");
    EXPECT_TRUE(client::cache_state_present(dir.path()));
}

}  // namespace
