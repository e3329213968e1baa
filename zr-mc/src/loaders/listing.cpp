#include "zr_mc/loaders/listing.hpp"

#include <expat.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "../text.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_mc::loaders::listing {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* listing_log = "zr_mc::loaders::listing";

bool listing_digit(char c) { return c >= '0' && c <= '9'; }

int listing_rank(std::string_view word) {
    auto lower = text::ascii_lower(word);
    if (lower == "snapshot") return 0;
    if (lower == "a" || lower == "alpha") return 1;
    if (lower == "b" || lower == "beta") return 2;
    if (lower == "pre" || lower == "preview") return 3;
    if (lower == "rc") return 4;
    return 5;
}

std::vector<std::string_view> listing_runs(std::string_view component) {
    std::vector<std::string_view> runs;
    std::size_t at = 0;
    while (at < component.size()) {
        auto end = at + 1;
        while (end < component.size() && listing_digit(component[end]) == listing_digit(component[at])) ++end;
        runs.push_back(component.substr(at, end - at));
        at = end;
    }
    return runs;
}

int listing_compare_component(std::string_view left, std::string_view right) {
    auto a = listing_runs(left);
    auto b = listing_runs(right);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        bool digits_a = listing_digit(a[i][0]), digits_b = listing_digit(b[i][0]);
        if (digits_a && digits_b) {
            auto x = a[i].substr(std::min(a[i].find_first_not_of('0'), a[i].size()));
            auto y = b[i].substr(std::min(b[i].find_first_not_of('0'), b[i].size()));
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (int c = x.compare(y)) return c < 0 ? -1 : 1;
            if (int c = a[i].compare(b[i])) return c < 0 ? -1 : 1;
        } else if (digits_a != digits_b) {
            return digits_a ? -1 : 1;
        } else {
            auto ra = listing_rank(a[i]), rb = listing_rank(b[i]);
            if (ra != rb) return ra < rb ? -1 : 1;
            if (int c = text::ascii_lower(a[i]).compare(text::ascii_lower(b[i]))) return c < 0 ? -1 : 1;
        }
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

std::vector<std::string_view> listing_components(std::string_view part) {
    std::vector<std::string_view> components;
    std::size_t at = 0;
    while (true) {
        auto end = part.find_first_of(".-", at);
        components.push_back(part.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return components;
}

int listing_compare_dotted(std::string_view left, std::string_view right, bool zero_padding) {
    auto a = listing_components(left);
    auto b = listing_components(right);
    auto count = zero_padding ? std::max(a.size(), b.size()) : std::min(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        auto x = i < a.size() ? a[i] : std::string_view("0");
        auto y = i < b.size() ? b[i] : std::string_view("0");
        if (int c = listing_compare_component(x, y)) return c;
    }
    if (!zero_padding && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

// Splits at the first `separator`: the part before, and the part after when there is one.
std::pair<std::string_view, std::optional<std::string_view>> listing_split(std::string_view text, char separator) {
    auto at = text.find(separator);
    if (at == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, at), text.substr(at + 1)};
}

std::string_view listing_kind_name(LoaderKind kind) {
    switch (kind) {
        case LoaderKind::Vanilla: return "vanilla";
        case LoaderKind::Fabric: return "fabric";
        case LoaderKind::Quilt: return "quilt";
        case LoaderKind::Forge: return "forge";
        case LoaderKind::NeoForge: return "neoforge";
    }
    return "vanilla";
}

// The maven-metadata.xml reader's state between expat's callbacks.
struct MavenReader {
    std::vector<std::string> open;
    std::string text;
    std::vector<std::string> versions;
};

std::string listing_local_name(const char* name) {
    std::string_view full(name);
    auto colon = full.find(':');
    return std::string(colon == std::string_view::npos ? full : full.substr(colon + 1));
}

void XMLCALL listing_start(void* data, const char* name, const char**) {
    auto* reader = static_cast<MavenReader*>(data);
    reader->open.push_back(listing_local_name(name));
    reader->text.clear();
}

void XMLCALL listing_end(void* data, const char*) {
    auto* reader = static_cast<MavenReader*>(data);
    auto size = reader->open.size();
    if (size >= 2 && reader->open[size - 1] == "version" && reader->open[size - 2] == "versions") {
        auto trimmed = text::trim(reader->text);
        if (!trimmed.empty()) reader->versions.emplace_back(trimmed);
    }
    if (!reader->open.empty()) reader->open.pop_back();
    reader->text.clear();
}

void XMLCALL listing_characters(void* data, const char* characters, int length) {
    static_cast<MavenReader*>(data)->text.append(characters, static_cast<std::size_t>(length));
}

asio::awaitable<std::expected<std::string, Error>> listing_get_text(const paths::GamePaths& context, std::string url) {
    auto fetching = zr_net::client::fetch_text(*context.client, std::move(url));
    auto body = co_await std::move(fetching);
    if (!body) co_return std::unexpected(Error::from_download(body.error()));
    co_return std::move(*body);
}

asio::awaitable<std::expected<std::string, Error>> listing_get_bytes(const paths::GamePaths& context, std::string url) {
    auto fetching = zr_net::client::fetch_bytes(*context.client, std::move(url));
    auto body = co_await std::move(fetching);
    if (!body) co_return std::unexpected(Error::from_download(body.error()));
    co_return std::string(body->begin(), body->end());
}

// The kind's source, fetched and read.
asio::awaitable<std::expected<std::vector<VersionEntry>, Error>> listing_fetch_source(const LoaderEndpoints& endpoints,
                                                                                      const std::string& minecraft,
                                                                                      const paths::GamePaths& context,
                                                                                      LoaderKind kind) {
    using Result = std::expected<std::vector<VersionEntry>, Error>;
    switch (kind) {
        case LoaderKind::Vanilla: co_return std::vector<VersionEntry>{};
        case LoaderKind::Fabric:
        case LoaderKind::Quilt: {
            auto url = meta_url(kind == LoaderKind::Fabric ? endpoints.fabric_meta : endpoints.quilt_meta,
                                {"versions", "loader", minecraft});
            if (!url) co_return std::unexpected(url.error());
            auto fetching = listing_get_bytes(context, *url);
            auto body = co_await std::move(fetching);
            if (!body) {
                const auto& failure = body.error();
                // The service answers these for a game version it does not know.
                if (failure.kind == ErrorKind::Network && failure.network.kind == zr_net::error::DownloadErrorKind::Status &&
                    (failure.network.status == 400 || failure.network.status == 404))
                    co_return std::vector<VersionEntry>{};
                co_return std::unexpected(failure);
            }
            co_return parse_meta_versions(*body);
        }
        case LoaderKind::Forge: {
            using namespace asio::experimental::awaitable_operators;
            auto metadata_task = listing_get_text(context, endpoints.forge_maven_metadata);
            auto promotions_task = listing_get_bytes(context, endpoints.forge_promotions);
            // Both requests run to their end, even when the first fails early.
            auto joined = std::move(metadata_task) && std::move(promotions_task);
            auto both = co_await std::move(joined);
            auto& [metadata, promotions] = both;
            if (!metadata) co_return std::unexpected(metadata.error());
            auto texts = parse_maven_metadata(*metadata);
            if (!texts) co_return std::unexpected(texts.error());
            std::map<std::string, std::string> promos;
            if (!promotions)
                ZR_WARN(listing_log, "Forge promotions unavailable; no recommended build",
                        {"error", to_string(promotions.error())});
            else
                promos = read_promotions(*promotions);
            co_return Result(forge_versions(*texts, promos, minecraft));
        }
        case LoaderKind::NeoForge: {
            const bool legacy = minecraft == "1.20.1";
            if (!legacy && !neoforge_version_prefix(minecraft)) co_return std::vector<VersionEntry>{};
            auto fetching = listing_get_text(
                context, legacy ? endpoints.neoforge_legacy_maven_metadata : endpoints.neoforge_maven_metadata);
            auto body = co_await std::move(fetching);
            if (!body) co_return std::unexpected(body.error());
            auto texts = parse_maven_metadata(*body);
            if (!texts) co_return std::unexpected(texts.error());
            co_return Result(legacy ? neoforge_legacy_versions(*texts, minecraft) : neoforge_versions(*texts, minecraft));
        }
    }
    co_return std::vector<VersionEntry>{};
}

}  // namespace

int compare_loader_versions(std::string_view left, std::string_view right) {
    auto a = text::trim(left), b = text::trim(right);
    auto [main_a, build_a] = listing_split(a, '+');
    auto [main_b, build_b] = listing_split(b, '+');
    auto [release_a, pre_a] = listing_split(main_a, '-');
    auto [release_b, pre_b] = listing_split(main_b, '-');
    if (int c = listing_compare_dotted(release_a, release_b, true)) return c;
    if (pre_a.has_value() != pre_b.has_value()) return pre_a ? -1 : 1;
    if (pre_a)
        if (int c = listing_compare_dotted(*pre_a, *pre_b, false)) return c;
    if (build_a.has_value() != build_b.has_value()) return build_a ? 1 : -1;
    if (build_a)
        if (int c = listing_compare_dotted(*build_a, *build_b, false)) return c;
    if (int c = left.compare(right)) return c < 0 ? -1 : 1;
    return 0;
}

std::expected<std::vector<VersionEntry>, Error> parse_meta_versions(std::string_view body) {
    auto document = Json::parse(body.begin(), body.end(), nullptr, false);
    if (document.is_discarded() || !document.is_array())
        return std::unexpected(Error::invalid_json("loader version list", "expected a JSON array"));
    std::vector<VersionEntry> entries;
    for (const auto& element : document) {
        if (!element.is_object()) continue;
        auto loader = element.find("loader");
        if (loader == element.end() || !loader->is_object()) continue;
        auto version = loader->find("version");
        if (version == loader->end() || !version->is_string()) continue;
        auto stable = loader->find("stable");
        if (stable != loader->end() && !stable->is_boolean() && !stable->is_null()) continue;
        auto trimmed = std::string(text::trim(version->get<std::string>()));
        if (trimmed.empty()) continue;
        bool is_stable = stable != loader->end() && stable->is_boolean() ? stable->get<bool>()
                                                                         : trimmed.find('-') == std::string::npos;
        entries.push_back({trimmed, is_stable, false, std::nullopt});
    }
    return finish_version_list(std::move(entries), true);
}

std::expected<std::vector<std::string>, Error> parse_maven_metadata(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                          &XML_ParserFree);
    if (!parser) return std::unexpected(Error::invalid_data("maven-metadata.xml: out of memory"));
    MavenReader reader;
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), listing_start, listing_end);
    XML_SetCharacterDataHandler(parser.get(), listing_characters);
    if (XML_Parse(parser.get(), text.data(), static_cast<int>(std::min<std::size_t>(text.size(), INT32_MAX)), 1) ==
        XML_STATUS_ERROR)
        return std::unexpected(Error::invalid_data(std::string("maven-metadata.xml: ") +
                                                   XML_ErrorString(XML_GetErrorCode(parser.get())) + " at line " +
                                                   std::to_string(XML_GetCurrentLineNumber(parser.get()))));
    return reader.versions;
}

