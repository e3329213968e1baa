// Regular expressions on PCRE2 with UTF and UCP, for patterns that come from outside (version
// files, settings). A pattern is compiled once and shared; every match runs under match and
// depth limits, so a hostile pattern costs bounded time instead of hanging a thread.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr_regex {

struct MatchLimits {
    unsigned match = 1'000'000;  // backtracking steps per match
    unsigned depth = 10'000;     // nested backtracking frames per match
};

// How subjects that are not valid UTF-8 are treated.
enum class Utf {
    Strict,   // such a subject never matches
    Lenient,  // the valid parts match; a pattern never matches inside a broken sequence
};

// Where a group matched in the subject; `matched()` is false for a group that took no part.
struct Span {
    std::size_t begin = std::string_view::npos, end = std::string_view::npos;
    bool matched() const { return begin != std::string_view::npos; }
    std::string_view in(std::string_view subject) const {
        return matched() ? subject.substr(begin, end - begin) : std::string_view();
    }
};

class Regex {
public:
    // The compiler's message on failure ("missing closing parenthesis at offset 1").
    static std::expected<Regex, std::string> compile(std::string_view pattern, MatchLimits limits = {},
                                                     Utf utf = Utf::Strict);

    // Whether the pattern matches anywhere in `subject`. A match that runs into a limit, or
    // (Utf::Strict) a subject that is not valid UTF-8, counts as no match.
    bool search(std::string_view subject) const;

    // The first match starting at or after byte `offset`: index 0 is the whole match, then one
    // span per group. nullopt when nothing matches (or a limit was hit).
    std::optional<std::vector<Span>> find(std::string_view subject, std::size_t offset = 0) const;

    // The number of the group with this name; -1 when the pattern has none.
    int group_number(std::string_view name) const;

    // Every non-overlapping match, found left to right, replaced by `replacement`, in which
    // "${n}" stands for the text of group n (empty when it took no part); all else is literal.
    std::string replace_all(std::string_view subject, std::string_view replacement) const;

    const std::string& pattern() const;

    struct Compiled;

private:
    explicit Regex(std::shared_ptr<const Compiled> compiled);
    std::shared_ptr<const Compiled> compiled_;
};

// The compiled form of `pattern` from a process-wide cache (bounded; compiled on first use).
// A pattern that does not compile is cached too, so its message comes back every time.
std::expected<Regex, std::string> cached(std::string_view pattern);

}  // namespace zr_regex
