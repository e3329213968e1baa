#define PCRE2_CODE_UNIT_WIDTH 8
#include "zr_regex/regex.hpp"

#include <pcre2.h>

#include <memory>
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

std::expected<Regex, std::string> Regex::compile(std::string_view pattern, MatchLimits limits) {
    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    auto compiled = std::make_shared<Compiled>();
    compiled->pattern = std::string(pattern);
    compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP, &error_code, &error_offset, nullptr);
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

std::vector<Regex::Match> Regex::find_all(std::string_view subject) const {
    std::vector<Match> matches;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(compiled_->code, nullptr), &pcre2_match_data_free);
    if (!data) return matches;
    std::uint32_t captures = 0;
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    PCRE2_SIZE start = 0;
    std::uint32_t options = 0;
    while (start <= subject.size()) {
        int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                                 options, data.get(), compiled_->context);
        if (result == PCRE2_ERROR_NOMATCH && options != 0) {
            // No non-empty match where the empty one was: move one whole character on.
            options = 0;
            if (start == subject.size()) break;
            ++start;
            while (start < subject.size() && (static_cast<unsigned char>(subject[start]) & 0xC0) == 0x80) ++start;
            continue;
        }
        if (result < 0) break;
        const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
        Match match;
        for (int group = 0; group < result; ++group) {
            if (offsets[2 * group] == PCRE2_UNSET)
                match.groups.emplace_back(std::nullopt);
            else
                match.groups.emplace_back(subject.substr(offsets[2 * group], offsets[2 * group + 1] - offsets[2 * group]));
        }
        match.groups.resize(captures + 1);
        matches.push_back(std::move(match));
        options = offsets[0] == offsets[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        start = offsets[1];
    }
    return matches;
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