std::map<std::string, std::string> read_promotions(std::string_view body) {
    auto refuse = [](std::string message) {
        ZR_WARN(listing_log, "ignoring unreadable Forge promotions",
                {"error", to_string(Error::invalid_json("Forge promotions", std::move(message)))});
        return std::map<std::string, std::string>{};
    };
    auto document = Json::parse(body.begin(), body.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) return refuse("expected a JSON object");
    auto promos = document.find("promos");
    if (promos == document.end() || !promos->is_object()) return refuse("missing field `promos`");
    std::map<std::string, std::string> map;
    for (const auto& [key, value] : promos->items()) {
        if (!value.is_string()) return refuse("a promotion that is not text");
        map[key] = value.get<std::string>();
    }
    return map;
}

std::vector<VersionEntry> forge_versions(const std::vector<std::string>& texts,
                                         const std::map<std::string, std::string>& promotions,
                                         std::string_view minecraft) {
    std::optional<std::string> recommended;
    if (auto found = promotions.find(std::string(minecraft) + "-recommended"); found != promotions.end())
        recommended = found->second;
    std::vector<VersionEntry> entries;
    for (const auto& text : texts) {
        if (text.size() <= minecraft.size() || !text.starts_with(minecraft) || text[minecraft.size()] != '-') continue;
        auto rest = std::string_view(text).substr(minecraft.size() + 1);
        if (rest.empty()) continue;
        std::string version;
        bool stable = false;
        if (rest.find('-') == std::string_view::npos) {
            version = rest;
            stable = true;
        } else {
            auto [head, tail] = listing_split(rest, '-');
            if (head.empty()) continue;
            version = head;
            stable = *tail == minecraft ||
                     (!tail->empty() && listing_digit(tail->front()) && tail->find('.') != std::string_view::npos);
        }
        VersionEntry entry{version, stable, recommended && *recommended == version, text};
        auto same = std::find_if(entries.begin(), entries.end(), [&](const VersionEntry& e) { return e.version == version; });
        if (same == entries.end()) entries.push_back(std::move(entry));
        else if (!same->stable && entry.stable) *same = std::move(entry);
    }
    return finish_version_list(std::move(entries), false);
}

