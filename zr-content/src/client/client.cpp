#include "zr_content/client/client.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "zr_mc/text.hpp"
#include "read_support.hpp"
#include "text.hpp"
#include "zr_content/model/pack_check.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_net/client.hpp"
#include "zr_net/hash.hpp"
#include "zr_net/request.hpp"
#include "zr_rt/runtime.hpp"

namespace zr_content::client {
namespace fs = std::filesystem;
namespace asio = boost::asio;
using zr_json::Json;

namespace {

constexpr std::string_view kLogTarget = "zr_content::client";
constexpr std::uint64_t kIndexLimit = 4ull * 1024 * 1024;
constexpr std::uint64_t kSignatureLimit = 16ull * 1024;
constexpr std::uint64_t kDocumentLimit = 64ull * 1024 * 1024;
constexpr std::chrono::milliseconds kDocumentTimeout{30'000};

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha256);
    hasher.update(bytes);
    return zr_net::hash::hex_digest(std::move(hasher));
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> bytes_copy(std::string_view text) { return {text.begin(), text.end()}; }

std::optional<std::string> normal_digest(std::string_view sha256) { return text::folded_hex(sha256, 64); }

// An ETag kept only when it is visible ASCII (and tabs).
std::optional<std::string> usable_etag(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    for (unsigned char c : *value)
        if (!(c == '\t' || (c >= 32 && c <= 126))) return std::nullopt;
    return value;
}

bool valid_utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xe ? 3 : (byte >> 3) == 0x1e ? 4 : 0;
        if (length == 0 || at + length > text.size()) return false;
        std::uint32_t c = length == 1 ? byte : byte & (0x7f >> length);
        for (std::size_t i = 1; i < length; ++i) {
            auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0) != 0x80) return false;
            c = (c << 6) | (next & 0x3f);
        }
        if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10ffff)) ||
            (c >= 0xd800 && c <= 0xdfff))
            return false;
        at += length;
    }
    return true;
}

Timestamp now_timestamp() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return Timestamp{seconds.count(), static_cast<std::uint32_t>(nanos.count())};
}

zr_json::Read<std::set<std::string>> read_digest_set(const Json& value) {
    if (!value.is_array()) return std::unexpected(zr_json::invalid_type(value, "a sequence"));
    std::set<std::string> digests;
    for (const auto& entry : value) {
        auto text = zr_json::read_string(entry);
        if (!text) return std::unexpected(text.error());
        digests.insert(std::move(*text));
    }
    return digests;
}

zr_json::Read<Retained> read_retained(const Json& value) {
    constexpr std::string_view keys[] = {"docs", "media", "overlay"};
    auto source = zr_json::RecordSource::open(value, "Retained", 3);
    if (!source) return std::unexpected(source.error());
    if (auto repeated = source->repeated(keys)) return std::unexpected(*repeated);
    Retained retained;
    if (auto failure = read_support::member(*source, "docs", 0, read_digest_set, retained.docs)) return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "media", 1, read_digest_set, retained.media))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "overlay", 2, read_digest_set, retained.overlay))
        return std::unexpected(*failure);
    return retained;
}

zr_json::Read<std::map<std::string, std::string>> read_etags(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "a map"));
    std::map<std::string, std::string> etags;
    for (const auto& [key, entry] : value.items()) {
        auto text = zr_json::read_string(entry);
        if (!text) return std::unexpected(text.error());
        etags[key] = std::move(*text);
    }
    return etags;
}

zr_json::Read<Timestamp> read_timestamp_value(const Json& value) {
    auto text = zr_json::read_string(value);
    if (!text) return std::unexpected(text.error());
    auto instant = parse_timestamp(*text);
    if (!instant) return std::unexpected(zr_json::invalid_value("string \"" + *text + "\"", "an RFC 3339 timestamp"));
    return *instant;
}

void write_set(zr_json::Writer& out, std::string_view key, const std::set<std::string>& digests) {
    out.key(key);
    out.begin_array();
    for (const auto& digest : digests) out.string(digest);
    out.end_array();
}

