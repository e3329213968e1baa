#include "zr_mc/mask.hpp"

#include <stdexcept>
#include <vector>

#include "zr_regex/regex.hpp"

namespace zr_mc::mask {

namespace {

struct MaskingPattern {
    zr_regex::Regex regex;
    std::string replacement;  // "${1}" and "${2}" stand for the groups' text
};

struct Source {
    const char* pattern;
    const char* replacement;
};

const Source SOURCES[] = {
    // A PEM private key block: nothing of the body survives, the label is kept.
    {"(?s)-----BEGIN ([A-Z0-9 ]*)PRIVATE KEY-----.*?-----END [A-Z0-9 ]*PRIVATE KEY-----",
     "-----BEGIN ${1}PRIVATE KEY-----********-----END ${1}PRIVATE KEY-----"},
    // The game's own command-line options that carry account values.
    {"(?i)(--(?:accessToken|session|sessionId|clientToken|clientId|xuid))(\\s+|=)(\\S+)", "${1}${2}********"},
    {"(?i)\\b(bearer)\\s+[A-Za-z0-9._~+/=-]{6,}", "${1} ********"},
    // The Xbox Live authorisation header: the user hash and the token both go.
    {"(?i)\\b(XBL3\\.0\\s+x=)[^\\s,'\"]+", "${1}********"},
    {"(?i)((?:(?:access|refresh|client|session|auth|id|xbl|xsts|user|device|api)[_-]?)?token|(?:client[_-]?)?secret|"
     "password|passwd|pwd|passphrase|(?:client|signing|private|secret)[_-]?key|session[_-]?id|xuid)"
     "(\"?\\s*[:=]\\s*\"?)([^\\s\"',;&})\\]]+)",
     "${1}${2}********"},
    // A JSON Web Token.
    {"\\beyJ[A-Za-z0-9_-]{6,}\\.[A-Za-z0-9_-]{6,}\\.[A-Za-z0-9_-]{6,}", "********"},
    // A Microsoft account token in its compact form.
    {"\\bM\\.[A-Za-z0-9]{1,8}_[A-Za-z0-9]{2,8}\\.[A-Za-z0-9!*$._-]{16,}", "********"},
    // Server login, registration and password-change chat commands, English and Turkish.
    {"(?i)(^|[\\s\\x22'>:\\]])(/(?:login|log|l|register|reg|giris|giriş|kayit|kayıt|changepassword|changepass|cp|"
     "unregister))[ \\t]+[^\\r\\n]*",
     "${1}${2} ********"},
    // A standalone 32-byte value in base64 (`\z`: `$` would also match before a final line feed).
    {"(^|[^A-Za-z0-9+/=])[A-Za-z0-9+/]{43}=(\\z|[^A-Za-z0-9+/=])", "${1}********${2}"},
    // The user's name in Windows, Unix and macOS home paths.
    {"(?i)\\b([A-Z]:[\\\\/]+(?:Users|Documents and Settings)[\\\\/]+)[^\\\\/\\r\\n\"'<>|:*?]+", "${1}********"},
    {"(^|[^\\w.~/-])(/(?:home|Users)/)[^/\\s\"'<>|:*?]+", "${1}${2}********"},
    {"(?i)\\b(user\\.name\\s*[=:]\\s*)\\S+", "${1}********"},
};

std::vector<MaskingPattern> build_masking_patterns() {
    std::vector<MaskingPattern> patterns;
    for (const auto& source : SOURCES) {
        // Broken UTF-8 in a line must not hide the secrets in its valid parts.
        auto regex = zr_regex::Regex::compile(source.pattern, {}, zr_regex::Utf::Lenient, zr_regex::Engine::Jit);
        if (!regex) throw std::logic_error("a masking pattern does not compile: " + regex.error());
        patterns.push_back({std::move(*regex), source.replacement});
    }
    return patterns;
}

// Compiled on first use and shared read-only by every thread.
const std::vector<MaskingPattern>& masking_patterns() {
    static const std::vector<MaskingPattern> patterns = build_masking_patterns();
    return patterns;
}

}  // namespace

std::string mask_with_patterns(std::string text) {
    for (const auto& pattern : masking_patterns())
        if (pattern.regex.search(text)) text = pattern.regex.replace_all(text, pattern.replacement);
    return text;
}

}  // namespace zr_mc::mask
