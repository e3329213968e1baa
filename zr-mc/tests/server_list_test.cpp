// The NBT reader and writer over the real files, and servers.dat's list on top of them.
#include "zr_mc/nbt.hpp"
#include "zr_mc/server/servers_dat.hpp"

#include "support.hpp"

#include <zlib.h>
#include <zr_testkit/files.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace nbt = zr_mc::nbt;
using namespace zr_mc::server::servers_dat;

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
Bytes read_bytes(const fs::path& path) { return bytes_of(zr_mc_test::read_text(path)); }

Bytes gzip(const Bytes& plain) {
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = const_cast<Bytef*>(plain.data());
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::vector<fs::path> nbt_fixtures() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(zr_mc_test::fixtures_dir() / "nbt"))
        if (entry.path().extension() != ".txt")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(Nbt, RealFilesReadAndWriteBackByteForByte) {
    auto files = nbt_fixtures();
    ASSERT_GE(files.size(), 9u);
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        auto bytes = read_bytes(path);
        if (nbt::is_gzip(bytes)) {
            auto plain = nbt::gunzip(bytes);
            ASSERT_TRUE(plain.has_value()) << plain.error();
            bytes = std::move(*plain);
        }
        auto document = nbt::read_document(bytes);
        ASSERT_TRUE(document.has_value()) << document.error();
        auto written = nbt::write_document(*document);
        ASSERT_TRUE(written.has_value()) << written.error();
        EXPECT_EQ(*written, bytes);
    }
    // Texts in other scripts come through as UTF-8.
    auto level = nbt::gunzip(read_bytes(zr_mc_test::fixtures_dir() / "nbt" / "level.dat-1.21.11-fabric"));
    auto document = nbt::read_document(*level);
    auto* data = document->root.find("Data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::get<std::string>(std::get<nbt::Compound>(data->data).find("LevelName")->data),
              "长期生存世界");
}