std::optional<NeoForgePrefix> neoforge_version_prefix(std::string_view minecraft) {
    auto [main, suffix] = listing_split(minecraft, '-');
    std::vector<std::uint32_t> parts;
    std::size_t at = 0;
    while (true) {
        auto end = main.find('.', at);
        auto part = main.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (part.empty() || part.front() == '+') return std::nullopt;
        auto number = text::parse_u32(part);
        if (!number) return std::nullopt;
        parts.push_back(*number);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    const auto third = parts.size() == 3 ? parts[2] : 0u;
    if (parts[0] == 1) {
        if (suffix) return std::nullopt;
        if (parts[1] < 20 || (parts[1] == 20 && third < 2)) return std::nullopt;
        return NeoForgePrefix{std::to_string(parts[1]) + "." + std::to_string(third) + ".", std::nullopt};
    }
    if (parts[0] < 24) return std::nullopt;
    return NeoForgePrefix{std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(third) + ".",
                          suffix ? std::optional<std::string>(*suffix) : std::nullopt};
}

bool neoforge_version_fits(std::string_view version, const NeoForgePrefix& prefix) {
    auto [main, build] = listing_split(version, '+');
    if (!main.starts_with(prefix.prefix)) return false;
    if (!prefix.suffix) return !build.has_value();
    return build && *build == *prefix.suffix;
}

std::vector<VersionEntry> neoforge_versions(const std::vector<std::string>& texts, std::string_view minecraft) {
    auto prefix = neoforge_version_prefix(minecraft);
    if (!prefix) return {};
    std::vector<VersionEntry> entries;
    for (const auto& text : texts)
        if (neoforge_version_fits(text, *prefix))
            entries.push_back({text, text.find('-') == std::string::npos, false, std::nullopt});
    return finish_version_list(std::move(entries), true);
}

std::vector<VersionEntry> neoforge_legacy_versions(const std::vector<std::string>& texts, std::string_view minecraft) {
    std::vector<VersionEntry> entries;
    for (const auto& text : texts) {
        if (text.size() <= minecraft.size() + 1 || !text.starts_with(minecraft) || text[minecraft.size()] != '-') continue;
        auto version = text.substr(minecraft.size() + 1);
        entries.push_back({version, version.find('-') == std::string::npos, false, text});
    }
    return finish_version_list(std::move(entries), true);
}

std::vector<VersionEntry> finish_version_list(std::vector<VersionEntry> entries, bool mark_recommended) {
    std::vector<VersionEntry> unique;
    for (auto& entry : entries)
        if (std::none_of(unique.begin(), unique.end(), [&](const VersionEntry& e) { return e.version == entry.version; }))
            unique.push_back(std::move(entry));
    std::stable_sort(unique.begin(), unique.end(), [](const VersionEntry& a, const VersionEntry& b) {
        return compare_loader_versions(a.version, b.version) > 0;
    });
    if (mark_recommended)
        if (auto first = std::find_if(unique.begin(), unique.end(), [](const VersionEntry& e) { return e.stable; });
            first != unique.end())
            first->recommended = true;
    return unique;
}

std::string cached_loader_versions_text(const std::vector<VersionEntry>& entries) {
    std::string out = R"({"format":1,"versions":[)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        if (i) out += ',';
        out += R"({"version":)" + Json(entry.version).dump(-1, ' ', false, Json::error_handler_t::replace) + R"(,"stable":)" + (entry.stable ? "true" : "false") +
               R"(,"recommended":)" + (entry.recommended ? "true" : "false");
        if (entry.maven) out += R"(,"maven":)" + Json(*entry.maven).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += '}';
    }
    out += "]}";
    return out;
}

