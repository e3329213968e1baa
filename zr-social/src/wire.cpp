#include "zr_social/minecraft/wire.hpp"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_net/request.hpp"
#include "zr_rt/time.hpp"

namespace zr_social::minecraft::wire {

namespace asio = boost::asio;
using Json = nlohmann::json;

namespace {

constexpr const char* target = "zr_social::minecraft::wire";

std::optional<std::int64_t> as_i64(const Json& value) {
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    return std::nullopt;
}

std::optional<std::uint64_t> as_u64(const Json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

std::optional<std::uint32_t> as_u32(const Json& value) {
    auto number = as_u64(value);
    if (!number || *number > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(*number);
}

std::optional<std::string> string_or_none(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

// Not given, for good (null) or a time.
std::optional<std::optional<std::int64_t>> until_of(const Json& object) {
    auto found = object.find("until");
    if (found == object.end()) return std::nullopt;
    if (found->is_null()) return std::optional<std::int64_t>{};
    if (auto time = as_i64(*found)) return std::optional<std::int64_t>{*time};
    return std::nullopt;
}

std::optional<SkinVariant> variant_field(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const auto& word = value.get_ref<const std::string&>();
    if (word == "classic") return SkinVariant::Classic;
    if (word == "slim") return SkinVariant::Slim;
    return std::nullopt;
}

bool is_hex(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
}

std::expected<Json, std::string> parse(std::string_view body) {
    auto parsed = zr_json::parse_strict(body);
    if (!parsed) return std::unexpected(parsed.error().message);
    return std::move(*parsed);
}

}  // namespace

McError protocol_error(std::uint16_t status) {
    McError error;
    error.status = status;
    error.code = "protocol";
    return error;
}

McError error_from_answer(std::uint16_t status, std::string_view body, std::optional<std::string> retry_after_header) {
    McError error;
    error.status = status;
    auto envelope = parse(body);
    bool readable = envelope && envelope->is_object() && envelope->contains("error") && (*envelope)["error"].is_object();
    if (readable) {
        const auto& inner = (*envelope)["error"];
        auto code = inner.find("code");
        auto retry = inner.find("retryAfter");
        if (code != inner.end() && !code->is_string()) readable = false;
        if (retry != inner.end() && !retry->is_null() && !as_u64(*retry)) readable = false;
        if (readable) {
            if (code != inner.end()) error.code = code->get<std::string>();
            if (retry != inner.end() && !retry->is_null()) error.retry_after = as_u64(*retry);
            error.until = until_of(inner);
            error.reason = string_or_none(inner, "reason");
            error.item = string_or_none(inner, "item");
            error.name = string_or_none(inner, "name");
        }
    }
    if (retry_after_header) {
        std::string_view text = *retry_after_header;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        if (text.starts_with('+')) text.remove_prefix(1);
        std::uint64_t value = 0;
        bool counts = !text.empty();
        for (char c : text) {
            if (c < '0' || c > '9' || value > (std::numeric_limits<std::uint64_t>::max() - 9) / 10) {
                counts = false;
                break;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (counts) error.retry_after = std::min<std::uint64_t>(value, 86'400);
    }
    return error;
}

asio::awaitable<std::expected<Answer, McError>> send(service::SocialSession session, Method method, std::string path,
                                                     std::optional<std::string> body) {
    std::string url = session.base_url;
    if (!url.ends_with('/')) url += '/';
    url += path;
    for (int attempt = 0;; ++attempt) {
        zr_net::request::Request request;
        request.url = url;
        request.method = method == Method::Get    ? zr_net::request::Method::Get
                         : method == Method::Post ? zr_net::request::Method::Post
                         : method == Method::Put  ? zr_net::request::Method::Put
                                                  : zr_net::request::Method::Delete;
        request.headers = {{"accept", "application/json"}, {"authorization", "Bearer " + session.token}};
        if (body) {
            request.body = *body;
            request.content_type = "application/json";
        }
        request.timeout = session.request_timeout;
        request.body_limit = 1'048'576;
        auto fetching = zr_net::request::fetch(*session.client, std::move(request));
        auto reply = co_await std::move(fetching);
        const bool repeatable = method == Method::Get || method == Method::Delete;
        const bool transient = !reply ? reply.error().kind != zr_net::error::TransportClass::Invalid &&
                                            reply.error().kind != zr_net::error::TransportClass::Limit
                                      : reply->status == 502 || reply->status == 504;
        if (repeatable && transient && attempt == 0) {
            co_await zr_rt::sleep_for(std::chrono::milliseconds(300));
            continue;
        }
        if (!reply) {
            McError error;
            const auto kind = reply.error().kind;
            error.code = kind == zr_net::error::TransportClass::Invalid || kind == zr_net::error::TransportClass::Limit
                             ? "protocol" : "network";
            co_return std::unexpected(std::move(error));
        }
        if (reply->status >= 200 && reply->status <= 299) co_return Answer{reply->status, reply->body_text()};
        co_return std::unexpected(error_from_answer(reply->status, reply->body_text(), reply->header("retry-after")));
    }
}

std::expected<std::string, McError> job_path(std::string_view job_id) {
    const bool valid = job_id.size() == 23 && job_id.front() == 'j' && std::ranges::all_of(job_id, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (!valid) {
        McError error;
        error.status = 404;
        error.code = "not_found";
        return std::unexpected(std::move(error));
    }
    return "v1/mc/jobs/" + std::string(job_id);
}

// ---- Records ----------------------------------------------------------------------------------

std::optional<McSkin> read_mc_skin(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto kind = value.find("kind");
    if (kind == value.end() || !kind->is_string()) return std::nullopt;
    McSkin skin;
    const auto& word = kind->get_ref<const std::string&>();
    if (word == "png") skin.kind = view::ZorvantaSkinKind::Png;
    else if (word == "premium") skin.kind = view::ZorvantaSkinKind::Premium;
    else if (word == "default") skin.kind = view::ZorvantaSkinKind::Default;
    else return std::nullopt;
    if (auto texture = string_or_none(value, "texture");
        texture && skin.kind != view::ZorvantaSkinKind::Default && !texture->empty() && texture->size() <= 128 && is_hex(*texture)) {
        std::ranges::transform(*texture, texture->begin(), [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
        skin.texture = std::move(*texture);
    }
    if (skin.kind == view::ZorvantaSkinKind::Premium) skin.premium = string_or_none(value, "premium");
    if (auto variant = value.find("variant"); variant != value.end()) skin.variant = variant_field(*variant).value_or(SkinVariant::Classic);
    if (auto by = string_or_none(value, "by"); by == "staff") skin.by = view::ZorvantaSkinBy::Staff;
    if (auto at = value.find("at"); at != value.end()) skin.at = as_i64(*at).value_or(0);
    return skin;
}

std::expected<McJob, std::string> read_job(const Json& value) {
    if (!value.is_object()) return std::unexpected("invalid type: expected struct McJob");
    McJob job;
    for (const char* key : {"id", "kind", "state"}) {
        auto found = value.find(key);
        if (found == value.end()) return std::unexpected(zr_json::missing_field(key));
        if (!found->is_string()) return std::unexpected(zr_json::invalid_type(*found, "a string"));
    }
    job.id = value["id"].get<std::string>();
    static constexpr std::pair<std::string_view, view::ZorvantaSkinJobKind> kinds[] = {
        {"link", view::ZorvantaSkinJobKind::Link}, {"unlink", view::ZorvantaSkinJobKind::Unlink},
        {"check", view::ZorvantaSkinJobKind::Check}, {"skin", view::ZorvantaSkinJobKind::Skin}};
    for (const auto& [word, kind] : kinds)
        if (value["kind"].get_ref<const std::string&>() == word) job.kind = kind;
    static constexpr std::pair<std::string_view, view::ZorvantaSkinJobState> states[] = {
        {"pending", view::ZorvantaSkinJobState::Pending}, {"working", view::ZorvantaSkinJobState::Working},
        {"queued", view::ZorvantaSkinJobState::Queued},   {"done", view::ZorvantaSkinJobState::Done},
        {"failed", view::ZorvantaSkinJobState::Failed},   {"cancelled", view::ZorvantaSkinJobState::Cancelled}};
    job.state = view::ZorvantaSkinJobState::Failed;
    for (const auto& [word, state] : states)
        if (value["state"].get_ref<const std::string&>() == word) job.state = state;
    job.name = string_or_none(value, "name");
    job.source = string_or_none(value, "source");
    if (auto result = value.find("result"); result != value.end() && result->is_object()) {
        auto code = result->find("code");
        if (code == result->end() || code->is_string()) {
            McJobResult read;
            if (code != result->end()) read.code = code->get<std::string>();
            read.name = string_or_none(*result, "name");
            read.until = until_of(*result);
            read.texture = string_or_none(*result, "texture");
            if (auto variant = result->find("variant"); variant != result->end()) read.variant = variant_field(*variant);
            job.result = std::move(read);
        }
    }
    for (auto [key, member] : {std::pair{"createdAt", &job.created_at}, std::pair{"updatedAt", &job.updated_at}}) {
        auto found = value.find(key);
        if (found == value.end()) continue;
        auto time = as_i64(*found);
        if (!time) return std::unexpected(zr_json::invalid_type(*found, "i64"));
        *member = *time;
    }
    return job;
}

std::expected<view::ZorvantaLink, std::string> read_link(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct McLink"));
    view::ZorvantaLink link{view::ZorvantaLinkState::Unknown, {}, {}, {}};
    if (auto state = value.find("state"); state != value.end()) {
        if (state->is_string()) {
            if (state->get_ref<const std::string&>() == "linked") link.state = view::ZorvantaLinkState::Linked;
            if (state->get_ref<const std::string&>() == "none") link.state = view::ZorvantaLinkState::None;
        } else if (!state->is_null()) {
            return std::unexpected(zr_json::invalid_type(*state, "a string"));
        }
    }
    link.name = string_or_none(value, "name");
    if (auto at = value.find("at"); at != value.end()) link.at = as_i64(*at);
    if (auto checked = value.find("checkedAt"); checked != value.end()) link.checked_at = as_i64(*checked);
    return link;
}

std::expected<McState, std::string> read_state(std::string_view body) {
    auto parsed = parse(body);
    if (!parsed) return std::unexpected(parsed.error());
    const auto& value = *parsed;
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct McState"));
    McState state;
    if (auto features = value.find("features"); features != value.end() && !features->is_null()) {
        if (!features->is_array()) return std::unexpected(zr_json::invalid_type(*features, "a sequence"));
        for (const auto& word : *features)
            if (word.is_string()) state.features.push_back(word.get<std::string>());
    }
    if (auto health = value.find("health"); health != value.end()) {
        if (!health->is_object()) return std::unexpected(zr_json::invalid_type(*health, "struct McHealth"));
        for (auto [key, member] : {std::pair{"bot", &state.health.bot}, std::pair{"server", &state.health.server}}) {
            auto found = health->find(key);
            if (found == health->end()) continue;
            if (!found->is_boolean()) return std::unexpected(zr_json::invalid_type(*found, "a boolean"));
            *member = found->get<bool>();
        }
    }
    if (auto link = value.find("link"); link != value.end()) {
        auto read = read_link(*link);
        if (!read) return std::unexpected(read.error());
        state.link = std::move(*read);
    }
    if (auto skin = value.find("skin"); skin != value.end()) state.skin = read_mc_skin(*skin);
    if (auto jobs = value.find("jobs"); jobs != value.end() && !jobs->is_null()) {
        if (!jobs->is_array()) return std::unexpected(zr_json::invalid_type(*jobs, "a sequence"));
        for (const auto& entry : *jobs)
            if (auto job = read_job(entry)) state.jobs.push_back(std::move(*job));
    }
    if (auto limits = value.find("limits"); limits != value.end()) {
        if (!limits->is_object()) return std::unexpected(zr_json::invalid_type(*limits, "struct McLimits"));
        for (auto [key, member] : {std::pair{"skinsPerDay", &state.limits.skins_per_day}, std::pair{"skinsLeft", &state.limits.skins_left},
                                   std::pair{"linkTriesLeft", &state.limits.link_tries_left}}) {
            auto found = limits->find(key);
            if (found == limits->end()) continue;
            auto number = as_u32(*found);
            if (!number) return std::unexpected(zr_json::invalid_type(*found, "u32"));
            *member = *number;
        }
        if (auto reset = limits->find("resetAt"); reset != limits->end()) {
            auto number = as_i64(*reset);
            if (!number) return std::unexpected(zr_json::invalid_type(*reset, "i64"));
            state.limits.reset_at = *number;
        }
    }
    if (auto blocked = value.find("blocked"); blocked != value.end() && blocked->is_object()) {
        auto until = until_of(*blocked);
        if (until || !blocked->contains("until")) state.blocked = zr_social::view::SkinBlockView{until.value_or(std::nullopt)};
    }
    if (auto limited = value.find("limited"); limited != value.end() && limited->is_object())
        if (auto until = until_of(*limited); until && *until) state.limited = view::ZorvantaSkinLimited{**until};
    return state;
}

std::expected<McJob, std::string> read_job_answer_text(std::string_view body) {
    auto parsed = parse(body);
    if (!parsed) return std::unexpected(parsed.error());
    if (!parsed->is_object()) return std::unexpected(zr_json::invalid_type(*parsed, "struct JobAnswer"));
    auto job = parsed->find("job");
    if (job == parsed->end()) return std::unexpected(zr_json::missing_field("job"));
    return read_job(*job);
}

std::expected<LinkCheck, std::string> read_link_check(std::string_view body) {
    auto parsed = parse(body);
    if (!parsed) return std::unexpected(parsed.error());
    if (!parsed->is_object()) return std::unexpected(zr_json::invalid_type(*parsed, "struct LinkCheck"));
    LinkCheck check;
    if (auto link = parsed->find("link"); link != parsed->end() && !link->is_null()) {
        auto read = read_link(*link);
        if (!read) return std::unexpected(read.error());
        check.link = std::move(*read);
    }
    if (auto job = parsed->find("job"); job != parsed->end() && !job->is_null()) {
        auto read = read_job(*job);
        if (!read) return std::unexpected(read.error());
        check.job = std::move(*read);
    }
    if (!check.link && !check.job) return std::unexpected("neither link nor job");
    return check;
}

asio::awaitable<std::expected<McState, McError>> get_state(service::SocialSession session) {
    auto sending = send(std::move(session), Method::Get, "v1/mc", std::nullopt);
    auto answer = co_await std::move(sending);
    if (!answer) co_return std::unexpected(std::move(answer.error()));
    auto state = read_state(answer->body);
    if (!state) {
        ZR_DEBUG(target, "unreadable /v1/mc answer", {"error", state.error()}, {"status", std::to_string(answer->status)});
        co_return std::unexpected(protocol_error(answer->status));
    }
    co_return std::move(*state);
}

std::expected<McJob, McError> read_job_answer(const Answer& answer) {
    auto job = read_job_answer_text(answer.body);
    if (!job) {
        ZR_DEBUG(target, "unreadable /v1/mc answer", {"error", job.error()}, {"status", std::to_string(answer.status)});
        return std::unexpected(protocol_error(answer.status));
    }
    return std::move(*job);
}

// ---- Skin sources -----------------------------------------------------------------------------

std::string_view variant_word(SkinVariant variant) { return variant == SkinVariant::Slim ? "slim" : "classic"; }

std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string encoded(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), bytes.data(), static_cast<int>(bytes.size()));
    encoded.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return encoded;
}

std::string write_skin_source(const SkinSource& source) {
    zr_json::Writer w;
    w.begin_object();
    if (const auto* png = std::get_if<PngSource>(&source)) {
        w.key("kind");
        w.string("png");
        w.key("png");
        w.string(base64(png->png));
        w.key("sha256");
        w.string(png->sha256);
        w.key("variant");
        w.string(variant_word(png->variant));
    } else if (const auto* premium = std::get_if<PremiumSource>(&source)) {
        w.key("kind");
        w.string("premium");
        w.key("premium");
        w.begin_object();
        for (auto [key, text] : {std::pair<const char*, std::string_view>{"id", premium->id}, {"name", premium->name},
                                 {"signature", premium->signature}, {"texture", premium->texture},
                                 {"value", premium->value}, {"variant", variant_word(premium->variant)}}) {
            w.key(key);
            w.string(text);
        }
        w.end_object();
    } else {
        w.key("kind");
        w.string("default");
    }
    w.end_object();
    return std::move(w).text();
}

}  // namespace zr_social::minecraft::wire
