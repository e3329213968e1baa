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

// How matches run: the interpreter, or machine code compiled once for a pattern matched very
// often (every line of a game's output). A compiled match that fails for want of stack runs
// again in the interpreter, so it never answers less than the interpreter would.
enum class Engine { Interpreter, Jit };

class Regex {
public:
    // The compiler's message on failure ("missing closing parenthesis at offset 1").
    static std::expected<Regex, std::string> compile(std::string_view pattern, MatchLimits limits = {},
                                                     Utf utf = Utf::Strict, Engine engine = Engine::Interpreter);

    // Whether the pattern matches anywhere in `subject`. A match that runs into a limit, or
    // (Utf::Strict) a subject that is not valid UTF-8, counts as no match.
    bool search(std::string_view subject) const;

    // The number of the group with this name; -1 when the pattern has none.
    int group_number(std::string_view name) const;

    // Every non-overlapping match, found left to right, replaced by `replacement`, in which
    // "${n}" stands for the text of group n (empty when it took no part); all else is literal.
    std::string replace_all(std::string_view subject, std::string_view replacement) const;

    const std::string& pattern() const;

    // One match: the whole match and each capture group as views into the subject; a group that
    // did not take part is absent (not empty).
    struct Match {
        std::string_view whole;
        std::vector<std::optional<std::string_view>> groups;  // groups[0] is group 1
        std::size_t begin = 0, end = 0;                       // byte offsets of `whole`
        // Group `number` (1-based); absent when it did not take part or does not exist.
        std::optional<std::string_view> group(std::size_t number) const;
    };
    // The leftmost match at or after byte `start`. A limit hit or (Utf::Strict) invalid UTF-8
    // gives none.
    std::optional<Match> find(std::string_view subject, std::size_t start = 0) const;
    // Every non-overlapping match from the start to the end, in order (an empty match moves
    // on by one character).
    std::vector<Match> find_all(std::string_view subject) const;

    struct Compiled;

private:
    explicit Regex(std::shared_ptr<const Compiled> compiled);
    std::optional<Match> find_from(std::string_view subject, std::size_t start, bool checked) const;
    std::shared_ptr<const Compiled> compiled_;
};

// The compiled form of `pattern` from a process-wide cache (bounded; compiled on first use).
// A pattern that does not compile is cached too, so its message comes back every time.
std::expected<Regex, std::string> cached(std::string_view pattern);

}  // namespace zr_regex