std::optional<std::vector<VersionEntry>> parse_cached_loader_versions(std::string_view text) {
    auto parsed = zr_json::parse_strict(text);
    if (!parsed) return std::nullopt;
    const auto& document = *parsed;
    if (!document.is_object()) return std::nullopt;
    auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer() || format->get<std::int64_t>() != 1) return std::nullopt;
    auto versions = document.find("versions");
    if (versions == document.end() || !versions->is_array()) return std::nullopt;
    std::vector<VersionEntry> entries;
    for (const auto& item : *versions) {
        if (!item.is_object()) return std::nullopt;
        auto version = item.find("version");
        auto stable = item.find("stable");
        auto recommended = item.find("recommended");
        if (version == item.end() || !version->is_string() || stable == item.end() || !stable->is_boolean() ||
            recommended == item.end() || !recommended->is_boolean())
            return std::nullopt;
        VersionEntry entry{version->get<std::string>(), stable->get<bool>(), recommended->get<bool>(), std::nullopt};
        if (auto maven = item.find("maven"); maven != item.end() && !maven->is_null()) {
            if (!maven->is_string()) return std::nullopt;
            entry.maven = maven->get<std::string>();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::expected<void, Error> write_cached_loader_versions(const fs::path& path, const std::vector<VersionEntry>& entries) {
    return paths::write_file_atomic(path, std::string_view(cached_loader_versions_text(entries)));
}

std::expected<fs::path, Error> loader_cache_path(const fs::path& data_dir, LoaderKind kind, std::string_view minecraft) {
    auto checked = check_component(minecraft);
    if (!checked) return std::unexpected(checked.error());
    return data_dir / "meta" / "loaders" / std::string(listing_kind_name(kind)) / (std::string(minecraft) + ".json");
}

std::expected<std::string, Error> meta_url(std::string_view base, const std::vector<std::string>& segments) {
    auto scheme_end = base.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0)
        return std::unexpected(Error::invalid_data("meta URL `" + std::string(base) + "`: not an absolute address"));
    std::string url(base);
    if (auto query = url.find_first_of("?#", scheme_end + 3); query != std::string::npos)
        return std::unexpected(Error::invalid_data("meta URL `" + std::string(base) + "` cannot have a path"));
    if (url.ends_with('/')) url.pop_back();
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const auto& segment : segments) {
        if (segment == "." || segment == "..") continue;
        url += '/';
        for (unsigned char c : segment) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         std::string_view("-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
            if (plain) {
                url += static_cast<char>(c);
            } else {
                url += '%';
                url += hex[c >> 4];
                url += hex[c & 15];
            }
        }
    }
    return url;
}