// The schema of the news document: the array form is schema 1; the object form needs
// `items` (an array) and gives its `schema`, 1 when absent.
std::expected<std::uint32_t, std::string> news_schema(const Json& news) {
    if (news.is_array()) return 1u;
    if (!news.is_object()) return std::unexpected(zr_json::invalid_type(news, "a sequence or struct NewsDocument"));
    auto items = news.find("items");
    if (items == news.end()) return std::unexpected(zr_json::missing_field("items"));
    if (!items->is_array()) return std::unexpected(zr_json::invalid_type(*items, "a sequence"));
    auto schema = news.find("schema");
    if (schema == news.end()) return 1u;
    return zr_json::read_u32(*schema);
}

}  // namespace

// ---- Retained and the cache state -------------------------------------------------------

Retained Retained::collect(const RootIndex& index) {
    Retained retained;
    auto keep = [&retained](const DocRef& reference) {
        retained.docs.insert(zr_mc::text::ascii_lower(text::trim_unicode(reference.sha256)));
    };
    keep(index.config);
    keep(index.news);
    for (const auto& pack : index.packs) keep(pack.manifest);
    for (const auto* optional : {&index.mod_sets, &index.item_art, &index.chat_emojis})
        if (*optional) keep(**optional);
    if (index.overlay) {
        auto overlay = zr_json::parse_strict(*index.overlay, {zr_json::RepeatedKeys::LastWins});
        if (overlay && overlay->is_object()) {
            auto jars = overlay->find("jars");
            if (jars != overlay->end() && jars->is_array()) {
                for (const auto& jar : *jars) {
                    if (!jar.is_object() || !jar.contains("file") || !jar["file"].is_object()) continue;
                    const auto& file = jar["file"];
                    if (auto sha = file.find("sha256"); sha != file.end() && sha->is_string())
                        if (auto digest = normal_digest(sha->get<std::string>())) retained.overlay.insert(*digest);
                }
            }
        }
    }
    return retained;
}

Retained Retained::joined(const Retained& other) const {
    Retained both = *this;
    both.docs.insert(other.docs.begin(), other.docs.end());
    both.media.insert(other.media.begin(), other.media.end());
    both.overlay.insert(other.overlay.begin(), other.overlay.end());
    return both;
}

std::expected<CacheState, Error> read_cache_state(std::string_view text) {
    auto fail = [](std::string message) { return std::unexpected(Error::json("current.json", std::move(message))); };
    // A key repeated in a record is refused; in `etags` the last one counts.
    zr_json::RepeatedKeyLog repeated_keys;
    auto document = zr_json::parse_strict(text, {zr_json::RepeatedKeys::RefuseKnown}, &repeated_keys);
    if (!document) return fail(document.error().message);
    zr_json::RepeatedKeyScope scope(repeated_keys);
    constexpr std::string_view keys[] = {"index", "signature", "mirrorUsed", "fetchedAt", "etags", "previous"};
    auto source = zr_json::RecordSource::open(*document, "CacheState", 6);
    if (!source) return fail(source.error());
    if (auto repeated = source->repeated(keys)) return fail(*repeated);
    CacheState state;
    bool has_index = false, has_signature = false, has_mirror = false, has_fetched = false;
    using read_support::member;
    std::optional<std::string> failure;
    if ((failure = member(*source, "index", 0, zr_json::read_string, state.index, &has_index)) ||
        (failure = member(*source, "signature", 1, read_signature_value, state.signature, &has_signature)) ||
        (failure = member(*source, "mirrorUsed", 2, zr_json::read_string, state.mirror_used, &has_mirror)) ||
        (failure = member(*source, "fetchedAt", 3, read_timestamp_value, state.fetched_at, &has_fetched)) ||
        (failure = member(*source, "etags", 4, read_etags, state.etags)) ||
        (failure = member(*source, "previous", 5, read_retained, state.previous)))
        return fail(*failure);
    if (!has_index) return fail(zr_json::missing_field("index"));
    if (!has_signature) return fail(zr_json::missing_field("signature"));
    if (!has_mirror) return fail(zr_json::missing_field("mirrorUsed"));
    if (!has_fetched) return fail(zr_json::missing_field("fetchedAt"));
    return state;
}

