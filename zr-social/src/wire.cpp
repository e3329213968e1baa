#include "zr_social/minecraft/wire.hpp"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <span>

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

const Json* member_of(const Json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> string_of(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Not given, for good (null) or a time; anything else counts as not given.
std::optional<std::optional<std::int64_t>> until_value(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_null()) return std::optional<std::int64_t>{};
    if (auto time = as_i64(*value)) return std::optional<std::int64_t>{*time};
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
            error.until = until_value(member_of(inner, "until"));
            error.reason = string_of(member_of(inner, "reason"));
            error.item = string_of(member_of(inner, "item"));
            error.name = string_of(member_of(inner, "name"));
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

namespace {

using Keys = std::span<const std::string_view>;
constexpr std::string_view job_keys[] = {"id", "kind", "state", "name", "source", "result", "createdAt", "updatedAt"};
constexpr std::string_view link_keys[] = {"state", "name", "at", "checkedAt"};
constexpr std::string_view result_keys[] = {"texture", "name", "until", "code", "variant"};
constexpr std::string_view declined_keys[] = {"name", "until"};
constexpr std::string_view skin_keys[] = {"kind", "texture", "variant", "premium", "by", "at"};
constexpr std::string_view until_keys[] = {"until"};
constexpr std::string_view state_keys[] = {"link", "health", "features", "blocked", "codeless", "limited", "limits", "skin", "jobs"};
constexpr std::string_view codeless_keys[] = {"declined"};
constexpr std::string_view health_keys[] = {"bot", "server"};
constexpr std::string_view limits_keys[] = {"skinsPerDay", "skinsLeft", "resetAt", "linkTriesLeft"};
constexpr std::string_view message_keys[] = {"job", "link", "skin", "blocked"};
constexpr std::string_view job_answer_keys[] = {"job"};
constexpr std::string_view link_check_keys[] = {"link", "job"};

// One record's members by key, whichever form it came in.
class Record {
public:
    static std::expected<Record, std::string> open(const Json& value, std::string_view name, Keys keys, bool array_form = true) {
        if (!array_form && !value.is_object()) return std::unexpected(zr_json::invalid_type(value, "struct " + std::string(name)));
        auto source = zr_json::RecordSource::open(value, name, keys.size());
        if (!source) return std::unexpected(source.error());
        if (auto repeated = source->repeated(keys)) return std::unexpected(*repeated);
        return Record(*source, keys);
    }
    const Json* operator[](std::string_view key) const {
        for (std::size_t index = 0; index < keys_.size(); ++index)
            if (keys_[index] == key) return source_.find(key, index);
        return nullptr;
    }

private:
    Record(zr_json::RecordSource source, Keys keys) : source_(source), keys_(keys) {}
    zr_json::RecordSource source_;
    Keys keys_;
};

// Parses a text so that a repeated key counts only where a record knows it, and reads it.
template <class T>
std::expected<T, std::string> read_text(std::string_view text, std::expected<T, std::string> (*read)(const Json&)) {
    zr_json::RepeatedKeyLog log;
    auto parsed = zr_json::parse_strict(text, {zr_json::RepeatedKeys::RefuseKnown, 64}, &log);
    if (!parsed) return std::unexpected(parsed.error().message);
    zr_json::RepeatedKeyScope scope(log);
    return read(*parsed);
}

std::optional<zr_social::view::SkinBlockView> read_blocked(const Json& value) {
    auto record = Record::open(value, "McBlocked", until_keys);
    if (!record) return std::nullopt;
    const auto* until = (*record)["until"];
    if (!until) return zr_social::view::SkinBlockView{std::nullopt};
    auto time = until_value(until);
    if (!time) return std::nullopt;
    return zr_social::view::SkinBlockView{*time};
}

std::optional<view::ZorvantaSkinLimited> read_limited(const Json& value) {
    auto record = Record::open(value, "ZorvantaSkinLimited", until_keys);
    if (!record) return std::nullopt;
    auto time = (*record)["until"] ? as_i64(*(*record)["until"]) : std::nullopt;
    if (!time) return std::nullopt;
    return view::ZorvantaSkinLimited{*time};
}

// Codeless linking: a switch, or the service's record of it with the game names it declined
// (an entry that does not read is left out).
void read_codeless(const Json& value, McState& state) {
    if (value.is_boolean()) {
        state.codeless = value.get<bool>();
        return;
    }
    auto record = Record::open(value, "McCodeless", codeless_keys, false);
    if (!record) return;
    state.codeless = true;
    if (const auto* declined = (*record)["declined"]; declined && declined->is_array())
        for (const auto& entry : *declined)
            if (auto read = read_declined(entry)) state.declined.push_back(std::move(*read));
}

std::expected<McState, std::string> read_state_value(const Json& value) {
    auto record = Record::open(value, "McState", state_keys, false);
    if (!record) return std::unexpected(record.error());
    McState state;
    if (const auto* features = (*record)["features"]; features && !features->is_null()) {
        if (!features->is_array()) return std::unexpected(zr_json::invalid_type(*features, "a sequence"));
        for (const auto& word : *features)
            if (word.is_string()) state.features.push_back(word.get<std::string>());
    }
    if (const auto* health = (*record)["health"]) {
        auto members = Record::open(*health, "McHealth", health_keys, false);
        if (!members) return std::unexpected(members.error());
        for (auto [key, member] : {std::pair{"bot", &state.health.bot}, std::pair{"server", &state.health.server}}) {
            const auto* found = (*members)[key];
            if (!found) continue;
            if (!found->is_boolean()) return std::unexpected(zr_json::invalid_type(*found, "a boolean"));
            *member = found->get<bool>();
        }
    }
    if (const auto* link = (*record)["link"]) {
        auto read = read_link(*link);
        if (!read) return std::unexpected(read.error());
        state.link = std::move(*read);
    }
    if (const auto* skin = (*record)["skin"]) state.skin = read_mc_skin(*skin);
    if (const auto* jobs = (*record)["jobs"]; jobs && !jobs->is_null()) {
        if (!jobs->is_array()) return std::unexpected(zr_json::invalid_type(*jobs, "a sequence"));
        for (const auto& entry : *jobs)
            if (auto job = read_job(entry)) state.jobs.push_back(std::move(*job));
    }
    if (const auto* limits = (*record)["limits"]) {
        auto members = Record::open(*limits, "McLimits", limits_keys, false);
        if (!members) return std::unexpected(members.error());
        for (auto [key, member] : {std::pair{"skinsPerDay", &state.limits.skins_per_day}, std::pair{"skinsLeft", &state.limits.skins_left},
                                   std::pair{"linkTriesLeft", &state.limits.link_tries_left}}) {
            const auto* found = (*members)[key];
            if (!found) continue;
            auto number = as_u32(*found);
            if (!number) return std::unexpected(zr_json::invalid_type(*found, "u32"));
            *member = *number;
        }
        if (const auto* reset = (*members)["resetAt"]) {
            auto number = as_i64(*reset);
            if (!number) return std::unexpected(zr_json::invalid_type(*reset, "i64"));
            state.limits.reset_at = *number;
        }
    }
    if (const auto* blocked = (*record)["blocked"]) state.blocked = read_blocked(*blocked);
    if (const auto* limited = (*record)["limited"]) state.limited = read_limited(*limited);
    if (const auto* codeless = (*record)["codeless"]) read_codeless(*codeless, state);
    return state;
}

std::expected<McJob, std::string> read_job_answer_value(const Json& value) {
    auto record = Record::open(value, "JobAnswer", job_answer_keys, false);
    if (!record) return std::unexpected(record.error());
    const auto* job = (*record)["job"];
    if (!job) return std::unexpected(zr_json::missing_field("job"));
    return read_job(*job);
}

std::expected<LinkCheck, std::string> read_link_check_value(const Json& value) {
    auto record = Record::open(value, "LinkCheck", link_check_keys, false);
    if (!record) return std::unexpected(record.error());
    LinkCheck check;
    if (const auto* link = (*record)["link"]; link && !link->is_null()) {
        auto read = read_link(*link);
        if (!read) return std::unexpected(read.error());
        check.link = std::move(*read);
    }
    if (const auto* job = (*record)["job"]; job && !job->is_null()) {
        auto read = read_job(*job);
        if (!read) return std::unexpected(read.error());
        check.job = std::move(*read);
    }
    if (!check.link && !check.job) return std::unexpected("neither link nor job");
    return check;
}

}  // namespace

std::optional<McSkin> read_mc_skin(const Json& value) {
    auto record = Record::open(value, "Raw", skin_keys);
    if (!record) return std::nullopt;
    auto word = string_of((*record)["kind"]);
    if (!word) return std::nullopt;
    McSkin skin;
    if (*word == "png") skin.kind = view::ZorvantaSkinKind::Png;
    else if (*word == "premium") skin.kind = view::ZorvantaSkinKind::Premium;
    else if (*word == "default") skin.kind = view::ZorvantaSkinKind::Default;
    else return std::nullopt;
    if (auto texture = string_of((*record)["texture"]);
        texture && skin.kind != view::ZorvantaSkinKind::Default && !texture->empty() && texture->size() <= 128 && is_hex(*texture)) {
        std::ranges::transform(*texture, texture->begin(), [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
        skin.texture = std::move(*texture);
    }
    if (skin.kind == view::ZorvantaSkinKind::Premium) skin.premium = string_of((*record)["premium"]);
    if (const auto* variant = (*record)["variant"]) skin.variant = variant_field(*variant).value_or(SkinVariant::Classic);
    if (string_of((*record)["by"]) == "staff") skin.by = view::ZorvantaSkinBy::Staff;
    if (const auto* at = (*record)["at"]) skin.at = as_i64(*at).value_or(0);
    return skin;
}

std::expected<McJobResult, std::string> read_job_result(const Json& value) {
    auto record = Record::open(value, "McJobResult", result_keys);
    if (!record) return std::unexpected(record.error());
    McJobResult result;
    if (const auto* texture = (*record)["texture"]) {
        if (!texture->is_string()) return std::unexpected(zr_json::invalid_type(*texture, "a string"));
        if (!texture->get_ref<const std::string&>().empty()) result.texture = texture->get<std::string>();
    }
    result.name = string_of((*record)["name"]);
    result.until = until_value((*record)["until"]);
    result.code = string_of((*record)["code"]).value_or("");
    if (const auto* variant = (*record)["variant"]) result.variant = variant_field(*variant);
    return result;
}

std::expected<McDeclined, std::string> read_declined(const Json& value) {
    auto record = Record::open(value, "McDeclined", declined_keys);
    if (!record) return std::unexpected(record.error());
    const auto* name = (*record)["name"];
    if (!name) return std::unexpected(zr_json::missing_field("name"));
    if (!name->is_string()) return std::unexpected(zr_json::invalid_type(*name, "a string"));
    const auto* until = (*record)["until"];
    if (!until) return std::unexpected(zr_json::missing_field("until"));
    auto time = as_i64(*until);
    if (!time) return std::unexpected(zr_json::invalid_type(*until, "i64"));
    return McDeclined{name->get<std::string>(), *time};
}

std::expected<McJob, std::string> read_job(const Json& value) {
    auto record = Record::open(value, "McJob", job_keys);
    if (!record) return std::unexpected(record.error());
    for (const char* key : {"id", "kind", "state"}) {
        const auto* found = (*record)[key];
        if (!found) return std::unexpected(zr_json::missing_field(key));
        if (!found->is_string()) return std::unexpected(zr_json::invalid_type(*found, "a string"));
    }
    McJob job;
    job.id = (*record)["id"]->get<std::string>();
    static constexpr std::pair<std::string_view, view::ZorvantaSkinJobKind> kinds[] = {
        {"link", view::ZorvantaSkinJobKind::Link}, {"unlink", view::ZorvantaSkinJobKind::Unlink},
        {"check", view::ZorvantaSkinJobKind::Check}, {"skin", view::ZorvantaSkinJobKind::Skin}};
    for (const auto& [word, kind] : kinds)
        if ((*record)["kind"]->get_ref<const std::string&>() == word) job.kind = kind;
    static constexpr std::pair<std::string_view, view::ZorvantaSkinJobState> states[] = {
        {"pending", view::ZorvantaSkinJobState::Pending}, {"working", view::ZorvantaSkinJobState::Working},
        {"queued", view::ZorvantaSkinJobState::Queued},   {"done", view::ZorvantaSkinJobState::Done},
        {"failed", view::ZorvantaSkinJobState::Failed},   {"cancelled", view::ZorvantaSkinJobState::Cancelled}};
    job.state = view::ZorvantaSkinJobState::Failed;
    for (const auto& [word, state] : states)
        if ((*record)["state"]->get_ref<const std::string&>() == word) job.state = state;
    job.name = string_of((*record)["name"]);
    job.source = string_of((*record)["source"]);
    if (const auto* result = (*record)["result"])
        if (auto read = read_job_result(*result)) job.result = std::move(*read);
    for (auto [key, member] : {std::pair{"createdAt", &job.created_at}, std::pair{"updatedAt", &job.updated_at}}) {
        const auto* found = (*record)[key];
        if (!found) continue;
        auto time = as_i64(*found);
        if (!time) return std::unexpected(zr_json::invalid_type(*found, "i64"));
        *member = *time;
    }
    return job;
}

std::expected<view::ZorvantaLink, std::string> read_link(const Json& value) {
    auto record = Record::open(value, "McLink", link_keys);
    if (!record) return std::unexpected(record.error());
    view::ZorvantaLink link{view::ZorvantaLinkState::Unknown, {}, {}, {}};
    if (const auto* state = (*record)["state"]) {
        if (state->is_string()) {
            if (state->get_ref<const std::string&>() == "linked") link.state = view::ZorvantaLinkState::Linked;
            if (state->get_ref<const std::string&>() == "none") link.state = view::ZorvantaLinkState::None;
        } else if (!state->is_null()) {
            return std::unexpected(zr_json::invalid_type(*state, "a string"));
        }
    }
    link.name = string_of((*record)["name"]);
    if (const auto* at = (*record)["at"]) link.at = as_i64(*at);
    if (const auto* checked = (*record)["checkedAt"]) link.checked_at = as_i64(*checked);
    return link;
}

std::expected<McState, std::string> read_state(std::string_view body) { return read_text(body, read_state_value); }

std::expected<McMessage, std::string> read_mc_message(const Json& value) {
    auto record = Record::open(value, "McMessage", message_keys, false);
    if (!record) return std::unexpected(record.error());
    McMessage message;
    if (const auto* job = (*record)["job"])
        if (auto read = read_job(*job)) message.job = std::move(*read);
    if (const auto* link = (*record)["link"]) {
        auto read = read_link(*link);
        if (!read) return std::unexpected(read.error());
        message.link = std::move(*read);
    }
    if (const auto* skin = (*record)["skin"]) message.skin = read_mc_skin(*skin);
    if (const auto* blocked = (*record)["blocked"]) message.blocked = read_blocked(*blocked);
    return message;
}

std::expected<McMessage, std::string> read_mc_message_text(std::string_view text) { return read_text(text, read_mc_message); }

std::expected<McJob, std::string> read_job_answer_text(std::string_view body) { return read_text(body, read_job_answer_value); }

std::expected<LinkCheck, std::string> read_link_check(std::string_view body) { return read_text(body, read_link_check_value); }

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
