#define PCRE2_CODE_UNIT_WIDTH 8
#include "zr_regex/regex.hpp"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zr_regex {

struct Regex::Compiled {
    std::string pattern;
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;

    ~Compiled() {
        if (context) pcre2_match_context_free(context);
        if (code) pcre2_code_free(code);
    }
};

Regex::Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

const std::string& Regex::pattern() const { return compiled_->pattern; }

std::expected<Regex, std::string> Regex::compile(std::string_view pattern, MatchLimits limits, Utf utf,
                                                 Engine engine) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = std::string(pattern);
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | (utf == Utf::Lenient ? PCRE2_MATCH_INVALID_UTF : 0u), &error_code, &error_offset, nullptr);
    if (!compiled->code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error_code, buffer, sizeof buffer);
        return std::unexpected(std::string(reinterpret_cast<const char*>(buffer)) + " at offset " +
                               std::to_string(error_offset));
    }
    // The JIT is worth its set-up only for patterns matched many times; most are matched a
    // handful of times each, so the interpreter with limits serves them.
    if (engine == Engine::Jit) compiled->jit = pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0;
    compiled->context = pcre2_match_context_create(nullptr);
    if (!compiled->context) return std::unexpected(std::string("out of memory"));
    pcre2_set_match_limit(compiled->context, limits.match);
    pcre2_set_depth_limit(compiled->context, limits.depth);
    return Regex(std::move(compiled));
}

namespace {

int run_match(const Regex::Compiled& compiled, std::string_view subject, std::size_t start, std::uint32_t options,
              pcre2_match_data* data) {
    int result = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                             options, data, compiled.context);
    if (compiled.jit && result < PCRE2_ERROR_PARTIAL)
        result = pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                             options | PCRE2_NO_JIT, data, compiled.context);
    return result;
}

}  // namespace

bool Regex::search(std::string_view subject) const {
    auto* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    if (!data) return false;
    int result = run_match(*compiled_, subject, 0, 0, data);
    pcre2_match_data_free(data);
    return result >= 0;
}

std::optional<std::string_view> Regex::Match::group(std::size_t number) const {
    if (number == 0) return whole;
    if (number > groups.size()) return std::nullopt;
    return groups[number - 1];
}

std::optional<Regex::Match> Regex::find(std::string_view subject, std::size_t start) const {
    return find_from(subject, start, false);
}

std::optional<Regex::Match> Regex::find_from(std::string_view subject, std::size_t start, bool checked) const {
    if (start > subject.size()) return std::nullopt;
    auto* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    if (!data) return std::nullopt;
    int result = run_match(*compiled_, subject, start, checked ? PCRE2_NO_UTF_CHECK : 0, data);
    std::optional<Match> match;
    if (result > 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        std::uint32_t capture_count = 0;
        pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &capture_count);
        match.emplace();
        match->begin = ovector[0];
        match->end = ovector[1];
        match->whole = subject.substr(ovector[0], ovector[1] - ovector[0]);
        match->groups.resize(capture_count);
        for (std::uint32_t i = 1; i <= capture_count && static_cast<int>(i) < result; ++i) {
            if (ovector[2 * i] == PCRE2_UNSET) continue;
            match->groups[i - 1] = subject.substr(ovector[2 * i], ovector[2 * i + 1] - ovector[2 * i]);
        }
    }
    pcre2_match_data_free(data);
    return match;
}

std::vector<Regex::Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> matches;
    std::size_t start = 0;
    // The subject's UTF-8 is checked once, by the first search; checking it again on every
    // later search would make many matches in a long text cost quadratic time.
    bool checked = false;
    while (start <= subject.size()) {
        auto match = find_from(subject, start, checked);
        checked = true;
        if (!match) break;
        std::size_t next = match->end;
        if (match->end == match->begin) {
            // Step over one whole UTF-8 character so that an empty match cannot repeat.
            next = match->end + 1;
            while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
        }
        matches.push_back(std::move(*match));
        start = next;
    }
    return matches;
}

int Regex::group_number(std::string_view name) const {
    const std::string key(name);
    const int number = pcre2_substring_number_from_name(compiled_->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
    return number > 0 ? number : -1;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    const auto matches = find_all(subject);
    if (matches.empty()) return std::string(subject);
    std::string result;
    std::size_t copied = 0;
    for (const auto& match : matches) {
        result.append(subject.substr(copied, match.begin - copied));
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            if (replacement.compare(i, 2, "${") == 0) {
                const auto close = replacement.find('}', i + 2);
                const auto digits = close == std::string_view::npos ? std::string_view()
                                                                    : replacement.substr(i + 2, close - i - 2);
                if (!digits.empty() && digits.size() <= 3 &&
                    digits.find_first_not_of("0123456789") == std::string_view::npos) {
                    if (auto group = match.group(std::stoul(std::string(digits)))) result.append(*group);
                    i = close;
                    continue;
                }
            }
            result.push_back(replacement[i]);
        }
        copied = match.end;
    }
    result.append(subject.substr(copied));
    return result;
}

std::expected<Regex, std::string> cached(std::string_view pattern) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::expected<Regex, std::string>> cache;
    constexpr std::size_t cache_limit = 256;
    std::string key(pattern);
    {
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end()) return found->second;
    }
    auto compiled = Regex::compile(pattern);
    std::lock_guard lock(mutex);
    if (cache.size() >= cache_limit) cache.clear();
    cache.emplace(std::move(key), compiled);
    return compiled;
}

}  // namespace zr_regex