std::string write_cache_state(const CacheState& state) {
    zr_json::Writer out(zr_json::Layout::Pretty);
    out.begin_object();
    out.key("index");
    out.string(state.index);
    out.key("signature");
    write_signature_file(out, state.signature);
    out.key("mirrorUsed");
    out.string(state.mirror_used);
    out.key("fetchedAt");
    out.string(format_timestamp(state.fetched_at));
    out.key("etags");
    out.begin_object();
    for (const auto& [mirror, etag] : state.etags) {
        out.key(mirror);
        out.string(etag);
    }
    out.end_object();
    out.key("previous");
    out.begin_object();
    write_set(out, "docs", state.previous.docs);
    write_set(out, "media", state.previous.media);
    write_set(out, "overlay", state.previous.overlay);
    out.end_object();
    out.end_object();
    return std::move(out).text() + "\n";
}

std::expected<Documents, Error> read_documents(const RootIndex& index, std::span<const std::uint8_t> config,
                                               std::span<const std::uint8_t> news) {
    std::string_view config_text(reinterpret_cast<const char*>(config.data()), config.size());
    std::string_view news_text(reinterpret_cast<const char*>(news.data()), news.size());
    auto config_document = zr_json::parse_strict(config_text);
    if (!config_document) return std::unexpected(Error::json(index.config.path, config_document.error().message));
    if (!config_document->is_object())
        return std::unexpected(Error::json(index.config.path, zr_json::invalid_type(*config_document, "struct LauncherConfig")));
    std::uint32_t config_schema = 1;
    if (auto schema = config_document->find("schema"); schema != config_document->end()) {
        auto read = zr_json::read_u32(*schema);
        if (!read) return std::unexpected(Error::json(index.config.path, read.error()));
        config_schema = *read;
    }
    if (config_schema != 1) return std::unexpected(Error::unsupported_schema("launcher config", config_schema, 1));
    auto news_document = zr_json::parse_strict(news_text);
    if (!news_document) return std::unexpected(Error::json(index.news.path, news_document.error().message));
    auto schema = news_schema(*news_document);
    if (!schema) return std::unexpected(Error::json(index.news.path, schema.error()));
    if (*schema != 1) return std::unexpected(Error::unsupported_schema("news feed", *schema, 1));
    return Documents{std::string(config_text), std::string(news_text)};
}

// ---- Addresses ----------------------------------------------------------------------------

std::expected<std::string, Error> read_mirror(std::string_view mirror_text) {
    auto trimmed = std::string(text::trim_unicode(mirror_text));
    auto parsed = boost::urls::parse_uri(trimmed);
    if (!parsed) return std::unexpected(Error::invalid("bad mirror URL " + trimmed + ": " + parsed.error().message()));
    boost::urls::url url = *parsed;
    if (url.scheme_id() != boost::urls::scheme::http && url.scheme_id() != boost::urls::scheme::https)
        return std::unexpected(Error::invalid("mirror " + trimmed + " is not HTTP(S)"));
    url.remove_query();
    url.remove_fragment();
    if (!url.encoded_path().ends_with("/")) url.set_encoded_path(std::string(url.encoded_path()) + "/");
    return std::string(url.buffer());
}

std::expected<std::string, Error> content_url(std::string_view mirror, std::string_view relative,
                                              const std::optional<std::string>& tag) {
    auto base = boost::urls::parse_absolute_uri(mirror);
    if (!base) return std::unexpected(Error::invalid("bad content URL: " + base.error().message()));
    auto reference = boost::urls::parse_relative_ref(relative);
    if (!reference) return std::unexpected(Error::invalid("bad content URL: " + reference.error().message()));
    boost::urls::url joined;
    if (auto resolved = boost::urls::resolve(*base, *reference, joined); !resolved)
        return std::unexpected(Error::invalid("bad content URL: " + resolved.error().message()));
    if (tag) joined.set_query("t=" + *tag);
    return std::string(joined.buffer());
}

std::vector<std::string> mirror_order(const std::vector<std::string>& mirrors, const std::optional<std::string>& preferred) {
    if (!preferred) return mirrors;
    std::vector<std::string> order{*preferred};
    for (const auto& mirror : mirrors)
        if (mirror != *preferred) order.push_back(mirror);
    return order;
}

