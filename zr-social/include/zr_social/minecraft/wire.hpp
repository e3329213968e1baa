// The skin service's routes under "v1/mc" of the social server: one send path with the
// session's bearer token, the service's error answer, and the records its answers carry (the
// state, jobs, the community skin) with the sources a skin change sends.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "zr_api/types/zr_auth.model.hpp"
#include "zr_api/types/zr_social.minecraft.view.hpp"
#include "zr_api/types/zr_social.view.hpp"
#include "zr_social/service.hpp"

namespace zr_social::minecraft::wire {

namespace view = zr_social::minecraft::view;
using zr_auth::model::SkinVariant;

// Every failed request. `code` is the service's word or one of the launcher's own: "unauthorized"
// (401), "network" (0), "protocol" (0, or the status of a 2xx answer that did not read),
// "not_found" (404, a job id refused before sending).
struct McError {
    std::uint16_t status = 0;
    std::string code;
    std::optional<std::uint64_t> retry_after;
    std::optional<std::optional<std::int64_t>> until;  // outer none: not given; inner none: for good
    std::optional<std::string> item;
    std::optional<std::string> name;
    std::optional<std::string> reason;
    bool operator==(const McError&) const = default;
};

McError protocol_error(std::uint16_t status);
// The error of an answer whose status lies outside 200 to 299: its body's envelope, when it
// reads, and its "retry-after" header (at most one day), which wins over the body's.
McError error_from_answer(std::uint16_t status, std::string_view body, std::optional<std::string> retry_after_header);

enum class Method : std::uint8_t { Get, Post, Put, Delete };

struct Answer {
    std::uint16_t status = 0;
    std::string body;
};

// Sends one request on the session: `path` relative to the server's base ("v1/mc/link"),
// `body` a written JSON object or none. A 2xx answer comes back as it is.
boost::asio::awaitable<std::expected<Answer, McError>> send(service::SocialSession session, Method method, std::string path,
                                                            std::optional<std::string> body);

// "v1/mc/jobs/<id>" for an id of 23 bytes, "j" first, ASCII letters, digits, "-" and "_";
// else the error as if the service had answered 404 "not_found".
std::expected<std::string, McError> job_path(std::string_view job_id);

// ---- Records ----------------------------------------------------------------------------------

struct McJobResult {
    std::string code;  // the service's snake_case word
    std::optional<std::string> name;
    std::optional<std::optional<std::int64_t>> until;
    std::optional<std::string> texture;
    std::optional<SkinVariant> variant;
    bool operator==(const McJobResult&) const = default;
};

struct McJob {
    std::string id;
    std::optional<view::ZorvantaSkinJobKind> kind;  // none for a word this version does not know
    view::ZorvantaSkinJobState state = view::ZorvantaSkinJobState::Pending;
    std::optional<std::string> name;
    std::optional<std::string> source;
    std::optional<McJobResult> result;
    std::int64_t created_at = 0;
    std::int64_t updated_at = 0;
    bool closed() const { return state >= view::ZorvantaSkinJobState::Done; }
    bool operator==(const McJob&) const = default;
};

struct McSkin {
    view::ZorvantaSkinKind kind = view::ZorvantaSkinKind::Default;
    std::optional<std::string> texture;  // lower-case hexadecimal; never for a default skin
    SkinVariant variant = SkinVariant::Classic;
    std::optional<std::string> premium;
    std::int64_t at = 0;
    view::ZorvantaSkinBy by = view::ZorvantaSkinBy::Launcher;
    bool operator==(const McSkin&) const = default;
};

struct McHealth {
    bool bot = true;
    bool server = true;
    bool operator==(const McHealth&) const = default;
};

struct McLimits {
    std::uint32_t skins_per_day = 0;
    std::uint32_t skins_left = 0;
    std::int64_t reset_at = 0;
    std::uint32_t link_tries_left = 0;
    bool operator==(const McLimits&) const = default;
};

// A game name the service turned away for codeless linking, until a time.
struct McDeclined {
    std::string name;
    std::int64_t until = 0;
    bool operator==(const McDeclined&) const = default;
};

struct McState {
    std::vector<std::string> features;
    // Linking a game account from the game, without a code, and the names it turned away.
    bool codeless = false;
    std::vector<McDeclined> declined;
    McHealth health;
    view::ZorvantaLink link{view::ZorvantaLinkState::Unknown, {}, {}, {}};
    std::optional<McSkin> skin;
    std::vector<McJob> jobs;
    McLimits limits;
    std::optional<zr_social::view::SkinBlockView> blocked;
    std::optional<view::ZorvantaSkinLimited> limited;
    bool operator==(const McState&) const = default;
};

// What the presence connection says of the skin service: a job that changed, the link as it
// stands (state unknown when the message names none), the skin and a block.
struct McMessage {
    std::optional<McJob> job;
    view::ZorvantaLink link{view::ZorvantaLinkState::Unknown, {}, {}, {}};
    std::optional<McSkin> skin;
    std::optional<zr_social::view::SkinBlockView> blocked;
    bool operator==(const McMessage&) const = default;
};

// The readers. A record is an object, or an array of its values in key order; unknown keys are
// skipped; a record's own key given twice refuses the record (the texts' readers parse so that
// a repeated key counts only where a record knows it; readers of an already parsed value rely
// on the caller's zr_json::RepeatedKeyScope). See each for what fails.
std::optional<McSkin> read_mc_skin(const nlohmann::json& value);
std::expected<McJob, std::string> read_job(const nlohmann::json& value);
std::expected<McJobResult, std::string> read_job_result(const nlohmann::json& value);
std::expected<McDeclined, std::string> read_declined(const nlohmann::json& value);
std::expected<McState, std::string> read_state(std::string_view body);
// The payload of the presence connection's "mc" message (its other members are skipped): a job,
// skin or block that does not read is left out; a link that does not read refuses the message.
std::expected<McMessage, std::string> read_mc_message(const nlohmann::json& value);
std::expected<McMessage, std::string> read_mc_message_text(std::string_view text);
std::expected<McJob, std::string> read_job_answer_text(std::string_view body);
// The link check's answer: a link, a job, either or both.
struct LinkCheck {
    std::optional<view::ZorvantaLink> link;
    std::optional<McJob> job;
};
std::expected<LinkCheck, std::string> read_link_check(std::string_view body);
std::expected<view::ZorvantaLink, std::string> read_link(const nlohmann::json& value);

// GET "v1/mc"; an unreadable answer is logged and becomes "protocol" with its status.
boost::asio::awaitable<std::expected<McState, McError>> get_state(service::SocialSession session);
// The job of a job answer, or "protocol" (logged) with the answer's status.
std::expected<McJob, McError> read_job_answer(const Answer& answer);

// ---- Skin sources -----------------------------------------------------------------------------

struct PremiumSource {
    std::string name, id, texture;
    SkinVariant variant = SkinVariant::Classic;
    std::string value, signature;
    bool operator==(const PremiumSource&) const = default;
};
struct PngSource {
    std::vector<std::uint8_t> png;
    std::string sha256;
    SkinVariant variant = SkinVariant::Classic;
    bool operator==(const PngSource&) const = default;
};
struct DefaultSource {
    bool operator==(const DefaultSource&) const = default;
};
using SkinSource = std::variant<PngSource, PremiumSource, DefaultSource>;

// The "source" member of a skin change, keys in ascending order.
std::string write_skin_source(const SkinSource& source);

std::string_view variant_word(SkinVariant variant);
std::string base64(const std::vector<std::uint8_t>& bytes);

}  // namespace zr_social::minecraft::wire