TEST(Nbt, MalformedInputIsRefusedWithTheReadersMessage) {
    std::string deep("\x0a\x00\x00", 3);
    for (int i = 0; i < 600; ++i)
        deep += std::string("\x0a\x00\x01", 3) + "d";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Case cases[] = {
        {"one byte", "\x0a", "unexpected end of input at byte 1"},
        {"not a compound", std::string("\x08\x00\x00\x00\x00", 5), "the root tag is of type 8, not a compound"},
        {"unknown tag type", std::string("\x0a\x00\x00\x0d\x00\x01x", 7), "unknown tag type 13 at byte 3"},
        {"negative array length", std::string("\x0a\x00\x00\x07\x00\x01x\xff\xff\xff\xff", 11),
         "negative length -1 at byte 7"},
        {"a length past the end", std::string("\x0a\x00\x00\x0b\x00\x01x\x00\x00\x10\x00", 11),
         "unexpected end of input at byte 11"},
        {"a list over the cap", std::string("\x0a\x00\x00\x09\x00\x01x\x01\x7f\xff\xff\xff", 12),
         "length 2147483647 is over the limit at byte 8"},
        {"End items with a length", std::string("\x0a\x00\x00\x09\x00\x01x\x00\x00\x00\x00\x02", 12),
         "a list of End tags with 2 items at byte 8"},
        {"a four-byte sequence", std::string("\x0a\x00\x00\x08\x00\x01x\x00\x04\xf0\x9f\x98\x80\x00", 14),
         "invalid modified UTF-8 at byte 9"},
        {"too deep", deep, "nesting deeper than 512 at byte 2051"},
        {"no End", std::string("\x0a\x00\x00\x01\x00\x01x\x05", 8), "unexpected end of input at byte 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = nbt::read_document(bytes_of(c.bytes));
        ASSERT_FALSE(document.has_value());
        EXPECT_EQ(document.error(), c.message);
    }
}

TEST(Nbt, TextsKeepNulAndSupplementaryCharactersInTheirJavaForm) {
    // "a", NUL and U+1F600 as Java writes them: C0 80 and a surrogate pair of three bytes each.
    const std::string file("\x0a\x00\x00\x08\x00\x01t\x00\x09" "a\xc0\x80\xed\xa0\xbd\xed\xb8\x80\x00", 19);
    auto document = nbt::read_document(bytes_of(file));
    ASSERT_TRUE(document.has_value()) << document.error();
    EXPECT_EQ(std::get<std::string>(document->root.find("t")->data), std::string("a\0\xf0\x9f\x98\x80", 6));
    EXPECT_EQ(nbt::write_document(*document), bytes_of(file));
    nbt::Document long_text;
    long_text.root.set("t", nbt::Value{std::string(70000, 'x')});
    EXPECT_FALSE(nbt::write_document(long_text).has_value());
    nbt::Document mixed;
    mixed.root.set("l", nbt::Value{nbt::List{nbt::TagType::Int, {nbt::Value{std::int8_t{1}}}}});
    EXPECT_EQ(nbt::write_document(mixed).error(), "a list item's type differs from the list's");
}

TEST(ServersDat, RealListsKeepEveryTagThroughAWrite) {
    for (const auto& path : nbt_fixtures()) {
        if (!path.filename().string().starts_with("servers.dat"))
            continue;
        SCOPED_TRACE(path.filename().string());
        auto list = read_servers_dat(read_bytes(path));
        ASSERT_TRUE(list.has_value()) << zr_mc::to_string(list.error());
        ASSERT_FALSE(list->servers.empty());
        auto written = write_servers_dat(*list);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(read_servers_dat(*written).value(), *list);
    }
    auto prism = read_servers_dat(read_bytes(zr_mc_test::fixtures_dir() / "nbt" / "servers.dat-prism-instance-7-servers"));
    ASSERT_EQ(prism->servers.size(), 7u);
    std::size_t with_mod_tag = 0;
    for (const auto& stored : prism->servers)
        with_mod_tag += stored.extra.find("essential:shareWithFriends") != nullptr;
    EXPECT_EQ(with_mod_tag, 2u);
    auto legacy = read_servers_dat(read_bytes(zr_mc_test::fixtures_dir() / "nbt" / "servers.dat-legacy-hideAddress"));
    ASSERT_EQ(legacy->servers.size(), 1u);
    EXPECT_EQ(legacy->servers[0].entry.ip, "sv1.ensemplix.ru:25565");
    EXPECT_FALSE(legacy->servers[0].entry.hidden);
    EXPECT_NE(legacy->servers[0].extra.find("hideAddress"), nullptr);
    auto icon = icon_bytes(prism->servers[0].entry);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ((Bytes(icon->begin(), icon->begin() + 4)), (Bytes{0x89, 'P', 'N', 'G'}));
}

TEST(ServersDat, KnownTagsTakeTheirStandardTypesAndOddFilesReadAsThePartSays) {
    // One entry: "name" an Int, "acceptTextures" an Int 5, an empty "icon", an unknown compound;
    // a String among the list's items; and an unknown root Long.
    nbt::Compound entry;
    entry.set("name", nbt::Value{std::int32_t{3}});
    entry.set("ip", nbt::Value{std::string("play.example.org")});
    entry.set("icon", nbt::Value{std::string()});
    entry.set("acceptTextures", nbt::Value{std::int32_t{5}});
    nbt::Compound nested;
    nested.set("k", nbt::Value{std::int16_t{7}});
    entry.set("mod", nbt::Value{nested});
    nbt::Document document;
    document.name = "named root";
    document.root.set("stamp", nbt::Value{std::int64_t{42}});
    document.root.set("servers", nbt::Value{nbt::List{nbt::TagType::Compound, {nbt::Value{entry}}}});
    auto file = nbt::write_document(document);
    auto list = read_servers_dat(*file);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->servers.size(), 1u);
    const auto& read = list->servers[0];
    EXPECT_EQ(read.entry.name, "");
    EXPECT_EQ(read.entry.icon, std::nullopt);
    EXPECT_EQ(read.entry.accept_textures, true);
    EXPECT_FALSE(read.entry.hidden);
    EXPECT_EQ(read.extra.find("name")->type(), nbt::TagType::Int) << "kept until the next write";
    auto rewritten = nbt::read_document(*write_servers_dat(*list));
    ASSERT_TRUE(rewritten.has_value());
    EXPECT_EQ(rewritten->name, "") << "the root's name is not kept";
    EXPECT_EQ(*rewritten->root.find("stamp"), nbt::Value{std::int64_t{42}});
    const auto& server = std::get<nbt::Compound>(std::get<nbt::List>(rewritten->root.find("servers")->data).items[0].data);
    EXPECT_EQ(*server.find("name"), nbt::Value{std::string()});
    EXPECT_EQ(*server.find("acceptTextures"), nbt::Value{std::int8_t{1}});
    EXPECT_EQ(*server.find("hidden"), nbt::Value{std::int8_t{0}});
    EXPECT_EQ(server.find("icon"), nullptr);
    EXPECT_EQ(*server.find("mod"), nbt::Value{nested});

    // Empty files and gzip: an empty list, written back as an empty list of End.
    for (const auto& bytes : {Bytes{}, gzip(Bytes{})}) {
        auto empty = read_servers_dat(bytes);
        ASSERT_TRUE(empty.has_value());
        EXPECT_TRUE(empty->servers.empty());
        EXPECT_EQ(write_servers_dat(*empty).value(),
                  (Bytes{0x0a, 0, 0, 0x09, 0, 7, 's', 'e', 'r', 'v', 'e', 'r', 's', 0, 0, 0, 0, 0, 0}));
    }
    auto zipped = read_servers_dat(gzip(*file));
    EXPECT_EQ(zipped.value(), *list);
    struct Refusal {
        const char* name;
        Bytes bytes;
        std::string text;
    };
    const Refusal refusals[] = {
        {"one byte", {0x0a}, "invalid data: servers.dat: unexpected end of input at byte 1"},
        {"compressed twice", gzip(gzip(*file)), "invalid data: servers.dat: the document is compressed twice"},
        {"broken gzip", {0x1f, 0x8b, 0x08, 0x00, 0x01}, "invalid data: servers.dat: bad gzip data: truncated data"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.name);
        auto refused = read_servers_dat(r.bytes);
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(zr_mc::to_string(refused.error()), r.text);
    }
}

