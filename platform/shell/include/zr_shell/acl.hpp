// Which page may call which of the shell's own operations ("plugin:<group>|<operation>").
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {

// A glob over a whole text: "*" stands for any run of characters ("/" included), "?" for one
// character; everything else matches itself, with case.
class GlobPattern {
public:
    GlobPattern() = default;
    explicit GlobPattern(std::string text);
    const std::string& text() const { return text_; }
    bool matches(std::string_view candidate) const;

private:
    struct Piece {
        enum class Kind { Literal, AnyRun, AnyOne } kind;
        std::string literal;
    };
    std::string text_;
    std::vector<Piece> pieces_;  // compiled once
};

// Where the calling page came from: the launcher's own stored page, or a remote address.
struct PageOrigin {
    bool local = true;
    std::string url;  // the remote page's address

    static PageOrigin local_page() { return {}; }
    static PageOrigin remote(std::string url) { return {false, std::move(url)}; }
};

struct OperationGrant {
    // Empty pattern text: the grant covers the local page. Otherwise remote pages whose
    // address matches.
    bool local = true;
    GlobPattern remote_url;
    std::vector<GlobPattern> window_patterns;
    std::vector<GlobPattern> webview_patterns;
    std::optional<std::uint64_t> scope_ref;
};

// A scope's values, each a JSON text (null, boolean, number, text, list or object).
struct ScopeEntry {
    std::vector<std::string> allow_values;
    std::vector<std::string> deny_values;
};

// The scopes that travel with an allowed call to its operation.
struct CallScopes {
    std::vector<const ScopeEntry*> entries;
    std::vector<std::string> allowed() const;
    std::vector<std::string> denied() const;
};

struct PageCapabilityTable {
    std::map<std::string, std::vector<OperationGrant>> allowed_operations;
    std::map<std::string, std::vector<OperationGrant>> denied_operations;
    std::map<std::uint64_t, ScopeEntry> command_scopes;
    std::map<std::string, ScopeEntry> global_scopes;
    bool app_commands_governed = false;
};

// The operation that hands a page a channel's queued data: never refused.
inline constexpr std::string_view kChannelFetchOperation = "plugin:__channel__|fetch";

// The shell's decision object for page calls, built from its permission catalogue (the group
// names it knows) and the capability table.
class CallAuthority {
public:
    CallAuthority() = default;
    CallAuthority(std::vector<std::string> catalogue_groups, PageCapabilityTable table);

    struct Decision {
        bool allowed = false;
        std::vector<const OperationGrant*> grants;  // the matching grants, in list order
        CallScopes scopes;
    };

    // Decides one call. `name` is the whole name as called; labels are those of the window and
    // web view that hold the calling page.
    Decision decide(std::string_view name, std::string_view window_label, std::string_view webview_label,
                    const PageOrigin& origin) const;
    // True when the table decides calls of this name from this origin at all.
    bool governs(std::string_view name, const PageOrigin& origin) const;

    const PageCapabilityTable& table() const { return table_; }
    const std::vector<std::string>& catalogue_groups() const { return groups_; }

private:
    std::vector<std::string> groups_;
    PageCapabilityTable table_;
    mutable std::mutex mutex_;  // decisions are made one at a time
};

// "Command {} not allowed by ACL".
std::string not_allowed_message(std::string_view name);

// Matches a JSON argument object against scope values ({"url": "https://*"}): every key of a
// value must be present in `arguments` as a text matching the value's glob. True when an
// allow value matches and no deny value does.
bool scope_admits(const CallScopes& scopes, std::string_view arguments_json);

}  // namespace zr_shell
