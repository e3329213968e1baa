// Regular expressions on PCRE2 with UTF and UCP, for patterns that come from outside (version
// files, settings). A pattern is compiled once and shared; every match runs under match and
// depth limits, so a hostile pattern costs bounded time instead of hanging a thread.
#pragma once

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

class Regex {
public:
    // The compiler's message on failure ("missing closing parenthesis at offset 1").
    static std::expected<Regex, std::string> compile(std::string_view pattern, MatchLimits limits = {});

    // Whether the pattern matches anywhere in `subject`. A match that runs into a limit, or
    // a subject that is not valid UTF-8, counts as no match.
    bool search(std::string_view subject) const;

    // One match: group 0 is the whole match, then each capturing group (none when it did
    // not take part). The views point into the subject.
    struct Match {
        std::vector<std::optional<std::string_view>> groups;
    };
    // Every match from left to right, each search starting where the previous match ended.
    // A match that runs into a limit ends the list; an invalid UTF-8 subject has none.
    std::vector<Match> find_all(std::string_view subject) const;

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
