#include "startup/deep_link.hpp"

#include <boost/url/parse.hpp>
#include <nlohmann/json.hpp>

#include <mutex>

#include "zr_desktop/link.hpp"

namespace zorvanta_launcher_lib {
namespace {

using zr_desktop::link::DeepLink;

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

constexpr std::string_view code_alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Drops white space, "-" and "_" and folds ASCII letters to upper case.
std::string clean_code(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (is_white(text[i]) || c == '-' || c == '_') continue;
        // Multi-byte Unicode white space (NEL, NBSP, U+1680, U+2000..U+200A, U+2028/9, U+202F, U+205F, U+3000).
        auto rest = text.substr(i);
        auto starts = [&](std::string_view prefix) { return rest.starts_with(prefix); };
        if (starts("\xC2\x85") || starts("\xC2\xA0")) { ++i; continue; }
        if (starts("\xE1\x9A\x80") || starts("\xE2\x80\xA8") || starts("\xE2\x80\xA9") || starts("\xE2\x80\xAF") ||
            starts("\xE2\x81\x9F") || starts("\xE3\x80\x80") ||
            (rest.size() >= 3 && starts("\xE2\x80") && static_cast<unsigned char>(rest[2]) <= 0x8A)) {
            i += 2;
            continue;
        }
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
    }
    return out;
}

// Reads symbols of the code alphabet, taking I and L for 1 and O for 0.
std::optional<std::string> read_symbols(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == 'I' || c == 'L') c = '1';
        else if (c == 'O') c = '0';
        if (code_alphabet.find(c) == std::string_view::npos) return std::nullopt;
        out.push_back(c);
    }
    return out;
}

// A friend code as players type it ("zrv abcd efgh", "ZRV-ABCD-EFGH", "ABCD-EFGH"), in its
// display form "ZRV-ABCD-EFGH".
std::optional<std::string> display_friend_code(std::string_view typed) {
    if (typed.size() > 32) return std::nullopt;
    auto cleaned = clean_code(typed);
    if (cleaned.size() == 11 && cleaned.starts_with("ZRV")) cleaned.erase(0, 3);
    if (cleaned.size() != 8) return std::nullopt;
    auto symbols = read_symbols(cleaned);
    if (!symbols) return std::nullopt;
    return "ZRV-" + symbols->substr(0, 4) + "-" + symbols->substr(4);
}

// A crew invite code: twelve symbols, as "XXXX-XXXX-XXXX".
std::optional<std::string> normalize_invite_code(std::string_view typed) {
    if (typed.size() > 40) return std::nullopt;
    auto cleaned = clean_code(typed);
    if (cleaned.size() != 12) return std::nullopt;
    auto symbols = read_symbols(cleaned);
    if (!symbols) return std::nullopt;
    return symbols->substr(0, 4) + "-" + symbols->substr(4, 4) + "-" + symbols->substr(8);
}

std::mutex pending_mutex;
std::optional<DeepLink> pending;

}  // namespace

std::optional<DeepLink> parse_deep_link(std::string_view text) {
    while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    auto url = boost::urls::parse_uri(text);
    if (!url) return std::nullopt;
    if (lower_ascii(url->scheme()) != "zorvanta") return std::nullopt;

    std::vector<std::string> segments;
    if (url->has_authority() && !url->encoded_host().empty()) segments.emplace_back(url->encoded_host());
    std::string_view path = url->encoded_path();
    while (!path.empty()) {
        auto slash = path.find('/');
        auto piece = path.substr(0, slash);
        if (!piece.empty()) segments.emplace_back(piece);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    if (segments.size() > 2) return std::nullopt;
    if (segments.empty()) return DeepLink{DeepLink::Home{}};

    auto action = lower_ascii(segments[0]);
    if (segments.size() == 1) {
        if (action == "home" || action == "open") return DeepLink{DeepLink::Home{}};
        if (action == "play" || action == "join" || action == "oyna") return DeepLink{DeepLink::Play{}};
        if (action == "diz") return DeepLink{DeepLink::Diz{}};
        return std::nullopt;
    }
    const auto& argument = segments[1];
    // PlayInstance, News and Instance all carry an id under the same rules.
    auto with_id = [&](auto place) -> std::optional<DeepLink> {
        if (!zr_desktop::link::is_valid_instance_id(argument)) return std::nullopt;
        place.id = argument;
        return DeepLink{std::move(place)};
    };
    if (action == "play" || action == "oyna") return with_id(DeepLink::PlayInstance{});
    if (action == "news" || action == "haber") return with_id(DeepLink::News{});
    if (action == "instance" || action == "kurulum") return with_id(DeepLink::Instance{});
    if (action == "friend" || action == "arkadas") {
        if (auto code = display_friend_code(argument)) return DeepLink{DeepLink::Friend{*code}};
        return std::nullopt;
    }
    if (action == "crew" || action == "ekip") {
        if (auto code = normalize_invite_code(argument)) return DeepLink{DeepLink::Crew{*code}};
        return std::nullopt;
    }
    return std::nullopt;
}

namespace deep_link {

void set_pending(std::optional<DeepLink> link) {
    std::lock_guard lock(pending_mutex);
    pending = std::move(link);
}

std::optional<DeepLink> take_pending() {
    std::lock_guard lock(pending_mutex);
    auto taken = std::move(pending);
    pending.reset();
    return taken;
}

void remember_start_link(const std::vector<std::string>& arguments) {
    for (const auto& argument : arguments) {
        if (auto link = parse_deep_link(argument)) {
            set_pending(std::move(link));
            return;
        }
    }
}

std::string pending_command() {
    auto link = take_pending();
    return link ? zr_desktop::link::to_json_text(*link) : std::string("null");
}

void on_new_urls(std::string_view payload, const Delivery& delivery) {
    std::vector<std::string> urls;
    try {
        auto document = nlohmann::json::parse(payload);
        if (!document.is_array()) return;
        for (const auto& item : document) {
            if (!item.is_string()) return;
            urls.push_back(item.get<std::string>());
        }
    } catch (const std::exception&) {
        return;
    }
    if (delivery.social_sign_in) {
        for (const auto& url : urls) {
            if (delivery.social_sign_in(url)) {
                if (delivery.bring_forward) delivery.bring_forward();
                return;
            }
        }
    }
    for (const auto& url : urls) {
        if (auto link = parse_deep_link(url)) {
            if (delivery.bring_forward) delivery.bring_forward();
            if (delivery.emit) delivery.emit("deep-link", zr_desktop::link::to_json_text(*link));
            return;
        }
    }
}

}  // namespace deep_link
}  // namespace zorvanta_launcher_lib
