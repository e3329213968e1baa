#include "zr_shell/acl.hpp"

#include "zr_json/json.hpp"

namespace zr_shell {

GlobPattern::GlobPattern(std::string text) : text_(std::move(text)) {
    for (char c : text_) {
        if (c == '*') {
            if (pieces_.empty() || pieces_.back().kind != Piece::Kind::AnyRun)
                pieces_.push_back({Piece::Kind::AnyRun, {}});
        } else if (c == '?') {
            pieces_.push_back({Piece::Kind::AnyOne, {}});
        } else {
            if (pieces_.empty() || pieces_.back().kind != Piece::Kind::Literal)
                pieces_.push_back({Piece::Kind::Literal, {}});
            pieces_.back().literal.push_back(c);
        }
    }
}

bool GlobPattern::matches(std::string_view candidate) const {
    // Iterative matcher with backtracking to the last "*".
    std::size_t piece = 0, at = 0;
    std::optional<std::pair<std::size_t, std::size_t>> star;  // piece after "*", position tried
    while (true) {
        if (piece == pieces_.size()) {
            if (at == candidate.size())
                return true;
        } else {
            const auto& p = pieces_[piece];
            switch (p.kind) {
                case Piece::Kind::AnyRun:
                    star = std::pair{piece + 1, at};
                    ++piece;
                    continue;
                case Piece::Kind::AnyOne:
                    if (at < candidate.size()) {
                        ++piece;
                        ++at;
                        continue;
                    }
                    break;
                case Piece::Kind::Literal:
                    if (candidate.substr(at).starts_with(p.literal)) {
                        at += p.literal.size();
                        ++piece;
                        continue;
                    }
                    break;
            }
        }
        if (!star || star->second >= candidate.size())
            return false;
        ++star->second;
        piece = star->first;
        at = star->second;
    }
}

std::vector<std::string> CallScopes::allowed() const {
    std::vector<std::string> values;
    for (const auto* entry : entries)
        values.insert(values.end(), entry->allow_values.begin(), entry->allow_values.end());
    return values;
}

std::vector<std::string> CallScopes::denied() const {
    std::vector<std::string> values;
    for (const auto* entry : entries)
        values.insert(values.end(), entry->deny_values.begin(), entry->deny_values.end());
    return values;
}

CallAuthority::CallAuthority(std::vector<std::string> catalogue_groups, PageCapabilityTable table)
    : groups_(std::move(catalogue_groups)), table_(std::move(table)) {}

bool CallAuthority::governs(std::string_view name, const PageOrigin& origin) const {
    if (name == kChannelFetchOperation)
        return false;
    if (name.starts_with("plugin:"))
        return true;
    return !origin.local || table_.app_commands_governed;
}

namespace {

bool grant_matches(const OperationGrant& grant, std::string_view window_label, std::string_view webview_label,
                   const PageOrigin& origin) {
    if (grant.local != origin.local)
        return false;
    if (!grant.local && !grant.remote_url.matches(origin.url))
        return false;
    for (const auto& pattern : grant.webview_patterns)
        if (pattern.matches(webview_label))
            return true;
    for (const auto& pattern : grant.window_patterns)
        if (pattern.matches(window_label))
            return true;
    return false;
}

}  // namespace

CallAuthority::Decision CallAuthority::decide(std::string_view name, std::string_view window_label,
                                              std::string_view webview_label, const PageOrigin& origin) const {
    Decision decision;
    if (!governs(name, origin)) {
        decision.allowed = true;
        return decision;
    }
    std::lock_guard lock(mutex_);
    const std::string key(name);
    if (auto denied = table_.denied_operations.find(key); denied != table_.denied_operations.end()) {
        for (const auto& grant : denied->second) {
            const bool context = grant.local == origin.local && (grant.local || grant.remote_url.matches(origin.url));
            if (context)
                return decision;
        }
    }
    auto allowed = table_.allowed_operations.find(key);
    if (allowed == table_.allowed_operations.end())
        return decision;
    for (const auto& grant : allowed->second) {
        if (!grant_matches(grant, window_label, webview_label, origin))
            continue;
        decision.grants.push_back(&grant);
        if (grant.scope_ref)
            if (auto scope = table_.command_scopes.find(*grant.scope_ref); scope != table_.command_scopes.end())
                decision.scopes.entries.push_back(&scope->second);
    }
    if (decision.grants.empty())
        return decision;
    // The group of "plugin:<group>|<operation>" may carry a scope of its own.
    if (name.starts_with("plugin:")) {
        const auto bar = name.find('|');
        const std::string group(name.substr(7, bar == std::string_view::npos ? std::string_view::npos : bar - 7));
        for (const auto& [key_name, entry] : table_.global_scopes)
            if (key_name == group || key_name == "core:" + group)
                decision.scopes.entries.push_back(&entry);
    }
    decision.allowed = true;
    return decision;
}

std::string not_allowed_message(std::string_view name) {
    return "Command " + std::string(name) + " not allowed by ACL";
}

namespace {

bool value_matches(const nlohmann::json& scope_value, const nlohmann::json& arguments) {
    if (!scope_value.is_object() || !arguments.is_object())
        return false;
    for (const auto& [key, pattern] : scope_value.items()) {
        auto argument = arguments.find(key);
        if (argument == arguments.end() || !argument->is_string())
            return false;
        if (pattern.is_string()) {
            if (!GlobPattern(pattern.get<std::string>()).matches(argument->get<std::string>()))
                return false;
        } else if (pattern != *argument) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool scope_admits(const CallScopes& scopes, std::string_view arguments_json) {
    nlohmann::json arguments;
    try {
        arguments = nlohmann::json::parse(arguments_json);
    } catch (const std::exception&) {
        return false;
    }
    bool admitted = false;
    for (const auto& text : scopes.allowed()) {
        try {
            if (value_matches(nlohmann::json::parse(text), arguments))
                admitted = true;
        } catch (const std::exception&) {
        }
    }
    for (const auto& text : scopes.denied()) {
        try {
            if (value_matches(nlohmann::json::parse(text), arguments))
                return false;
        } catch (const std::exception&) {
        }
    }
    return admitted;
}

}  // namespace zr_shell
