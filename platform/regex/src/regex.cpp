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

    ~Compiled() {
        if (context) pcre2_match_context_free(context);
        if (code) pcre2_code_free(code);
    }
};

Regex::Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

const std::string& Regex::pattern() const { return compiled_->pattern; }

std::expected<Regex, std::string> Regex::compile(std::string_view pattern, MatchLimits limits, Utf utf) {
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
    // The JIT is worth its set-up only for patterns matched many times; ours are matched a
    // handful of times each, so the interpreter with limits serves.
    compiled->context = pcre2_match_context_create(nullptr);
    if (!compiled->context) return std::unexpected(std::string("out of memory"));
    pcre2_set_match_limit(compiled->context, limits.match);
    pcre2_set_depth_limit(compiled->context, limits.depth);
    return Regex(std::move(compiled));
}

bool Regex::search(std::string_view subject) const {
    auto* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    if (!data) return false;
    int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                             data, compiled_->context);
    pcre2_match_data_free(data);
    return result >= 0;
}

namespace {

struct MatchData {
    pcre2_match_data* data;
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() {
        if (data) pcre2_match_data_free(data);
    }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
};

// The match at or after `offset` into `data`; false when there is none.
bool match_at(const Regex::Compiled& compiled, std::string_view subject, std::size_t offset, MatchData& data) {
    if (!data.data || offset > subject.size()) return false;
    return pcre2_match(compiled.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset, 0,
                       data.data, compiled.context) >= 0;
}

std::vector<Span> spans_of(const Regex::Compiled& compiled, MatchData& data) {
    std::uint32_t groups = 0;
    pcre2_pattern_info(compiled.code, PCRE2_INFO_CAPTURECOUNT, &groups);
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data.data);
    const std::uint32_t pairs = pcre2_get_ovector_count(data.data);
    std::vector<Span> spans(groups + 1);
    for (std::uint32_t i = 0; i <= groups && i < pairs; ++i)
        if (vector[2 * i] != PCRE2_UNSET) spans[i] = {vector[2 * i], vector[2 * i + 1]};
    return spans;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

}  // namespace

std::optional<std::vector<Span>> Regex::find(std::string_view subject, std::size_t offset) const {
    MatchData data(compiled_->code);
    if (!match_at(*compiled_, subject, offset, data)) return std::nullopt;
    return spans_of(*compiled_, data);
}

int Regex::group_number(std::string_view name) const {
    const std::string key(name);
    const int number = pcre2_substring_number_from_name(compiled_->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
    return number > 0 ? number : -1;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    MatchData data(compiled_->code);
    std::string result;
    std::size_t copied = 0, offset = 0;
    bool replaced = false;
    while (offset <= subject.size() && match_at(*compiled_, subject, offset, data)) {
        auto spans = spans_of(*compiled_, data);
        replaced = true;
        result.append(subject.substr(copied, spans[0].begin - copied));
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            if (replacement.compare(i, 2, "${") == 0) {
                const auto close = replacement.find('}', i + 2);
                const auto digits = close == std::string_view::npos ? std::string_view()
                                                                    : replacement.substr(i + 2, close - i - 2);
                if (!digits.empty() && digits.size() <= 3 &&
                    digits.find_first_not_of("0123456789") == std::string_view::npos) {
                    const auto group = static_cast<std::size_t>(std::stoul(std::string(digits)));
                    if (group < spans.size()) result.append(spans[group].in(subject));
                    i = close;
                    continue;
                }
            }
            result.push_back(replacement[i]);
        }
        copied = spans[0].end;
        // An empty match moves on by one character, so that the search always advances.
        offset = spans[0].end > spans[0].begin
                     ? spans[0].end
                     : spans[0].end + (spans[0].end < subject.size()
                                           ? sequence_length(static_cast<unsigned char>(subject[spans[0].end]))
                                           : 1);
    }
    if (!replaced) return std::string(subject);
    result.append(subject.substr(std::min(copied, subject.size())));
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