asio::awaitable<std::optional<std::vector<VersionEntry>>> read_cached_loader_versions(std::string minecraft,
                                                                                      const paths::GamePaths& context,
                                                                                      LoaderKind kind) {
    auto path = loader_cache_path(context.data_dir, kind, minecraft);
    if (!path) co_return std::nullopt;
    auto reading = zr_rt::spawn_blocking([file = *path]() -> std::optional<std::vector<VersionEntry>> {
        auto text = text::read_file(file);
        if (!text) return std::nullopt;
        return parse_cached_loader_versions(*text);
    });
    co_return co_await std::move(reading);
}

asio::awaitable<std::expected<std::vector<VersionEntry>, Error>> fetch_loader_versions(LoaderEndpoints endpoints,
                                                                                       std::string minecraft,
                                                                                       const paths::GamePaths& context,
                                                                                       LoaderKind kind) {
    if (kind == LoaderKind::Vanilla) co_return std::vector<VersionEntry>{};
    if (auto checked = check_component(minecraft); !checked) co_return std::unexpected(checked.error());
    auto fetching = listing_fetch_source(endpoints, minecraft, context, kind);
    auto listed = co_await std::move(fetching);
    const std::string kind_name(listing_kind_name(kind));
    if (listed) {
        auto path = loader_cache_path(context.data_dir, kind, minecraft);
        auto writing = zr_rt::spawn_blocking(
            [file = *path, entries = *listed] { return write_cached_loader_versions(file, entries); });
        if (auto written = co_await std::move(writing); !written)
            ZR_WARN(listing_log, "could not cache the loader version list", {"error", to_string(written.error())},
                    {"kind", kind_name}, {"mc", minecraft});
        co_return std::move(*listed);
    }
    auto caching = read_cached_loader_versions(minecraft, context, kind);
    if (auto cached = co_await std::move(caching)) {
        ZR_WARN(listing_log, "loader version list fetch failed, using the cached copy",
                {"error", to_string(listed.error())}, {"kind", kind_name}, {"mc", minecraft});
        co_return std::move(*cached);
    }
    if (listed.error().is_network()) co_return std::unexpected(Error::offline());
    co_return std::unexpected(listed.error());
}

asio::awaitable<std::expected<std::vector<LoaderVersion>, Error>> loader_versions(const paths::GamePaths& context,
                                                                                  std::string minecraft, LoaderKind kind) {
    auto trimmed = std::string(text::trim(minecraft));
    auto fetching = fetch_loader_versions(context.servers.loaders, trimmed, context, kind);
    auto listed = co_await std::move(fetching);
    if (!listed) co_return std::unexpected(listed.error());
    std::vector<LoaderVersion> versions;
    versions.reserve(listed->size());
    for (auto& entry : *listed) versions.push_back({std::move(entry.version), entry.stable, entry.recommended});
    co_return versions;
}

}  // namespace zr_mc::loaders::listing