fs::path cached_doc_path(const fs::path& cache_folder, std::string_view digest) {
    return cache_folder / "docs" / (std::string(digest) + ".json");
}

bool cache_state_present(const fs::path& cache_folder) {
    std::error_code code;
    return fs::is_regular_file(cache_folder / "current.json", code) && !code;
}

std::expected<std::uint64_t, Error> prune_cache_dir(const fs::path& folder, const std::set<std::string>& keep) {
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    if (code == std::errc::no_such_file_or_directory) return 0;
    if (code) return std::unexpected(Error::io(folder, code));
    std::uint64_t removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (auto at = entries; at != fs::directory_iterator(); at.increment(code)) {
        if (code) return std::unexpected(Error::io(folder, code));
        const auto& path = at->path();
        const auto name = path.filename().string();
        bool remove = false;
        if (name.ends_with(".part") || name.ends_with(".tmp")) {
            std::error_code time_code;
            auto modified = fs::last_write_time(path, time_code);
            remove = !time_code && modified <= now && now - modified > std::chrono::seconds(86'400);
        } else {
            auto stem = std::string_view(name).substr(0, name.find('.'));
            remove = text::folded_hex(stem, 64).has_value() && !keep.contains(std::string(stem));
        }
        if (!remove) continue;
        std::error_code remove_code;
        if (fs::remove(path, remove_code))
            ++removed;
        else if (remove_code)
            ZR_DEBUG(kLogTarget, "could not remove a cached file", {"path", path}, {"error", remove_code.message()});
    }
    if (code) return std::unexpected(Error::io(folder, code));
    return removed;
}

// ---- The client -----------------------------------------------------------------------------

ContentClient::ContentClient(ClientSettings settings, std::shared_ptr<const zr_net::client::HttpClient> http)
    : settings_(std::move(settings)), http_(std::move(http)), refresh_lock_(std::make_shared<fsutil::AsyncLock>()) {}

std::expected<std::shared_ptr<ContentClient>, Error> ContentClient::create(
    ClientSettings settings, std::shared_ptr<const zr_net::client::HttpClient> http) {
    if (settings.mirrors.empty()) return std::unexpected(Error::invalid("at least one mirror is required"));
    std::vector<std::string> mirrors;
    for (const auto& text : settings.mirrors) {
        auto mirror = read_mirror(text);
        if (!mirror) return std::unexpected(mirror.error());
        mirrors.push_back(std::move(*mirror));
    }
    settings.mirrors = std::move(mirrors);
    if (settings.keys.empty()) return std::unexpected(Error::invalid_key("at least one trusted key is required"));
    return std::shared_ptr<ContentClient>(new ContentClient(std::move(settings), std::move(http)));
}

namespace {

// The answer's head, or the transport failure as the content error.
asio::awaitable<std::expected<zr_net::client::Response, Error>> send_get(const zr_net::client::HttpClient& http,
                                                                         zr_net::request::Request request) {
    auto url = request.url;
    auto sending = http.send(request);
    auto sent = co_await std::move(sending);
    if (!sent) co_return std::unexpected(Error::from_net(zr_net::error::DownloadError::request(url, std::move(sent.error()))));
    co_return std::move(*sent);
}

// The body of a 2xx answer, refused once it passes `limit` bytes (at once when the answer
// announces more); any other status is the status error.
asio::awaitable<std::expected<std::vector<std::uint8_t>, Error>> read_limited(zr_net::client::Response response,
                                                                              const std::string& url, std::uint64_t limit) {
    if (response.status() < 200 || response.status() > 299)
        co_return std::unexpected(Error::from_net(zr_net::error::DownloadError::http_status(url, response.status())));
    auto too_large = [&] { return Error::invalid(url + " is larger than " + std::to_string(limit) + " bytes"); };
    if (auto length = response.content_length(); length && *length > limit) co_return std::unexpected(too_large());
    std::vector<std::uint8_t> body;
    for (;;) {
        auto reading = response.next_chunk();
        auto chunk = co_await std::move(reading);
        if (!chunk) co_return std::unexpected(Error::from_net(zr_net::error::DownloadError::request(url, std::move(chunk.error()))));
        if (!*chunk) break;
        if (body.size() + (*chunk)->size() > limit) co_return std::unexpected(too_large());
        body.insert(body.end(), (*chunk)->begin(), (*chunk)->end());
        response.recycle(std::move(**chunk));
    }
    co_return body;
}

}  // namespace

asio::awaitable<std::expected<std::vector<std::uint8_t>, Error>> ContentClient::limited_get(
    std::string url, std::chrono::milliseconds timeout, std::uint64_t limit) {
    auto request = zr_net::request::Request::get(url);
    request.timeout = timeout;
    auto sending = send_get(*http_, std::move(request));
    auto response = co_await std::move(sending);
    if (!response) co_return std::unexpected(response.error());
    auto reading = read_limited(std::move(*response), url, limit);
    co_return co_await std::move(reading);
}

asio::awaitable<std::expected<ContentClient::IndexFetch, Error>> ContentClient::get_index(
    std::string mirror, std::optional<std::string> etag, std::optional<std::string> tag) {
    auto url = content_url(mirror, "index.json", tag);
    if (!url) co_return std::unexpected(url.error());
    auto request = zr_net::request::Request::get(*url);
    request.timeout = settings_.request_timeout;
    request.if_none_match = etag;
    auto sending = send_get(*http_, std::move(request));
    auto response = co_await std::move(sending);
    if (!response) co_return std::unexpected(response.error());
    if (response->status() == 304) co_return IndexFetch{true, {}, std::nullopt};
    auto answered_etag = usable_etag(response->header("etag"));
    auto reading = read_limited(std::move(*response), *url, kIndexLimit);
    auto body = co_await std::move(reading);
    if (!body) co_return std::unexpected(body.error());
    co_return IndexFetch{false, std::move(*body), std::move(answered_etag)};
}

asio::awaitable<std::expected<ContentClient::IndexCheck, Error>> ContentClient::verify_index(
    std::string mirror, std::vector<std::uint8_t> body, std::optional<std::string> etag, const LoadedCache* cache,
    std::optional<std::string> tag) {
    if (cache && std::equal(body.begin(), body.end(), cache->state.index.begin(), cache->state.index.end()))
        co_return IndexCheck{true, etag, std::nullopt};
    auto url = content_url(mirror, "index.json.sig", tag);
    if (!url) co_return std::unexpected(url.error());
    auto fetching = limited_get(*url, settings_.request_timeout, kSignatureLimit);
    auto signature_bytes = co_await std::move(fetching);
    if (!signature_bytes) co_return std::unexpected(signature_bytes.error());
    auto signature = read_signature_file(
        std::string_view(reinterpret_cast<const char*>(signature_bytes->data()), signature_bytes->size()), "index.json.sig");
    if (!signature) co_return std::unexpected(signature.error());
    if (auto verified = signing::verify(settings_.keys, body, *signature); !verified)
        co_return std::unexpected(verified.error());
    std::string text(body.begin(), body.end());
    if (!valid_utf8(text)) co_return std::unexpected(Error::invalid("index.json is not valid UTF-8"));
    auto index = RootIndex::read(text);
    if (!index) co_return std::unexpected(index.error());
    if (auto valid = index->validate(); !valid) co_return std::unexpected(valid.error());
    if (cache) {
        if (index->sequence < cache->index.sequence)
            co_return std::unexpected(Error::rollback(index->sequence, cache->index.sequence));
        if (index->sequence == cache->index.sequence)
            co_return std::unexpected(
                Error::invalid("index sequence " + std::to_string(index->sequence) + " was reused for different content"));
    }
    co_return IndexCheck{false, std::nullopt, FetchedIndex{std::move(text), std::move(*signature), std::move(*index), etag}};
}

asio::awaitable<std::expected<std::optional<std::vector<std::uint8_t>>, Error>> ContentClient::read_cached_document(
    DocRef reference) {
    auto digest = normal_digest(reference.sha256);
    if (!digest) co_return std::optional<std::vector<std::uint8_t>>{};
    auto path = cached_doc_path(settings_.cache_folder, *digest);
    auto reading = fsutil::read_optional(path);
    auto bytes = co_await std::move(reading);
    if (!bytes) co_return std::unexpected(bytes.error());
    if (!*bytes) co_return std::optional<std::vector<std::uint8_t>>{};
    if (sha256_hex(**bytes) == *digest) co_return std::move(*bytes);
    ZR_WARN(kLogTarget, "cached document is corrupt; dropping it", {"path", path});
    std::error_code ignored;
    fs::remove(path, ignored);
    co_return std::optional<std::vector<std::uint8_t>>{};
}

asio::awaitable<std::expected<std::vector<std::uint8_t>, Error>> ContentClient::fetch_document(
    DocRef reference, std::optional<std::string> preferred) {
    if (auto checked = check_doc_ref(reference); !checked) co_return std::unexpected(checked.error());
    const auto digest = *normal_digest(reference.sha256);
    if (reference.size > kDocumentLimit) co_return std::unexpected(Error::invalid(reference.path + " is too large"));
    auto cached_read = read_cached_document(reference);
    auto cached = co_await std::move(cached_read);
    if (!cached) co_return std::unexpected(cached.error());
    if (*cached) co_return std::move(**cached);

    const auto timeout = std::max(settings_.request_timeout, kDocumentTimeout);
    std::optional<Error> unreachable, other;
    for (const auto& mirror : mirror_order(settings_.mirrors, preferred)) {
        auto url = content_url(mirror, reference.path, std::nullopt);
        if (!url) co_return std::unexpected(Error::invalid("bad document URL: " + url.error().text.substr(17)));
        auto fetching = limited_get(*url, timeout, reference.size);
        auto body = co_await std::move(fetching);
        if (!body) {
            if (body.error().is_offline())
                unreachable = std::move(body.error());
            else if (!other)
                other = std::move(body.error());
            continue;
        }
        auto actual = sha256_hex(*body);
        if (body->size() != reference.size || actual != digest) {
            if (!other) other = Error::integrity(*url, digest, actual);
            continue;
        }
        auto writing = fsutil::write_atomic(cached_doc_path(settings_.cache_folder, digest), *body);
        if (auto written = co_await std::move(writing); !written)
            ZR_WARN(kLogTarget, "could not cache a content document", {"error", to_string(written.error())});
        co_return std::move(*body);
    }
    if (other) co_return std::unexpected(std::move(*other));
    if (unreachable) co_return std::unexpected(std::move(*unreachable));
    co_return std::unexpected(Error::offline(reference.path));
}

asio::awaitable<std::expected<model::manifest::PackManifest, Error>> ContentClient::pack_manifest(PackRef pack) {
    auto fetching = fetch_document(pack.manifest, std::nullopt);
    auto bytes = co_await std::move(fetching);
    if (!bytes) co_return std::unexpected(bytes.error());
    auto manifest = model::manifest::parse_pack_manifest(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), pack.manifest.path);
    if (!manifest) co_return std::unexpected(manifest.error());
    if (auto checked = model::pack_check::check_pack_manifest(*manifest); !checked) co_return std::unexpected(checked.error());
    co_return std::move(*manifest);
}

