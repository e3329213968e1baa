// A signed content tree served by a loopback stand-in: an index signed with a key pair of the
// test's own, the documents it names and pack manifests, under one mirror prefix.
//
//   zr_content_test::KeyPair key;
//   zr_content_test::ContentTree tree;
//   tree.add_pack("official", R"({"formatVersion":1,...})", R"(,"minecraft":"1.21.1","default":true)");
//   tree.publish(server, "/m1/", key, 7);         // index sequence 7
//   settings.mirrors = {server.url("/m1/")};
#pragma once

#include <map>
#include <string>

#include "signing_support.hpp"
#include "zr_net/hash.hpp"
#include "zr_testkit/stand_in_server.hpp"

namespace zr_content_test {

inline std::string sha256_of(std::string_view text) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha256);
    hasher.update(text);
    return zr_net::hash::hex_digest(std::move(hasher));
}

struct ContentTree {
    std::string config = R"({"schema":1,"features":{"fastPacks":true}})";
    std::string news = R"({"schema":1,"items":[]})";
    // Path below the mirror -> bytes.
    std::map<std::string, std::string> documents;
    // The packs' JSON entries, in index order.
    std::vector<std::string> packs;
    std::string extra;  // further members of the index, each beginning with ","

    static std::string doc_ref(std::string_view path, std::string_view bytes) {
        return R"({"path":")" + std::string(path) + R"(","sha256":")" + sha256_of(bytes) + R"(","size":)" +
               std::to_string(bytes.size()) + "}";
    }

    // A pack whose manifest is `manifest`; `more` adds members to its entry (",\"family\":...").
    void add_pack(const std::string& id, const std::string& manifest, const std::string& more = "") {
        const auto path = "packs/" + id + ".json";
        documents[path] = manifest;
        packs.push_back(R"({"id":")" + id + R"(","name":")" + id + R"(","latest":"1.0.0","manifest":)" +
                        doc_ref(path, manifest) + more + "}");
    }

    std::string index_text(std::uint64_t sequence) const {
        std::string list;
        for (const auto& pack : packs) list += (list.empty() ? "" : ",") + pack;
        return R"({"schema":1,"sequence":)" + std::to_string(sequence) +
               R"(,"generatedAt":"2026-12-01T10:00:00Z","config":)" + doc_ref("config.json", config) + R"(,"news":)" +
               doc_ref("news/news.json", news) + R"(,"packs":[)" + list + "]" + extra + "}";
    }

    // Routes the index, its signature and every document under `prefix` ("/m1/").
    void publish(zr_testkit::StandInServer& server, const std::string& prefix, const KeyPair& key,
                 std::uint64_t sequence) const {
        const auto index = index_text(sequence);
        server.route("GET", prefix + "index.json", zr_testkit::Response::json(index));
        server.route("GET", prefix + "index.json.sig", zr_testkit::Response::json(key.signature_text(index)));
        server.route("GET", prefix + "config.json", zr_testkit::Response::json(config));
        server.route("GET", prefix + "news/news.json", zr_testkit::Response::json(news));
        for (const auto& [path, bytes] : documents) server.route("GET", prefix + path, zr_testkit::Response::json(bytes));
    }
};

}  // namespace zr_content_test
