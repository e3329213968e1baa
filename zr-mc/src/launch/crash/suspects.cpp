#include "zr_mc/launch/crash/suspects.hpp"

#include <algorithm>

#include "../../text.hpp"
#include "common.hpp"
#include "requirement.hpp"

namespace zr_mc::launch::crash {
namespace {

using detail::constant_pattern;
using detail::contains;
using detail::trim;
using Match = zr_regex::Regex::Match;

// A field filled from a trimmed capture: absent when nothing is left.
std::optional<std::string> trimmed(std::optional<std::string_view> capture) {
    if (!capture) return std::nullopt;
    auto text = trim(*capture);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}
std::optional<std::string> as_captured(std::optional<std::string_view> capture) {
    if (!capture) return std::nullopt;
    return std::string(*capture);
}

CrashSuspect suspect(SuspectReason reason) {
    CrashSuspect record;
    record.reason = reason;
    return record;
}

// Two mods of one message, each pointing at the other; only the second carries the requirement.
void push_pair(std::vector<CrashSuspect>& list, SuspectReason first, SuspectReason second, std::string_view first_id,
               std::string_view second_id, std::optional<std::string> requirement) {
    auto one = suspect(first);
    one.mod_id = trimmed(first_id);
    one.related = std::string(second_id);
    push_suspect(list, std::move(one));
    auto other = suspect(second);
    other.mod_id = trimmed(second_id);
    other.related = std::string(first_id);
    other.requirement = std::move(requirement);
    push_suspect(list, std::move(other));
}

const char* const loader_ids[] = {"fabricloader", "quilt_loader", "fabric-loader"};
bool is_fabric_like_loader(std::string_view id) {
    return std::any_of(std::begin(loader_ids), std::end(loader_ids), [&](const char* l) { return id == l; });
}

// The version phrase of a loader message ("version 0.14.21 or later") as comparators.
std::optional<std::string> normalize_requirement(std::string_view phrase) {
    auto text = trim(phrase);
    while (!text.empty() && (text.back() == ',' || text.back() == '.' || text.back() == '!')) text.remove_suffix(1);
    text = trim(text);
    if (text.size() < 8 || !text.starts_with("version ")) return std::nullopt;
    auto rest = text.substr(8);
    std::string result;
    static const auto& between =
        constant_pattern(R"(^(\S+) or later,? (?:and|but) (?:earlier than|before|below) (\S+)$)");
    if (auto match = between.find(rest)) {
        result = ">=" + std::string(*match->group(1)) + " <" + std::string(*match->group(2));
    } else if (rest.size() > 8 && rest.ends_with(" or later")) {
        result = ">=" + std::string(rest.substr(0, rest.size() - 9));
    } else if (rest.size() >= 11 && rest.ends_with(" or earlier")) {
        result = "<=" + std::string(rest.substr(0, rest.size() - 11));
    } else if (rest.starts_with("above ")) {
        result = ">" + std::string(rest.substr(6));
    } else if (rest.starts_with("below ")) {
        result = "<" + std::string(rest.substr(6));
    } else if (!contains(rest, " ")) {
        result = std::string(rest);
    } else {
        return std::nullopt;
    }
    if (!detail::parse_version_boxed(result)) return std::nullopt;
    return result;
}

// A loader requirement: older than required, or merely another version.
SuspectReason loader_reason(const std::optional<std::string>& requirement, const std::optional<std::string>& present,
                            bool maven) {
    if (!requirement) return present ? SuspectReason::RequiresOtherVersion : SuspectReason::NeedsNewerLoader;
    if (!present) return SuspectReason::NeedsNewerLoader;
    bool below = false;
    if (maven) {
        if (auto range = detail::parse_version_range(*requirement))
            below = detail::version_below_requirement(*range, *present);
    } else if (auto set = detail::parse_version_boxed(*requirement)) {
        below = detail::version_below_requirement(*set, *present);
    }
    return below ? SuspectReason::NeedsNewerLoader : SuspectReason::RequiresOtherVersion;
}

// ---- Dependency errors ----

void rule_resolution(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(
        R"(Mod '([^'\n]+)' \(([\w.\-]+)\)(?: (\S+))? (requires|is incompatible with) ([^\n]+?) of (?:(?:mod )?'([^'\n]+)' \(([\w.\-]+)\)|([\w.\-]+)),? (which is missing|but only the wrong version is present: ([^\s!]+)|but only the wrong versions are present: ([^\n!]+)|(?:but a matching|yet a conflicting) version is present: ([^\s!]+)))");
    for (const auto& m : pattern.find_all(text)) {
        auto requirement = normalize_requirement(*m.group(5));
        std::string other_id(m.group(7) ? *m.group(7) : m.group(8).value_or(""));
        auto present = trimmed(m.group(10) ? m.group(10) : m.group(11));
        CrashSuspect declaring;
        declaring.mod_id = trimmed(m.group(2));
        declaring.name = trimmed(m.group(1));
        declaring.version = as_captured(m.group(3));
        declaring.related = other_id;
        declaring.requirement = requirement;
        auto other = [&](SuspectReason reason) {
            auto record = suspect(reason);
            record.mod_id = trimmed(other_id);
            record.name = trimmed(m.group(6));
            record.related = std::string(*m.group(2));
            record.requirement = requirement;
            return record;
        };
        if (*m.group(4) == "is incompatible with") {
            if (!m.group(12)) continue;
            declaring.reason = SuspectReason::DeclaresIncompatible;
            push_suspect(list, declaring);
            auto record = other(SuspectReason::Incompatible);
            record.version = as_captured(m.group(12));
            push_suspect(list, std::move(record));
            continue;
        }
        if (other_id == "java") {
            declaring.reason = SuspectReason::NeedsNewerJava;
            push_suspect(list, std::move(declaring));
        } else if (other_id == "minecraft") {
            declaring.reason = SuspectReason::IncompatibleMinecraft;
            push_suspect(list, std::move(declaring));
        } else if (is_fabric_like_loader(other_id)) {
            declaring.reason = loader_reason(requirement, present, false);
            push_suspect(list, std::move(declaring));
        } else if (*m.group(9) == "which is missing") {
            declaring.reason = SuspectReason::RequiresMissing;
            push_suspect(list, std::move(declaring));
            push_suspect(list, other(SuspectReason::Missing));
        } else {
            declaring.reason = SuspectReason::RequiresOtherVersion;
            push_suspect(list, std::move(declaring));
            auto record = other(SuspectReason::WrongVersion);
            record.version = present;
            push_suspect(list, std::move(record));
        }
    }
}

void rule_required_not_found(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern =
        constant_pattern(R"((?i)could not find required mod: ([\w.\-]+) requires \{([\w.\-]+) @ \[([^\]]*)\]\})");
    for (const auto& m : pattern.find_all(text)) {
        std::optional<std::string> requirement;
        auto range = trim(*m.group(3));
        if (!range.empty() && range != "*" && detail::parse_version_boxed(range)) requirement = std::string(range);
        push_pair(list, SuspectReason::RequiresMissing, SuspectReason::Missing, *m.group(1), *m.group(2),
                  std::move(requirement));
    }
}

void rule_install_lines(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(R"((?m)^\s*- Install ([\w.\-]+), ([^\n]+?)\.?$)");
    for (const auto& m : pattern.find_all(text)) {
        auto record = suspect(SuspectReason::Missing);
        record.mod_id = trimmed(m.group(1));
        record.requirement = normalize_requirement(*m.group(2));
        push_suspect(list, std::move(record));
    }
}

void rule_replace_lines(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern =
        constant_pattern(R"((?m)^\s*- Replace mod '([^'\n]+)' \(([\w.\-]+)\) (\S+) with ([^\n]+?)\.?$)");
    for (const auto& m : pattern.find_all(text)) {
        auto record = suspect(SuspectReason::WrongVersion);
        record.mod_id = trimmed(m.group(2));
        record.name = trimmed(m.group(1));
        record.version = as_captured(m.group(3));
        record.requirement = normalize_requirement(*m.group(4));
        // A solution line completes the suspect an earlier rule made for the same mod.
        auto kept = std::find_if(list.begin(), list.end(), [&](const CrashSuspect& s) { return same_suspect(s, record); });
        if (kept != list.end()) merge_suspect(*kept, std::move(record));
        else push_suspect(list, std::move(record));
    }
}

// The jar listed under a requirement message, if the loader gave one.
std::optional<std::string> listed_jar(std::string_view text, std::size_t match_end) {
    auto line_end = text.find('\n', match_end);
    if (line_end == std::string_view::npos) return std::nullopt;
    bool started = false;
    for (auto line : detail::split_lines(text.substr(line_end + 1))) {
        auto item = trim(line);
        if (!started && item.empty()) continue;
        started = true;
        if (!item.starts_with("- ")) return std::nullopt;
        auto rest = item.substr(2);
        if (detail::ascii_iends_with(rest, ".jar")) return mod_file_name(rest);
    }
    return std::nullopt;
}

std::optional<std::string> bracket_requirement(std::string_view phrase) {
    auto text = trim(phrase);
    if (text.size() < 8 || !text.starts_with("version ")) return std::nullopt;
    auto rest = trim(text.substr(8));
    if (rest.empty()) return std::nullopt;
    if (rest[0] != '[' && rest[0] != '(') return normalize_requirement(phrase);
    if ((rest.back() != ']' && rest.back() != ')') || rest.size() == 1) return normalize_requirement(phrase);
    auto inside = rest.substr(1, rest.size() - 2);
    auto comma = inside.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto lower = trim(inside.substr(0, comma)), upper = trim(inside.substr(comma + 1));
    std::string bounds;
    auto add = [&](std::string bound) {
        if (!bounds.empty()) bounds += ' ';
        bounds += bound;
    };
    if (!lower.empty() && !contains(lower, "∞")) add((rest[0] == '[' ? ">=" : ">") + std::string(lower));
    if (!upper.empty() && !contains(upper, "∞")) add((rest.back() == ']' ? "<=" : "<") + std::string(upper));
    if (bounds.empty() || !detail::parse_version_boxed(bounds)) return std::nullopt;
    return bounds;
}

void rule_requirement_errors(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(
        detail::requires_of_pattern);
    for (const auto& m : pattern.find_all(text)) {
        std::string subject(trim(*m.group(1)));
        if (subject.starts_with("Mod '")) continue;
        auto requirement = bracket_requirement(*m.group(2));
        std::string required(*m.group(3));
        auto requiring = suspect(SuspectReason::RequiresMissing);
        requiring.name = trimmed(subject);
        requiring.file = listed_jar(text, m.end);
        requiring.related = required;
        if (required == "java" || required == "minecraft" || required == "quilt_loader") {
            requiring.reason = required == "java"        ? SuspectReason::NeedsNewerJava
                               : required == "minecraft" ? SuspectReason::IncompatibleMinecraft
                                                         : SuspectReason::NeedsNewerLoader;
            requiring.requirement = requirement;
            push_suspect(list, std::move(requiring));
            continue;
        }
        if (required == "fabricloader" || required == "fabric-loader") {
            requiring.reason = SuspectReason::NeedsNewerLoader;
            push_suspect(list, std::move(requiring));
            continue;
        }
        bool missing = *m.group(4) == "which is missing";
        requiring.reason = missing ? SuspectReason::RequiresMissing : SuspectReason::RequiresOtherVersion;
        requiring.requirement = requirement;
        push_suspect(list, std::move(requiring));
        auto other = suspect(missing ? SuspectReason::Missing : SuspectReason::WrongVersion);
        other.mod_id = trimmed(required);
        other.related = subject;
        other.requirement = requirement;
        push_suspect(list, std::move(other));
    }
}

void add_dependency_suspects(std::vector<CrashSuspect>& list, std::string_view requester, std::string_view required,
                             std::optional<std::string> requirement, std::optional<std::string> present) {
    auto make = [&](SuspectReason reason, std::string_view id, std::string related) {
        auto record = suspect(reason);
        record.mod_id = trimmed(id);
        record.related = std::move(related);
        record.requirement = requirement;
        return record;
    };
    if (required == "forge" || required == "neoforge") {
        push_suspect(list, make(loader_reason(requirement, present, true), requester, std::string(required)));
        return;
    }
    if (required == "minecraft") {
        push_suspect(list, make(SuspectReason::IncompatibleMinecraft, requester, "minecraft"));
        return;
    }
    if (present) {
        push_suspect(list, make(SuspectReason::RequiresOtherVersion, requester, std::string(required)));
        auto other = make(SuspectReason::WrongVersion, required, std::string(requester));
        other.version = present;
        push_suspect(list, std::move(other));
    } else {
        push_suspect(list, make(SuspectReason::RequiresMissing, requester, std::string(required)));
        push_suspect(list, make(SuspectReason::Missing, required, std::string(requester)));
    }
}

void rule_expected_range(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(
        R"(Mod ID: '([^']+)', Requested by: '([^']+)', Expected range: '([^']*)', Actual version: '([^']*)')");
    for (const auto& m : pattern.find_all(text)) {
        std::string range(trim(*m.group(3)));
        if (range.size() >= 2 && range.front() == '[' && range.back() == ']') {
            std::string_view inside(range.data() + 1, range.size() - 2);
            if (auto comma = inside.find(','); comma != std::string_view::npos) {
                auto first = trim(inside.substr(0, comma)), second = trim(inside.substr(comma + 1));
                if (!first.empty() && first == second) range = "[" + std::string(first) + "]";
            }
        }
        std::optional<std::string> requirement;
        if (!range.empty() && range != "*") requirement = range;
        std::optional<std::string> present;
        if (auto actual = trim(*m.group(4)); !actual.empty() && actual != "[MISSING]") present = std::string(actual);
        add_dependency_suspects(list, *m.group(2), *m.group(1), std::move(requirement), std::move(present));
    }
}

std::optional<std::string> maven_range_of(std::string wanted) {
    auto ends = [&](std::string_view suffix) { return std::string_view(wanted).ends_with(suffix); };
    auto begins = [&](std::string_view prefix) { return std::string_view(wanted).starts_with(prefix); };
    if (auto at = wanted.find(" or above, and below "); at != std::string::npos)
        return "[" + wanted.substr(0, at) + "," + wanted.substr(at + 21) + ")";
    if (begins("above ") && ends(" or below")) {
        if (auto at = wanted.find(", and ", 6); at != std::string::npos && at + 6 <= wanted.size() - 9)
            return "(" + wanted.substr(6, at - 6) + "," + wanted.substr(at + 6, wanted.size() - 9 - at - 6) + "]";
    }
    if (begins("between ") && wanted.size() >= 20) {
        char open, close;
        std::string_view ending;
        if (ends(" (inclusive)")) open = '[', close = ']', ending = " (inclusive)";
        else if (ends(" (exclusive)")) open = '(', close = ')', ending = " (exclusive)";
        else return std::nullopt;
        auto inner = wanted.substr(8, wanted.size() - 8 - ending.size());
        auto at = inner.find(" and ");
        if (at == std::string::npos) return std::nullopt;
        return std::string(1, open) + inner.substr(0, at) + "," + inner.substr(at + 5) + std::string(1, close);
    }
    if (wanted.size() > 8 && ends(" or above")) return "[" + wanted.substr(0, wanted.size() - 9) + ",)";
    if (ends(" or below")) return "(," + wanted.substr(0, wanted.size() - 9) + "]";
    if (begins("above ")) return "(" + wanted.substr(6) + ",)";
    if (begins("below ")) return "(," + wanted.substr(6) + ")";
    if (!wanted.empty() && wanted != "any" && wanted.find_first_of(" \t\n\r\f\v") == std::string::npos) return "[" + wanted + "]";
    return std::nullopt;
}

void rule_currently_installed(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(
        detail::currently_pattern);
    for (const auto& m : pattern.find_all(text)) {
        std::optional<std::string> present;
        if (*m.group(5) != "not installed") present = std::string(*m.group(5));
        auto wanted = trim(*m.group(3));
        while (!wanted.empty() && wanted.back() == '.') wanted.remove_suffix(1);
        wanted = trim(wanted);
        auto range = maven_range_of(std::string(wanted));
        if (range && !detail::parse_version_range(*range)) range.reset();
        add_dependency_suspects(list, *m.group(1), *m.group(2), std::move(range), std::move(present));
    }
}

void rule_declared_incompatible(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(detail::incompatible_with_pattern);
    for (const auto& m : pattern.find_all(text)) {
        push_pair(list, SuspectReason::DeclaresIncompatible, SuspectReason::Incompatible, *m.group(1), *m.group(2),
                  std::nullopt);
    }
}

void append_duplicate(std::vector<CrashSuspect>& list, std::optional<std::string> id, std::string file) {
    auto record = suspect(SuspectReason::Duplicate);
    record.mod_id = std::move(id);
    record.file = std::move(file);
    list.push_back(std::move(record));
}

void rule_multiple_files(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(
        R"((?:Mod ID: '([\w.\-]+)' from mod files|Mod ([\w.\-]+) is present in multiple files): ([^\n]+))");
    for (const auto& m : pattern.find_all(text)) {
        auto id = trimmed(m.group(1) ? m.group(1) : m.group(2));
        detail::for_each_comma_item(*m.group(3), [&](std::string_view item) {
            if (auto file = mod_file_name(item); !file.empty()) append_duplicate(list, id, std::move(file));
        });
    }
}

void rule_duplicate_mandatory(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern =
        constant_pattern(detail::duplicate_mandatory_pattern);
    for (const auto& m : pattern.find_all(text)) {
        std::vector<std::string> ids;
        detail::for_each_comma_item(*m.group(1), [&](std::string_view id) {
            if (!id.empty()) ids.emplace_back(id);
        });
        std::vector<std::string> files;
        for (auto line : detail::split_lines(*m.group(2))) {
            auto item = trim(line);
            if (item.starts_with("- ") && detail::ascii_iends_with(item.substr(2), ".jar"))
                files.push_back(mod_file_name(item.substr(2)));
        }
        if (ids.size() == 1 && !files.empty()) {
            for (auto& file : files) append_duplicate(list, ids[0], std::move(file));
        } else {
            for (auto& id : ids) {
                auto record = suspect(SuspectReason::Duplicate);
                record.mod_id = std::move(id);
                push_suspect(list, std::move(record));
            }
        }
    }
}

void rule_duplicate_fallbacks(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& phrases = constant_pattern(
        detail::duplicate_phrase_pattern);
    static const auto& named = constant_pattern(detail::named_mod_pattern);
    for (const auto& m : phrases.find_all(text)) {
        auto record = suspect(SuspectReason::Duplicate);
        record.mod_id = trimmed(m.group(1) ? m.group(1) : m.group(2) ? m.group(2) : m.group(3));
        push_suspect(list, std::move(record));
    }
    for (const auto& m : named.find_all(text)) {
        auto record = suspect(SuspectReason::Duplicate);
        record.mod_id = trimmed(m.group(2));
        record.name = trimmed(m.group(1));
        push_suspect(list, std::move(record));
    }
}

// ---- Loading, mixin and stack trace evidence ----

void rule_mixin_failures(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& failure = constant_pattern(
        detail::mixin_failure_pattern);
    static const auto& config = constant_pattern(R"(([\w\-.]+\.json):([\w.$]+)(?: from mod ([\w.]+(?:-[\w.]+)*))?)");
    static const auto& in_config = constant_pattern(R"(in config \[([\w\-.]+\.json)\])");
    static const auto& for_mod = constant_pattern(R"(Mixin apply for mod ([\w\-.]+) failed)");
    static const auto& application = constant_pattern(R"(Mixin application of ([\w.$]+) from (.+?) \(([\w.\-]+)\) has failed)");
    for (auto line : detail::split_lines(text)) {
        if (!failure.search(line)) continue;
        for (const auto& m : config.find_all(line)) {
            auto record = suspect(SuspectReason::MixinFailed);
            record.mixin_config = as_captured(m.group(1));
            record.mod_id = trimmed(m.group(3));
            push_suspect(list, std::move(record));
        }
        for (const auto& m : in_config.find_all(line)) {
            auto record = suspect(SuspectReason::MixinFailed);
            record.mixin_config = as_captured(m.group(1));
            push_suspect(list, std::move(record));
        }
        for (const auto& m : for_mod.find_all(line)) {
            auto record = suspect(SuspectReason::MixinFailed);
            record.mod_id = trimmed(m.group(1));
            push_suspect(list, std::move(record));
        }
        for (const auto& m : application.find_all(line)) {
            auto record = suspect(SuspectReason::MixinFailed);
            record.mod_id = trimmed(m.group(3));
            record.name = trimmed(m.group(2));
            record.class_name = as_captured(m.group(1));
            push_suspect(list, std::move(record));
        }
    }
}

void rule_newer_java_classes(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern = constant_pattern(
        R"(([\w/$.]+) has been compiled by a more recent version of the Java Runtime \(class file version (\d+))");
    // The class pattern tries every position; a match never crosses a line end, so only the
    // lines holding the phrase are searched.
    std::vector<Match> matches;
    for (auto line : detail::split_lines(text))
        if (contains(line, "has been compiled by a more recent version of the Java Runtime"))
            for (auto& m : pattern.find_all(line)) matches.push_back(std::move(m));
    for (const auto& m : matches) {
        std::string class_name(*m.group(1));
        std::replace(class_name.begin(), class_name.end(), '/', '.');
        bool platform = false;
        for (std::string_view prefix : {"com.mojang.", "net.minecraft.", "java.", "javax.", "jdk.", "sun.",
                                        "org.quiltmc.loader.", "net.minecraftforge.", "net.neoforged.", "cpw.mods.",
                                        "net.fabricmc.loader."})
            if (std::string_view(class_name).starts_with(prefix)) platform = true;
        if (platform) continue;
        auto record = suspect(SuspectReason::NeedsNewerJava);
        record.class_name = std::move(class_name);
        if (auto number = zr_mc::text::parse_u32(*m.group(2)); number && *number >= 45)
            record.requirement = ">=" + std::to_string(*number - 44);
        push_suspect(list, std::move(record));
    }
}

void rule_report_sections(std::vector<CrashSuspect>& list, std::vector<CrashSuspect>& deferred, std::string_view text) {
    static const auto& header = constant_pattern(R"((?m)^-- (?:MOD|Mod loading issue for:) ([\w.\-]+) --$)");
    static const auto& mod_file = constant_pattern(R"((?mi)^\s*Mod file: ([^\n]+?)\s*$)");
    static const auto& exception = constant_pattern(R"(\b\w+(?:Exception|Error)\b)");
    for (const auto& m : header.find_all(text)) {
        auto section = text.substr(m.end);
        if (auto next = section.find("\n-- "); next != std::string_view::npos) section = section.substr(0, next);
        auto record = suspect(SuspectReason::LoadingFailed);
        record.mod_id = trimmed(m.group(1));
        if (auto file = mod_file.find(section)) {
            auto name = mod_file_name(*file->group(1));
            if (detail::ascii_iends_with(name, ".jar")) record.file = std::move(name);
        }
        bool placed = false;
        for (auto line : detail::split_lines(section)) {
            if (!exception.search(line)) continue;
            if (contains(line, "NoClassDefFoundError: Could not initialize class")) deferred.push_back(std::move(record));
            else push_suspect(list, std::move(record));
            placed = true;
            break;
        }
        if (!placed) push_suspect(list, std::move(record));
    }
}

void rule_failed_while_loading(std::vector<CrashSuspect>& list, std::vector<CrashSuspect>& deferred, std::string_view text) {
    static const auto& caught = constant_pattern(R"(Caught exception from ([^(\n]+?) \(([\w.\-]+)\))");
    static const auto& failed = constant_pattern(
        R"(([^\s(:\-][^\n(:]*?) \(([\w.\-]+)\) (?:has failed to load correctly|has class loading errors|encountered an error (?:during|while dispatching) the))");
    auto add = [&](const Match& m) {
        auto record = suspect(SuspectReason::LoadingFailed);
        record.mod_id = trimmed(m.group(2));
        record.name = trimmed(m.group(1));
        auto kept = std::find_if(deferred.begin(), deferred.end(), [&](const CrashSuspect& s) { return same_suspect(s, record); });
        if (kept != deferred.end()) merge_suspect(*kept, std::move(record));
        else push_suspect(list, std::move(record));
    };
    for (const auto& m : caught.find_all(text)) add(m);
    // The second pattern has no literal start, so it tries every position; it never crosses a
    // line end, so only the lines holding one of its phrases are searched.
    for (auto line : detail::split_lines(text)) {
        if (!detail::contains_any(line, {"has failed to load correctly", "has class loading errors", "encountered an error "}))
            continue;
        for (const auto& m : failed.find_all(line)) add(m);
    }
}

void rule_entrypoints(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& pattern =
        constant_pattern(R"(Could not execute entrypoint stage '[^'\n]*' due to errors, provided by '([\w.\-]+)')");
    for (const auto& m : pattern.find_all(text)) {
        auto record = suspect(SuspectReason::LoadingFailed);
        record.mod_id = trimmed(m.group(1));
        push_suspect(list, std::move(record));
    }
}

void rule_invalid_jars(std::vector<CrashSuspect>& list, std::string_view text, bool damaged_archives) {
    static const auto& pattern = constant_pattern(R"(File (\S[^\n]*?\.jar) is (?:not a valid mod file|not a jar file))");
    static const auto& damaged = constant_pattern(
        R"((?i)(?:error analyzing \[?([^\]\n]+?\.jar)|file ([^\s'\x22\[\]]+?\.jar) is (?:not a valid|not a jar|corrupt)))");
    for (const auto& m : pattern.find_all(text)) {
        auto record = suspect(SuspectReason::CorruptFile);
        record.file = mod_file_name(*m.group(1));
        push_suspect(list, std::move(record));
    }
    if (!damaged_archives) return;
    for (const auto& m : damaged.find_all(text)) {
        auto record = suspect(SuspectReason::CorruptFile);
        record.file = mod_file_name(m.group(1) ? *m.group(1) : *m.group(2));
        push_suspect(list, std::move(record));
    }
}

void rule_suspected_mods(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& block = constant_pattern(R"((?m)^[ \t]*Suspected Mods?:[ \t]*\n((?:[ \t]+[^\n]*(?:\n|$))*))");
    static const auto& block_entry = constant_pattern(R"((?m)^[ \t]+([^\n]+?) \(([\w.\-]+)\), Version: (\S+))");
    static const auto& one_line = constant_pattern(R"((?m)^[ \t]*Suspected Mods?:[ \t]*(\S[^\n]*)$)");
    static const auto& line_entry = constant_pattern(R"(([^,(\n]+?) \(([\w.\-]+)\))");
    for (const auto& m : block.find_all(text))
        for (const auto& entry : block_entry.find_all(*m.group(1))) {
            auto record = suspect(SuspectReason::NamedInReport);
            record.mod_id = trimmed(entry.group(2));
            record.name = trimmed(entry.group(1));
            record.version = as_captured(entry.group(3));
            push_suspect(list, std::move(record));
        }
    for (const auto& m : one_line.find_all(text))
        for (const auto& entry : line_entry.find_all(*m.group(1))) {
            auto record = suspect(SuspectReason::NamedInReport);
            record.mod_id = trimmed(entry.group(2));
            record.name = trimmed(entry.group(1));
            push_suspect(list, std::move(record));
        }
}

void rule_stack_fallback(std::vector<CrashSuspect>& list, std::string_view text) {
    static const auto& transformer = constant_pattern(R"(\bat TRANSFORMER/([a-z][a-z0-9_]{1,63})@[^/\s]+/)");
    static const auto& marker = constant_pattern(R"(\$[a-z]{3}\d{3}\$([a-z][a-z0-9_\-]{1,63})\$)");
    int frames = 0;
    for (auto line : detail::split_lines(text)) {
        auto first = line.find_first_not_of(" \t\f\v");
        if (first == std::string_view::npos || !line.substr(first).starts_with("at ")) continue;
        if (++frames > 60) return;
        for (const auto* pattern : {&transformer, &marker})
            for (const auto& m : pattern->find_all(line)) {
                if (list.size() > 2) return;
                auto record = suspect(SuspectReason::InStackTrace);
                record.mod_id = trimmed(m.group(1));
                push_suspect(list, std::move(record));
            }
    }
}

bool has_reason(const std::vector<CrashSuspect>& list, SuspectReason reason) {
    return std::any_of(list.begin(), list.end(), [&](const CrashSuspect& s) { return s.reason == reason; });
}

}  // namespace

bool same_suspect(const CrashSuspect& a, const CrashSuspect& b) {
    bool both_ids = a.mod_id && b.mod_id;
    if (both_ids && detail::ascii_iequals(*a.mod_id, *b.mod_id)) return true;
    // Two different ids outweigh equal names; files and the rest may still tie them.
    if (!both_ids && a.name && b.name && detail::ascii_iequals(*a.name, *b.name)) return true;
    if (a.file && b.file && detail::ascii_iequals(*a.file, *b.file)) return true;
    if (a.mixin_config && b.mixin_config && detail::ascii_iequals(*a.mixin_config, *b.mixin_config)) return true;
    if (a.class_name && b.class_name && detail::ascii_iequals(*a.class_name, *b.class_name)) return true;
    return false;
}

void merge_suspect(CrashSuspect& kept, CrashSuspect later) {
    auto fill = [](std::optional<std::string>& into, std::optional<std::string>& from) {
        if (!into && from) into = std::move(from);
    };
    fill(kept.mod_id, later.mod_id);
    fill(kept.name, later.name);
    fill(kept.file, later.file);
    fill(kept.version, later.version);
    fill(kept.related, later.related);
    fill(kept.requirement, later.requirement);
    fill(kept.mixin_config, later.mixin_config);
    fill(kept.class_name, later.class_name);
}

void push_suspect(std::vector<CrashSuspect>& list, CrashSuspect record) {
    if (record.mod_id && is_platform_mod_id(*record.mod_id)) return;
    for (auto& kept : list)
        if (kept.reason == record.reason && same_suspect(kept, record)) {
            merge_suspect(kept, std::move(record));
            return;
        }
    list.push_back(std::move(record));
}

std::string mod_file_name(std::string_view text) {
    text = trim(text);
    auto framing = [](char c) { return c == '"' || c == '\'' || c == '[' || c == ']'; };
    while (!text.empty() && framing(text.front())) text.remove_prefix(1);
    while (!text.empty() && framing(text.back())) text.remove_suffix(1);
    if (auto slash = text.find_last_of("/\\"); slash != std::string_view::npos) text = text.substr(slash + 1);
    return std::string(text);
}

std::vector<CrashSuspect> find_crash_suspects(std::string_view input, CrashKind kind) {
    switch (kind) {
        case CrashKind::MemoryReserve: case CrashKind::OutOfMemory: case CrashKind::InvalidJvmArgument:
        case CrashKind::JavaTooNew: case CrashKind::GraphicsDriver: case CrashKind::AccessDenied:
        case CrashKind::NoOutput: case CrashKind::NotResponding: case CrashKind::OtherProgram:
            return {};
        case CrashKind::JavaTooOld: case CrashKind::IncompatibleMods: case CrashKind::MissingDependency:
        case CrashKind::DuplicateMods: case CrashKind::ModError: case CrashKind::CorruptedFiles:
        case CrashKind::ModCrash: case CrashKind::Unknown:
            break;
    }
    std::string text;
    text.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        if (!(input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n')) text += input[i];
    if (!zr_mc::text::valid_utf8(text)) text = zr_mc::text::replace_invalid_utf8(text);
    text = detail::cap_line_lengths(text);

    std::vector<CrashSuspect> list;
    rule_resolution(list, text);
    rule_required_not_found(list, text);
    rule_install_lines(list, text);
    rule_replace_lines(list, text);
    rule_requirement_errors(list, text);
    rule_expected_range(list, text);
    rule_currently_installed(list, text);
    rule_declared_incompatible(list, text);
    rule_multiple_files(list, text);
    rule_duplicate_mandatory(list, text);
    if (kind == CrashKind::DuplicateMods && !has_reason(list, SuspectReason::Duplicate)) rule_duplicate_fallbacks(list, text);
    bool mod_failure = kind == CrashKind::ModError || kind == CrashKind::Unknown;
    if (mod_failure) rule_mixin_failures(list, text);
    if (kind == CrashKind::JavaTooOld) rule_newer_java_classes(list, text);
    std::vector<CrashSuspect> deferred;
    rule_report_sections(list, deferred, text);
    rule_failed_while_loading(list, deferred, text);
    rule_entrypoints(list, text);
    rule_invalid_jars(list, text, kind == CrashKind::CorruptedFiles);
    if (!has_reason(list, SuspectReason::MixinFailed) && !has_reason(list, SuspectReason::LoadingFailed))
        for (auto& record : deferred) push_suspect(list, std::move(record));
    rule_suspected_mods(list, text);
    if (mod_failure && list.empty()) rule_stack_fallback(list, text);
    if (list.size() > 16) list.resize(16);
    return list;
}

}  // namespace zr_mc::launch::crash