TEST(ServersDat, IconBytesDecodeStandardBase64AcrossLineBreaksOnly) {
    auto entry = [](std::optional<std::string> icon) { return ServerListEntry{"n", "ip", std::move(icon), {}, false}; };
    EXPECT_EQ(icon_bytes(entry("iVBO\nRw0K\r\nGgo=")), (Bytes{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}));
    EXPECT_EQ(icon_bytes(entry("QQ==")), Bytes{'A'});
    for (const char* bad : {"QQ=", "Q===", "QQ=A", "QQ-_", "QQ==QQ=="})
        EXPECT_EQ(icon_bytes(entry(bad)), std::nullopt) << bad;
    EXPECT_EQ(icon_bytes(entry(std::nullopt)), std::nullopt);
}

TEST(ServersDat, AMissingFileIsAnEmptyListAndSavingCreatesIt) {
    zr_testkit::TempDir folder;
    zr_mc_test::Runtime runtime;
    auto path = folder.path() / "minecraft" / "servers.dat";
    auto empty = runtime.run(zr_mc::gamefiles::fsops::read_server_list(path));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->servers.empty());
    ServerList list;
    list.servers.push_back({ServerListEntry{"Zorvanta", "mc.example.org", std::nullopt, std::nullopt, false}, {}});
    auto written = runtime.run(zr_mc::gamefiles::fsops::write_server_list(path, list));
    ASSERT_TRUE(written.has_value()) << zr_mc::to_string(written.error());
    EXPECT_EQ(runtime.run(zr_mc::gamefiles::fsops::read_server_list(path)).value(), list);
    fs::create_directories(folder.path() / "folder.dat");
    EXPECT_FALSE(runtime.run(zr_mc::gamefiles::fsops::read_server_list(folder.path() / "folder.dat")).has_value());
}

}  // namespace

namespace {

TEST(ServersDat, ANameGivenTwiceIsReadAsTheGameReadsIt) {
    nbt::Compound entry;
    entry.append("name", nbt::Value{std::string("first")});
    entry.append("ip", nbt::Value{std::string("a.example")});
    entry.append("name", nbt::Value{std::int32_t{1}});
    nbt::Document document;
    document.root.append("servers", nbt::Value{std::int32_t{0}});
    document.root.append("servers", nbt::Value{nbt::List{nbt::TagType::Compound, {nbt::Value{entry}}}});
    auto list = read_servers_dat(*nbt::write_document(document));
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->servers.size(), 1u);
    EXPECT_EQ(list->servers[0].entry.name, "") << "the later Int hides the String";
    EXPECT_EQ(list->servers[0].extra.size(), 1u);
    EXPECT_TRUE(list->extra.empty());
    // The next write stores "name" as a String: from then on a read and a write change nothing.
    auto written = write_servers_dat(*list).value();
    auto again = read_servers_dat(written).value();
    EXPECT_TRUE(again.servers[0].extra.empty());
    EXPECT_EQ(write_servers_dat(again).value(), written);

    // The reader itself keeps every tag as read, so such a file still writes back unchanged.
    auto bytes = *nbt::write_document(document);
    EXPECT_EQ(nbt::write_document(*nbt::read_document(bytes)), bytes);
}

}  // namespace
