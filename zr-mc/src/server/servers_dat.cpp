#include "zr_mc/server/servers_dat.hpp"

#include <array>

#include "../text.hpp"
#include "zr_mc/paths.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_mc::server::servers_dat {

namespace {

// servers.dat is a few kilobytes, a few hundred with icons: anything far larger is refused.
constexpr std::size_t largest_document = 16u * 1024 * 1024;

Error refused(const std::string& message) { return Error::invalid_data("servers.dat: " + message); }

std::optional<std::string> take_text(nbt::Compound& compound, std::string_view name) {
    auto* value = compound.find(name);
    if (!value || value->type() != nbt::TagType::String)
        return std::nullopt;
    return std::get<std::string>(compound.take(name)->data);
}

// A Byte, Short, Int or Long: non-zero is true.
std::optional<bool> take_flag(nbt::Compound& compound, std::string_view name) {
    auto* value = compound.find(name);
    if (!value)
        return std::nullopt;
    std::optional<bool> flag = std::visit(
        [](const auto& data) -> std::optional<bool> {
            using T = std::decay_t<decltype(data)>;
            if constexpr (std::is_integral_v<T>)
                return data != 0;
            else
                return std::nullopt;
        },
        value->data);
    if (flag)
        compound.take(name);
    return flag;
}

}  // namespace

std::expected<ServerList, Error> read_servers_dat(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> inflated;
    if (nbt::is_gzip(bytes)) {
        auto unpacked = nbt::gunzip(bytes, largest_document);
        if (!unpacked)
            return std::unexpected(refused("bad gzip data: " + unpacked.error()));
        inflated = std::move(*unpacked);
        bytes = inflated;
    }
    if (bytes.empty())
        return ServerList{};
    if (nbt::is_gzip(bytes))
        return std::unexpected(refused("the document is compressed twice"));
    nbt::Limits limits;
    limits.max_bytes = largest_document;
    auto document = nbt::read_document(bytes, limits);
    if (!document)
        return std::unexpected(refused(document.error()));
    // A name given twice in one compound is read by the game as its last value.
    document->root.drop_hidden();
    ServerList list;
    if (auto* servers = document->root.find("servers"); servers && servers->type() == nbt::TagType::List) {
        auto taken = std::get<nbt::List>(document->root.take("servers")->data);
        for (auto& item : taken.items) {
            if (item.type() != nbt::TagType::Compound)
                continue;
            auto& compound = std::get<nbt::Compound>(item.data);
            compound.drop_hidden();
            StoredEntry stored;
            stored.entry.name = take_text(compound, "name").value_or("");
            stored.entry.ip = take_text(compound, "ip").value_or("");
            if (auto* icon = compound.find("icon"); icon && icon->type() == nbt::TagType::String) {
                auto text = take_text(compound, "icon");
                if (!text->empty())
                    stored.entry.icon = std::move(*text);
            }
            stored.entry.accept_textures = take_flag(compound, "acceptTextures");
            stored.entry.hidden = take_flag(compound, "hidden").value_or(false);
            stored.extra = std::move(compound);
            list.servers.push_back(std::move(stored));
        }
    }
    list.extra = std::move(document->root);
    return list;
}

std::expected<std::vector<std::uint8_t>, Error> write_servers_dat(const ServerList& list) {
    nbt::Document document;
    document.root = list.extra;
    nbt::List servers{list.servers.empty() ? nbt::TagType::End : nbt::TagType::Compound, {}};
    servers.items.reserve(list.servers.size());
    for (const auto& stored : list.servers) {
        auto compound = stored.extra;
        compound.set("name", nbt::Value{stored.entry.name});
        compound.set("ip", nbt::Value{stored.entry.ip});
        if (stored.entry.icon)
            compound.set("icon", nbt::Value{*stored.entry.icon});
        else
            compound.take("icon");
        if (stored.entry.accept_textures)
            compound.set("acceptTextures", nbt::Value{static_cast<std::int8_t>(*stored.entry.accept_textures ? 1 : 0)});
        else
            compound.take("acceptTextures");
        compound.set("hidden", nbt::Value{static_cast<std::int8_t>(stored.entry.hidden ? 1 : 0)});
        servers.items.push_back(nbt::Value{std::move(compound)});
    }
    document.root.set("servers", nbt::Value{std::move(servers)});
    auto bytes = nbt::write_document(document);
    if (!bytes)
        return std::unexpected(Error::invalid_data("servers.dat: cannot encode: " + bytes.error()));
    return std::move(*bytes);
}

std::optional<std::vector<std::uint8_t>> icon_bytes(const ServerListEntry& entry) {
    if (!entry.icon)
        return std::nullopt;
    static constexpr std::array<std::int8_t, 256> table = [] {
        std::array<std::int8_t, 256> values{};
        values.fill(-1);
        constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
        return values;
    }();
    std::string text;
    text.reserve(entry.icon->size());
    for (char c : *entry.icon)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            text.push_back(c);
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                ++padding;
                group <<= 6;
                continue;
            }
            auto value = table[static_cast<unsigned char>(c)];
            if (value < 0 || padding > 0)
                return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

}  // namespace zr_mc::server::servers_dat

namespace zr_mc::gamefiles::fsops {

namespace fs = std::filesystem;
using server::servers_dat::ServerList;

std::expected<ServerList, Error> read_server_list_blocking(const fs::path& path) {
    auto text = text::read_file(path);
    if (!text && text.error() == std::errc::no_such_file_or_directory)
        return ServerList{};
    if (!text)
        return std::unexpected(Error::io(path, text.error()));
    return server::servers_dat::read_servers_dat(std::span(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()));
}

std::expected<void, Error> write_server_list_blocking(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        return std::unexpected(Error::io(path.parent_path(), error));
    return paths::write_file_synced(path, bytes);
}

boost::asio::awaitable<std::expected<ServerList, Error>> read_server_list(fs::path path) {
    auto work = [path] { return read_server_list_blocking(path); };
    auto task = zr_rt::spawn_blocking(std::move(work));
    co_return co_await std::move(task);
}

boost::asio::awaitable<std::expected<void, Error>> write_server_list(fs::path path, ServerList list) {
    auto bytes = server::servers_dat::write_servers_dat(list);
    if (!bytes)
        co_return std::unexpected(std::move(bytes.error()));
    auto work = [path, encoded = std::move(*bytes)] { return write_server_list_blocking(path, encoded); };
    auto task = zr_rt::spawn_blocking(std::move(work));
    co_return co_await std::move(task);
}

}  // namespace zr_mc::gamefiles::fsops
