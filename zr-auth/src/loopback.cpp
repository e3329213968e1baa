#include "zr_auth/loopback.hpp"

#include "text.hpp"

namespace zr_auth::loopback {
namespace {

using detail::equals_ignoring_ascii_case;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string form_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() &&
                   hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string html_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&#39;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> request_target(std::string_view request) {
    std::string_view line = request.substr(0, request.find('\n'));
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto next_word = [&line]() -> std::optional<std::string_view> {
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        if (line.empty()) return std::nullopt;
        std::size_t end = 0;
        while (end < line.size() && !is_blank(line[end])) ++end;
        auto word = line.substr(0, end);
        line.remove_prefix(end);
        return word;
    };
    auto method = next_word();
    if (!method || !equals_ignoring_ascii_case(*method, "GET")) return std::nullopt;
    auto target = next_word();
    if (!target) return std::nullopt;
    return std::string(*target);
}

std::optional<std::map<std::string, std::string>> callback_query(std::string_view target) {
    const auto mark = target.find('?');
    const std::string_view path = target.substr(0, mark);
    const std::string_view query = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);
    if (!path.empty() && path != "/") return std::nullopt;
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto piece = query.substr(start, end - start);
        if (!piece.empty()) {
            const auto equals = piece.find('=');
            auto name = form_decode(piece.substr(0, equals));
            values[std::move(name)] = equals == std::string_view::npos ? std::string() : form_decode(piece.substr(equals + 1));
        }
        start = end + 1;
    }
    if (!values.contains("code") && !values.contains("error")) return std::nullopt;
    return values;
}

CallbackOutcome evaluate_callback(const std::map<std::string, std::string>& query, std::string_view expected_state) {
    auto state = query.find("state");
    if (state == query.end() || state->second != expected_state)
        return std::unexpected(AuthError::at_now(AuthErrorKind::StateMismatch));
    if (auto error = query.find("error"); error != query.end()) {
        auto description = query.find("error_description");
        return std::unexpected(AuthError::authorize(
            error->second, description == query.end() ? std::nullopt : std::optional<std::string_view>(description->second)));
    }
    if (auto code = query.find("code"); code != query.end() && !code->second.empty()) return code->second;
    return std::unexpected(AuthError::at_now(AuthErrorKind::MissingCode));
}

std::string failure_text(const AuthError& failure, zr_lang::Lang lang) {
    const bool en = lang == zr_lang::Lang::En;
    if (failure.kind == AuthErrorKind::StateMismatch)
        return en ? "The sign-in answer couldn't be verified, so sign-in stopped to keep you safe."
                  : "Giriş yanıtı doğrulanamadı, güvenliğin için giriş durduruldu.";
    if (failure.kind == AuthErrorKind::Authorize) {
        if (equals_ignoring_ascii_case(failure.error.value_or(""), "access_denied"))
            return en ? "You didn't allow access." : "Giriş izni verilmedi.";
        return en ? "Microsoft didn't finish the sign-in request." : "Microsoft giriş isteğini tamamlamadı.";
    }
    return en ? "Microsoft didn't confirm the sign-in." : "Microsoft'tan giriş onayı alınamadı.";
}

std::string result_page(bool success, std::optional<std::string_view> detail, zr_lang::Lang lang) {
    const bool en = lang == zr_lang::Lang::En;
    const std::string title = success ? (en ? "Account Confirmed" : "Hesabın Onaylandı")
                                      : (en ? "Sign-In Didn&#39;t Finish" : "Giriş Tamamlanamadı");
    const std::string paragraph =
        success ? (en ? "Zorvanta Launcher will finish signing you in within a few seconds."
                      : "Girişin Zorvanta Launcher&#39;da birkaç saniye içinde tamamlanacak.")
                : html_escape(detail.value_or("")) + " " +
                      (en ? "Try again in Zorvanta Launcher." : "Zorvanta Launcher&#39;da tekrar dene.");
    const std::string note = en ? "You can close this tab." : "Bu sekmeyi kapatabilirsin.";
    const std::string ring = "M128 24a104 104 0 1 0 0 208a104 104 0 1 0 0-208zm0 16a88 88 0 1 1 0 176a88 88 0 1 1 0-176z";
    const std::string glyph = success
        ? "M82.3 141.7a8 8 0 0 1 11.4-11.4L112 148.7l50.3-50.4a8 8 0 0 1 11.4 11.4l-56 56a8 8 0 0 1-11.4 0z"
        : "M90.3 101.7a8 8 0 0 1 11.4-11.4L128 116.7l26.3-26.4a8 8 0 0 1 11.4 11.4L139.3 128l26.4 26.3a8 8 0 0 1-11.4 11.4"
          "L128 139.3l-26.3 26.4a8 8 0 0 1-11.4-11.4L116.7 128z";
    std::string page;
    page += "<!doctype html>\n";
    page += std::string("<html lang=\"") + (en ? "en" : "tr") + "\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n";
    page += "<meta name=\"robots\" content=\"noindex,nofollow\">\n<meta name=\"referrer\" content=\"no-referrer\">\n";
    page += "<meta name=\"theme-color\" content=\"#0a090c\">\n";
    page += "<title>" + title + " \u00b7 Zorvanta Launcher</title>\n";
    page += "<style>" + page_assets().style + "</style>\n";
    // The art and the wordmark are the community's pictures; the gradient behind the art and
    // the name in the display font stand in for them.
    page += "</head>\n<body>\n<div class=\"art\" aria-hidden=\"true\"></div>\n";
    page += "<header class=\"top\"><span class=\"wordmark\" style=\"font:700 40px/64px var(--display)\">Zorvanta</span></header>\n";
    page += "<main class=\"panel\">\n";
    page += std::string("<div class=\"head\"><span class=\"status ") + (success ? "ok" : "bad") +
            "\"><svg viewBox=\"0 0 256 256\" fill=\"currentColor\" aria-hidden=\"true\">"
            "<path opacity=\"0.2\" d=\"M128 32a96 96 0 1 0 0 192a96 96 0 1 0 0-192z\"/><path d=\"" + glyph + ring +
            "\"/></svg></span>\n";
    page += "<h1>" + title + "</h1></div>\n";
    page += "<p>" + paragraph + "</p>\n<p class=\"note\">" + note + "</p>\n</main>\n</body>\n</html>";
    return page;
}

std::string response_head(std::string_view status, std::string_view content_type, std::size_t body_length) {
    return "HTTP/1.1 " + std::string(status) + "\r\nContent-Type: " + std::string(content_type) +
           "\r\nContent-Length: " + std::to_string(body_length) +
           "\r\nCache-Control: no-store\r\nPragma: no-cache\r\nX-Content-Type-Options: nosniff\r\n"
           "Referrer-Policy: no-referrer\r\nContent-Security-Policy: default-src 'none'; img-src data:; font-src "
           "data:; style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n"
           "Connection: close\r\n\r\n";
}

}  // namespace zr_auth::loopback
