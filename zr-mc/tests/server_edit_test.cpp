// Edits of the listed servers of servers.dat, and the server address form.
#include "zr_mc/server/edit.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zr_mc::server;
using namespace zr_mc::server::edit;
using servers_dat::ServerList;
using servers_dat::ServerListEntry;

TEST(ServerAddress, ParsesTheGamesForms) {
    struct Case {
        std::string_view text;
        std::optional<PingAddress> parsed;
    };
    const Case cases[] = {
        {" play.example.net ", PingAddress{"play.example.net", 25565}},
        {"Play.Example.net.:+0025566", PingAddress{"Play.Example.net", 25566}},
        {"[::1]", PingAddress{"::1", 25565}},
        {"[::1]:25570", PingAddress{"::1", 25570}},
        {"fe80::1", PingAddress{"fe80::1", 25565}},
        {"\u00a0host\u3000", PingAddress{"host", 25565}},
        {"", std::nullopt},
        {"ho st", std::nullopt},
        {"host\u00a0x", std::nullopt},
        {":25565", std::nullopt},
        {"[]:25565", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]x", std::nullopt},
        {"host:0", std::nullopt},
        {"host:65536", std::nullopt},
        {"host:-1", std::nullopt},
        {"host:", std::nullopt},
        {"...", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(parse_server_address(c.text), c.parsed);
    }
}

ServerList list_of(std::vector<ServerListEntry> entries) {
    ServerList list;
    for (auto& entry : entries) list.servers.push_back({std::move(entry), {}});
    return list;
}

std::vector<std::string> addresses(const ServerList& list) {
    std::vector<std::string> out;
    for (const auto& stored : list.servers) out.push_back((stored.entry.hidden ? "~" : "") + stored.entry.ip);
    return out;
}

ServerListEntry entry(std::string name, std::string ip, bool hidden = false) {
    return ServerListEntry{std::move(name), std::move(ip), std::nullopt, std::nullopt, hidden};
}

TEST(ServerEdits, PositionsCountListedServersOnly) {
    auto list = list_of({entry("h1", "hidden.one", true), entry("h2", "hidden.two", true), entry("A", "a.example"),
                         entry("B", "b.example")});
    auto removed = apply_edits(list, {ServerEdit::Remove{0, "A.EXAMPLE "}});
    ASSERT_TRUE(removed);
    ASSERT_TRUE(removed->has_value());
    EXPECT_EQ((*removed)->name, "A");
    EXPECT_EQ(addresses(list), (std::vector<std::string>{"~hidden.one", "~hidden.two", "b.example"}));

    // Sent back as it came, it takes its place again: after the hidden entries, before B.
    ASSERT_TRUE(apply_edits(list, {ServerEdit::Restore{0, **removed}}));
    EXPECT_EQ(addresses(list), (std::vector<std::string>{"~hidden.one", "~hidden.two", "a.example", "b.example"}));
    ASSERT_TRUE(apply_edits(list, {ServerEdit::Restore{9, entry("C", " c.example ")}}));
    EXPECT_EQ(addresses(list).back(), "c.example");

    // An address only a hidden entry has is free.
    ASSERT_TRUE(apply_edits(list, {ServerEdit::Add{"  ", "hidden.one"}}));
    EXPECT_EQ(list.servers.back().entry.name, "hidden.one");
}

TEST(ServerEdits, UpdateFindsAMovedServerAndDropsTheIconOnlyForANewAddress) {
    auto list = list_of({entry("A", "a.example"), entry("B", "b.example")});
    list.servers[1].entry.icon = "iVBORw0KGgo=";
    list.servers[1].entry.accept_textures = true;

    // `was` no longer at index 0, but B is found further on; same address in another case.
    ASSERT_TRUE(apply_edits(list, {ServerEdit::Update{0, "b.example", std::string(70, 'n'), " B.Example "}}));
    EXPECT_EQ(list.servers[1].entry.name, std::string(64, 'n'));
    EXPECT_EQ(list.servers[1].entry.ip, "B.Example");
    EXPECT_TRUE(list.servers[1].entry.icon);
    EXPECT_EQ(list.servers[1].entry.accept_textures, true);

    ASSERT_TRUE(apply_edits(list, {ServerEdit::Update{1, "b.example", "B", "new.example"}}));
    EXPECT_FALSE(list.servers[1].entry.icon);
    EXPECT_FALSE(list.servers[1].entry.accept_textures);
}

TEST(ServerEdits, RefusalsNameTheirCauseAndLeaveTheList) {
    const auto before = list_of({entry("h", "hidden.example", true), entry("A", "a.example"), entry("B", "b.example")});
    struct Case {
        std::string label;
        ServerEdit edit;
        EditErrorKind kind;
        std::string text;
    };
    const Case cases[] = {
        {"bad address", {ServerEdit::Add{"x", "bad host"}}, EditErrorKind::InvalidAddress, "not a server address: bad host"},
        {"too long", {ServerEdit::Add{"x", std::string(256, 'a')}}, EditErrorKind::InvalidAddress,
         "not a server address: " + std::string(256, 'a')},
        {"duplicate add", {ServerEdit::Add{"x", "A.example"}}, EditErrorKind::Duplicate,
         "a listed server already has the address A.example"},
        {"update to another's address", {ServerEdit::Update{0, "a.example", "A", "b.example"}}, EditErrorKind::Duplicate,
         "a listed server already has the address b.example"},
        {"restore of a listed address", {ServerEdit::Restore{0, entry("B", "b.example")}}, EditErrorKind::Duplicate,
         "a listed server already has the address b.example"},
        {"gone", {ServerEdit::Remove{1, "c.example"}}, EditErrorKind::Changed,
         "no listed server at 1 (or anywhere) has the address c.example"},
        {"hidden is never addressed", {ServerEdit::Remove{0, "hidden.example"}}, EditErrorKind::Changed,
         "no listed server at 0 (or anywhere) has the address hidden.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto list = before;
        auto refused = apply_edits(list, c.edit);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, c.kind);
        EXPECT_EQ(refused.error().text, c.text);
        EXPECT_EQ(list, before);
    }
    // Giving a server its own address again is no duplicate.
    auto list = before;
    EXPECT_TRUE(apply_edits(list, {ServerEdit::Update{0, "a.example", "A2", "a.example"}}));
}

}  // namespace