asio::awaitable<std::expected<Documents, Error>> ContentClient::fetch_documents(const RootIndex& index, std::string mirror) {
    using namespace asio::experimental::awaitable_operators;
    // Both at once; the first failure ends the step.
    auto config_task = fetch_document(index.config, mirror);
    auto news_task = fetch_document(index.news, mirror);
    auto both = co_await (std::move(config_task) && std::move(news_task));
    auto& [config, news] = both;
    if (!config) co_return std::unexpected(config.error());
    if (!news) co_return std::unexpected(news.error());
    co_return read_documents(index, *config, *news);
}

// ---- The cache --------------------------------------------------------------------------------

asio::awaitable<std::expected<std::optional<LoadedCache>, Error>> ContentClient::load_cache() {
    auto reading = fsutil::read_optional(settings_.cache_folder / "current.json");
    auto bytes = co_await std::move(reading);
    if (!bytes) co_return std::unexpected(bytes.error());
    if (!*bytes) co_return std::optional<LoadedCache>{};
    auto state = read_cache_state(std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
    if (!state) co_return std::unexpected(state.error());
    if (auto verified = signing::verify(settings_.keys, bytes_of(state->index), state->signature); !verified)
        co_return std::unexpected(verified.error());
    auto index = RootIndex::read(state->index);
    if (!index) co_return std::unexpected(index.error());
    if (auto valid = index->validate(); !valid) co_return std::unexpected(valid.error());
    LoadedCache loaded{std::move(*state), std::move(*index), std::nullopt};

    auto config_read = read_cached_document(loaded.index.config);
    auto config = co_await std::move(config_read);
    std::optional<Error> incomplete;
    if (!config)
        incomplete = config.error();
    else if (!*config)
        incomplete = Error::no_cache();
    if (!incomplete) {
        auto news_read = read_cached_document(loaded.index.news);
        auto news = co_await std::move(news_read);
        if (!news)
            incomplete = news.error();
        else if (!*news)
            incomplete = Error::no_cache();
        else if (auto documents = read_documents(loaded.index, **config, **news))
            loaded.documents = std::move(*documents);
        else
            incomplete = documents.error();
    }
    if (incomplete) ZR_DEBUG(kLogTarget, "cached content documents are incomplete", {"error", to_string(*incomplete)});
    co_return std::optional<LoadedCache>(std::move(loaded));
}

asio::awaitable<std::optional<LoadedCache>> ContentClient::load_cache_or_ignore() {
    auto loading = load_cache();
    auto loaded = co_await std::move(loading);
    if (!loaded) {
        ZR_WARN(kLogTarget, "ignoring the unusable content cache", {"error", to_string(loaded.error())});
        co_return std::nullopt;
    }
    co_return std::move(*loaded);
}

asio::awaitable<std::expected<ContentSnapshot, Error>> ContentClient::cached_index() {
    auto loading = load_cache();
    auto loaded = co_await std::move(loading);
    if (!loaded) co_return std::unexpected(loaded.error());
    if (!*loaded || !(*loaded)->documents) co_return std::unexpected(Error::no_cache());
    auto& cache = **loaded;
    co_return ContentSnapshot{std::move(*cache.documents), std::move(cache.index), cache.state.mirror_used,
                              cache.state.fetched_at, std::nullopt, true, false};
}

asio::awaitable<void> ContentClient::save_cache_state(CacheState state) {
    auto writing = fsutil::write_atomic(settings_.cache_folder / "current.json", bytes_copy(write_cache_state(state)));
    if (auto written = co_await std::move(writing); !written)
        ZR_WARN(kLogTarget, "could not persist the content cache state", {"error", to_string(written.error())});
}

asio::awaitable<std::expected<PruneCounts, Error>> ContentClient::retain_files(Retained keep) {
    auto job = [folder = settings_.cache_folder, keep = std::move(keep)]() -> std::expected<PruneCounts, Error> {
        PruneCounts counts;
        const std::pair<const char*, std::pair<const std::set<std::string>*, std::uint64_t*>> folders[] = {
            {"docs", {&keep.docs, &counts.docs}}, {"media", {&keep.media, &counts.media}},
            {"overlay", {&keep.overlay, &counts.overlay}}};
        for (const auto& [name, target] : folders) {
            auto removed = prune_cache_dir(folder / name, *target.first);
            if (!removed) return std::unexpected(removed.error());
            *target.second = *removed;
        }
        return counts;
    };
    try {
        co_return co_await zr_rt::spawn_blocking(std::move(job));
    } catch (const std::exception& failure) {
        co_return std::unexpected(Error::io(settings_.cache_folder, failure.what()));
    }
}

// ---- The refresh --------------------------------------------------------------------------------

asio::awaitable<std::expected<ContentSnapshot, Error>> ContentClient::refresh() {
    auto locking = refresh_lock_->lock();
    auto held = co_await std::move(locking);
    auto loading = load_cache_or_ignore();
    std::optional<LoadedCache> cache = co_await std::move(loading);

    std::vector<std::string> failures;
    std::optional<Error> first_other;
    bool all_offline = true;
    for (const auto& mirror : settings_.mirrors) {
        std::optional<std::string> stored_etag;
        if (cache)
            if (auto found = cache->state.etags.find(mirror); found != cache->state.etags.end()) stored_etag = found->second;

        // The index from this mirror, checked; with a bad signature once more with a fresh tag.
        std::expected<IndexCheck, Error> check = std::unexpected(Error::invalid("unexpected 304 for index.json"));
        auto getting = get_index(mirror, stored_etag, std::nullopt);
        auto fetched = co_await std::move(getting);
        if (!fetched) {
            check = std::unexpected(fetched.error());
        } else if (fetched->not_modified) {
            if (cache) check = IndexCheck{true, stored_etag, std::nullopt};
        } else {
            auto verifying = verify_index(mirror, std::move(fetched->body), fetched->etag, cache ? &*cache : nullptr, std::nullopt);
            check = co_await std::move(verifying);
            if (!check && check.error().kind == ErrorKind::BadSignature) {
                const auto tag = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::system_clock::now().time_since_epoch())
                                                    .count());
                auto again = get_index(mirror, std::nullopt, tag);
                auto second = co_await std::move(again);
                if (!second) {
                    check = std::unexpected(second.error());
                } else if (second->not_modified) {
                    check = std::unexpected(Error::bad_signature());
                } else {
                    auto reverifying =
                        verify_index(mirror, std::move(second->body), second->etag, cache ? &*cache : nullptr, tag);
                    check = co_await std::move(reverifying);
                }
            }
        }

        std::optional<Error> failure;
        if (!check) {
            failure = std::move(check.error());
        } else if (check->unchanged) {
            std::optional<Documents> documents = cache->documents;
            if (!documents) {
                auto fetching = fetch_documents(cache->index, mirror);
                auto got = co_await std::move(fetching);
                if (got)
                    documents = std::move(*got);
                else
                    failure = std::move(got.error());
            }
            if (!failure) {
                CacheState state = cache->state;
                state.fetched_at = now_timestamp();
                if (check->etag) state.etags[mirror] = *check->etag;
                auto saving = save_cache_state(state);
                co_await std::move(saving);
                co_return ContentSnapshot{std::move(*documents), std::move(cache->index), mirror, state.fetched_at,
                                          std::nullopt, false, false};
            }
        } else {
            auto& fresh = *check->fetched;
            auto fetching = fetch_documents(fresh.index, mirror);
            auto documents = co_await std::move(fetching);
            if (!documents) {
                failure = std::move(documents.error());
            } else {
                CacheState state;
                state.index = fresh.text;
                state.signature = fresh.signature;
                state.mirror_used = mirror;
                state.fetched_at = now_timestamp();
                if (fresh.etag) state.etags[mirror] = *fresh.etag;
                if (cache) state.previous = Retained::collect(cache->index);
                auto saving = save_cache_state(state);
                co_await std::move(saving);
                auto pruning = retain_files(Retained::collect(fresh.index).joined(state.previous));
                if (auto pruned = co_await std::move(pruning); !pruned)
                    ZR_WARN(kLogTarget, "content cache cleanup failed", {"error", to_string(pruned.error())});
                ZR_INFO(kLogTarget, "content updated", {"sequence", fresh.index.sequence}, {"mirror", mirror});
                co_return ContentSnapshot{std::move(*documents), std::move(fresh.index), mirror, state.fetched_at,
                                          std::nullopt, false, false};
            }
        }

        ZR_WARN(kLogTarget, "content mirror failed", {"mirror", mirror}, {"error", to_string(*failure)});
        failures.push_back(mirror + ": " + to_string(*failure));
        if (!failure->is_offline()) {
            all_offline = false;
            if (!first_other) first_other = std::move(*failure);
        }
    }

    std::string joined;
    for (const auto& text : failures) joined += (joined.empty() ? "" : "; ") + text;
    if (cache && cache->documents)
        co_return ContentSnapshot{std::move(*cache->documents), std::move(cache->index), cache->state.mirror_used,
                                  cache->state.fetched_at, joined, true, all_offline};
    if (first_other) co_return std::unexpected(std::move(*first_other));
    co_return std::unexpected(Error::offline(joined));
}

}  // namespace zr_content::client
