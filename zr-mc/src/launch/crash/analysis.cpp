#include "zr_mc/launch/crash/analysis.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <limits>

#include "../../text.hpp"
#include "common.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/launch/crash/suspects.hpp"
#include "zr_mc/launch/crash/texts.hpp"

namespace zr_mc::launch::crash {
namespace {

namespace fs = std::filesystem;
using detail::constant_pattern;
using detail::contains;
using detail::contains_any;
using zr_mc::instance::Instant;

constexpr std::string_view report_header = "---- Minecraft Crash Report ----";
constexpr std::string_view saved_marker = "Crash report saved to: #@!@#";

// ---- Finding the files ----

// Files written up to 5 s before the start still count: clocks and file times are coarse.
Instant earliest_accepted(Instant started_at) {
    if (started_at.seconds < std::numeric_limits<std::int64_t>::min() + 5) return started_at;
    return {started_at.seconds - 5, started_at.nanos};
}

std::optional<Instant> modified_at(const fs::path& path, bool follow_links) {
    struct stat info {};
    int result = follow_links ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (result != 0) return std::nullopt;
    return Instant{static_cast<std::int64_t>(info.st_mtim.tv_sec), static_cast<std::uint32_t>(info.st_mtim.tv_nsec)};
}

std::optional<fs::path> newest_matching(const fs::path& folder, Instant started_at, bool (*name_fits)(std::string_view)) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return std::nullopt;
    auto earliest = earliest_accepted(started_at);
    std::optional<std::pair<Instant, fs::path>> newest;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        auto name = zr_mc::text::replace_invalid_utf8(it->path().filename().native());
        if (!name_fits(name)) continue;
        auto time = modified_at(it->path(), false);
        if (!time || *time < earliest) continue;
        // Between equal times the one listed later wins.
        if (!newest || *time >= newest->first) newest.emplace(*time, it->path());
    }
    if (!newest) return std::nullopt;
    return folder / newest->second.filename();
}

bool is_crash_report_name(std::string_view name) {
    return name.size() >= 6 && name.starts_with("crash-") && name.ends_with(".txt");
}
bool is_fatal_error_file_name(std::string_view name) {
    return name.size() >= 10 && name.starts_with("hs_err_pid") && name.ends_with(".log");
}

std::optional<std::string> crash_report_named_in_log(std::string_view log_tail) {
    auto lines = detail::split_lines(log_tail);
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        auto at = line->find(saved_marker);
        if (at == std::string_view::npos) continue;
        auto path = detail::trim(line->substr(at + saved_marker.size()));
        if (auto slash = path.find_last_of("/\\"); slash != std::string_view::npos) path = path.substr(slash + 1);
        path = detail::trim(path);
        if (path.size() > 5 && path.starts_with("crash-") && path.ends_with(".txt")) return std::string(path);
    }
    return std::nullopt;
}

// ---- The player's own JVM arguments ----

bool rejects_player_argument(std::string_view text, std::string_view lower, const std::vector<std::string>& args) {
    static const auto& vm_option = constant_pattern(R"(VM option '([^'\r\n]+)')");
    static const auto& invalid_size = constant_pattern(
        R"((?:Unrecognized option|Invalid (?:maximum heap|initial heap|initial young generation|maximum young generation|new generation|thread stack|maximum direct memory) size): (\S+))");
    static const auto& main_class = constant_pattern(R"(Could not find or load main class (\S+))");
    static const auto& reserve = constant_pattern(detail::reserve_pattern);

    std::vector<std::string_view> xx_names;
    for (std::string_view arg : args) {
        if (!arg.starts_with("-XX:")) continue;
        auto rest = arg.substr(4);
        if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
        xx_names.push_back(rest.substr(0, rest.find('=')));
    }
    for (const auto& m : vm_option.find_all(text))
        if (std::find(xx_names.begin(), xx_names.end(), *m.group(1)) != xx_names.end()) return true;
    auto names_an_argument = [&](const zr_regex::Regex& pattern) {
        for (const auto& m : pattern.find_all(text)) {
            auto value = *m.group(1);
            while (!value.empty() && (value.back() == ',' || value.back() == '.' || value.back() == ';')) value.remove_suffix(1);
            if (std::find(args.begin(), args.end(), value) != args.end()) return true;
        }
        return false;
    };
    if (names_an_argument(invalid_size) || names_an_argument(main_class)) return true;

    auto any_starts = [&](std::initializer_list<std::string_view> prefixes) {
        return std::any_of(args.begin(), args.end(), [&](std::string_view arg) {
            return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return arg.starts_with(p); });
        });
    };
    bool max_memory = any_starts({"-Xmx", "-XX:MaxHeapSize", "-XX:MaxRAM"});
    if (max_memory && (reserve.search(text) || contains(lower, "the specified size exceeds the maximum representable size")))
        return true;
    if ((max_memory || any_starts({"-Xms", "-Xmn", "-XX:InitialHeapSize", "-XX:MinHeapSize", "-XX:NewSize",
                                   "-XX:MaxNewSize", "-XX:InitialRAM", "-XX:MinRAM"})) &&
        contains_any(lower, {"initial heap size set to a larger value than the maximum heap size",
                             "incompatible minimum and maximum heap sizes", "too small initial heap", "too small maximum heap"}))
        return true;
    if (any_starts({"-javaagent:", "-agentlib:", "-agentpath:"}) &&
        contains_any(lower, {"agent library failed to init", "could not find agent library",
                             "error opening zip file or jar manifest missing"}))
        return true;
    bool collector = std::any_of(args.begin(), args.end(), [](std::string_view arg) {
        return arg.size() >= 8 && arg.starts_with("-XX:+Use") && arg.ends_with("GC");
    });
    return collector && contains(lower, "conflicting collector combinations");
}

// ---- The kind table ----

bool is_wrong_version_line(std::string_view line) {
    return contains(line, "but only the wrong version") &&
           !contains_any(line, {" recommends ", " conflicts with ", "You should"});
}

bool device_init_failure(std::string_view lower) {
    constexpr std::string_view phrase = "can't getdevice() before it was initialized";
    if (!contains(lower, phrase)) return false;
    std::string_view remembered;
    for (auto line : detail::split_lines(lower)) {
        if (contains(line, phrase) && !contains(line, "render extensions") &&
            !contains(remembered, "failed to get system info for"))
            return true;
        if (!detail::trim(line).empty()) remembered = line;
    }
    return false;
}

const zr_regex::Regex& java_requirement_pattern() {
    return constant_pattern(R"((?i)requires version [\[(]?(\d+)\b[^\n]*? of (?:mod 'Java' \()?java[),! ])");
}
const zr_regex::Regex& class_version_pattern() { return constant_pattern(R"(class file version (\d+))"); }

struct Decision {
    CrashKind kind = CrashKind::Unknown;
    int row = 0;
};

Decision decide_kind(std::string_view text, std::string_view lower, const CrashInput& input) {
    static const auto& reserve = constant_pattern(detail::reserve_pattern);
    static const auto& unsupported_major = constant_pattern(
        R"(\b(?:java|javax|jdk|sun)/[\w/$]+ \(java\.lang\.IllegalArgumentException: Unsupported class file major version \d+)");
    static const auto& incompatible_mod = constant_pattern(
        R"(\bMod (?:'[^'\n]+'(?: \([\w.\-]+\))?(?: \S+)?|[\w.\-]+) is incompatible with )");
    static const auto& currently = constant_pattern(
        detail::currently_pattern);
    static const auto& requires_of = constant_pattern(
        detail::requires_of_pattern);
    static const auto& driver_frame = constant_pattern(
        R"((?i)\[(?:nvoglv64|nvoglv32|nvwgf2umx|nvd3dumx|atio6axx|atioglxx|atig6txx|amdvlk64|amdxx64|atiumd64|ig9icd64|ig9icd32|ig75icd64|ig7icd64|igxelpicd64|igvk64|igdumdim64)\.dll\+0x[0-9a-f]+\])");
    static const auto& mixin_failure = constant_pattern(
        detail::mixin_failure_pattern);

    auto java = input.java_major;
    auto required = input.required_java_major;
    if (contains_any(lower, {"unsupportedclassversionerror", "has been compiled by a more recent version of the java",
                             "of java, but only the wrong version is present"}))
        return {CrashKind::JavaTooOld, 1};
    if (contains(lower, "unrecognized option: --") && (!java || *java < 9)) return {CrashKind::JavaTooOld, 2};
    if (contains_any(lower, {"unrecognized option:", "unrecognized vm option"}) && java && required && *java < *required)
        return {CrashKind::JavaTooOld, 3};
    if (java_requirement_pattern().search(text)) return {CrashKind::JavaTooOld, 4};
    if (contains_any(lower, {"cannot be cast to class java.net.urlclassloader", "cannot be cast to java.net.urlclassloader",
                             "the security manager is deprecated", "does not \"opens java.",
                             "module java.base does not \"opens"}))
        return {CrashKind::JavaTooNew, 5};
    if (unsupported_major.search(text)) return {CrashKind::JavaTooNew, 6};
    if (contains_any(lower, {"unrecognized vm option", "unrecognized option:", "improperly specified vm option",
                             "invalid initial heap size", "could not find agent library"}))
        return {CrashKind::InvalidJvmArgument, 7};
    if (reserve.search(text) ||
        contains_any(lower, {"invalid maximum heap size", "initial heap size set to a larger value than the maximum heap size",
                             "insufficient memory for the java runtime environment",
                             "the specified size exceeds the maximum representable size"}))
        return {CrashKind::MemoryReserve, 8};
    if (contains(lower, "outofmemoryerror")) return {CrashKind::OutOfMemory, 9};
    if (contains_any(lower, {"found duplicate mods", "duplicatemodsfoundexception", "duplicate mods found",
                             "duplicate mod id", "duplicate mandatory mod ids", "mods with the same id", "is duplicated"}))
        return {CrashKind::DuplicateMods, 10};
    if (missing_mods(text, lower)) return {CrashKind::MissingDependency, 11};
    if (contains_any(lower, {"incompatible mods found", "incompatible mod set", "some of your mods are incompatible",
                             "missing or unsupported mandatory dependencies", "missingmodsexception"}) ||
        std::ranges::any_of(detail::split_lines(text), is_wrong_version_line) || incompatible_mod.search(text) ||
        currently.search(text) || requires_of.search(text))
        return {CrashKind::IncompatibleMods, 12};
    if (trace::overlay_blame(text)) return {CrashKind::OtherProgram, 13};
    if (contains_any(lower, {"does not support required extensions", "does not have required feature",
                             "failed to create window", "pixel format not accelerated", "couldn't set pixel format",
                             "no opengl context found", "the driver does not appear to support opengl",
                             "glfw error 65542", "glfw error 65543", "glfw error 65545"}) ||
        driver_frame.search(text) || device_init_failure(lower) ||
        (!input.window_shown && (contains(lower, "exception_access_violation") || input.exit_code == -1073741819)))
        return {CrashKind::GraphicsDriver, 14};
    if (contains_any(lower, {"mixin apply failed", "mixinapplyerror", "mixin prepare failed", "mixintransformererror",
                             "invalidinjectionexception", "net.fabricmc.loader.impl.formattedexception",
                             "modloadingexception", "loadingfailedexception", "caught exception from",
                             "mod loading has failed", "has failed to load correctly", "encountered an error during the",
                             "could not execute entrypoint stage"}) ||
        mixin_failure.search(text))
        return {CrashKind::ModError, 15};
    if (contains_any(lower, {"java.util.zip.zipexception", "zip end header not found", "invalid loc header",
                             "error in opening zip file", "could not find or load main class",
                             "classnotfoundexception: net.minecraft.client"}))
        return {CrashKind::CorruptedFiles, 16};
    if (contains_any(lower, {"access is denied", "accessdeniedexception", "unauthorizedaccessexception",
                             "erişim engellendi", "operation not permitted"}))
        return {CrashKind::AccessDenied, 17};
    if (contains_any(lower, {"error occurred during initialization of vm", "could not create the java virtual machine"}))
        return {CrashKind::MemoryReserve, 18};
    if (input.exit_code == -805306369 && !is_game_crash_report(input.crash_text)) return {CrashKind::NotResponding, 19};
    if (detail::trim(input.log_tail).empty() && !input.crash_text) return {CrashKind::NoOutput, 20};
    return {CrashKind::Unknown, 21};
}

std::optional<std::uint32_t> java_hint_of(std::string_view text, const Decision& decision, const CrashInput& input) {
    if (decision.row >= 1 && decision.row <= 4) {
        if (auto m = class_version_pattern().find(text))
            if (auto number = zr_mc::text::parse_u32(*m->group(1)); number && *number >= 45) return *number - 44;
        if (auto m = java_requirement_pattern().find(text))
            if (auto number = zr_mc::text::parse_u32(*m->group(1))) return number;
        return input.required_java_major;
    }
    if (decision.row == 5 || decision.row == 6) return input.required_java_major;
    return std::nullopt;
}

// ---- Mods blamed by the kind ----

void push_names_in_lines(std::vector<std::string>& out, std::string_view text) {
    static const auto& named = constant_pattern(detail::named_mod_pattern);
    for (auto line : detail::split_lines(text)) {
        if (contains_any(line, {" recommends ", " conflicts with ", "You should"})) continue;
        for (const auto& m : named.find_all(line)) {
            auto name = *m.group(1);
            if (detail::ascii_iequals(name, "java") || detail::ascii_iequals(name, "minecraft")) continue;
            out.emplace_back(name);
        }
    }
}

void push_group(std::vector<std::string>& out, const zr_regex::Regex& pattern, std::string_view text, std::size_t group,
                bool skip_mod_quotes = false) {
    for (const auto& m : pattern.find_all(text))
        if (auto value = m.group(group); value && !(skip_mod_quotes && value->starts_with("Mod '"))) out.emplace_back(*value);
}

void push_split_names(std::vector<std::string>& out, std::string_view list) {
    detail::for_each_comma_item(list, [&](std::string_view item) { out.emplace_back(item); });
}

std::vector<std::string> mods_blamed_by_kind(CrashKind kind, std::string_view text, std::string_view lower) {
    std::vector<std::string> mods;
    if (kind == CrashKind::DuplicateMods) {
        static const auto& phrases = constant_pattern(
            detail::duplicate_phrase_pattern);
        static const auto& mandatory =
            constant_pattern(detail::duplicate_mandatory_pattern);
        for (const auto& m : phrases.find_all(text))
            mods.emplace_back(m.group(1) ? *m.group(1) : m.group(2) ? *m.group(2) : *m.group(3));
        for (const auto& m : mandatory.find_all(text)) push_split_names(mods, *m.group(1));
        if (mods.empty()) push_names_in_lines(mods, text);
    } else if (kind == CrashKind::MissingDependency) {
        mods = missing_mods(text, lower).value_or(std::vector<std::string>{});
    } else if (kind == CrashKind::IncompatibleMods) {
        static const auto& requested = constant_pattern(detail::requested_by_pattern);
        static const auto& currently = constant_pattern(
            detail::currently_pattern);
        static const auto& incompatible = constant_pattern(detail::incompatible_with_pattern);
        static const auto& requires_of = constant_pattern(
            detail::requires_of_pattern);
        push_names_in_lines(mods, text);
        push_group(mods, requested, text, 2);
        push_group(mods, currently, text, 1);
        push_group(mods, incompatible, text, 1);
        push_group(mods, requires_of, text, 1, true);
    }
    return mods;
}

std::string sanitized(std::string_view text) {
    return zr_mc::text::valid_utf8(text) ? std::string(text) : zr_mc::text::replace_invalid_utf8(text);
}

// Valid UTF-8 with no endless line, as every reader of the analysis expects.
std::string readable(std::string_view text) { return detail::cap_line_lengths(sanitized(text)); }

}  // namespace

// ---- Interfaces ----

std::optional<fs::path> find_crash_report(const fs::path& game_dir, Instant started_at, std::string_view log_tail,
                                          bool folder_shared) {
    auto folder = game_dir / "crash-reports";
    if (auto name = crash_report_named_in_log(log_tail)) {
        std::error_code error;
        auto candidate = folder / *name;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    if (folder_shared) return std::nullopt;
    return newest_matching(folder, started_at, is_crash_report_name);
}

std::optional<fs::path> find_fatal_error_file(const fs::path& game_dir, Instant started_at, std::optional<std::uint32_t> pid,
                                              bool folder_shared) {
    if (pid) {
        auto candidate = game_dir / ("hs_err_pid" + std::to_string(*pid) + ".log");
        auto time = modified_at(candidate, true);
        if (time && *time >= earliest_accepted(started_at)) return candidate;
        return std::nullopt;
    }
    if (folder_shared) return std::nullopt;
    return newest_matching(game_dir, started_at, is_fatal_error_file_name);
}

bool scan_log_tail(std::string_view log_tail) {
    static const auto& stopping = constant_pattern(
        R"(^(?:\[[^\]]*\] )?\[(?:Render thread|Client thread|main)/INFO\](?: \[[^\]]*\])?: Stopping!\s*$)");
    static const auto& server_stop = constant_pattern(
        R"(^(?:\[[^\]]*\] )?\[Server thread/INFO\](?: \[[^\]]*\])?: (?:Stopping server|Saving worlds)\s*$)");
    auto text = sanitized(log_tail);
    auto lines = detail::split_lines(text);
    std::optional<std::size_t> stop;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (stopping.search(lines[i])) stop = i;
    if (!stop) return false;
    for (std::size_t i = 0; i < *stop; ++i)
        if (contains(lines[i], saved_marker)) return false;
    std::optional<std::size_t> server;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (server_stop.search(lines[i])) server = i;
    if (!server) return true;
    for (std::size_t i = *server; i < lines.size(); ++i)
        if (contains(lines[i], "All dimensions are saved")) return true;
    return false;
}

bool is_game_crash_report(std::optional<std::string_view> text) {
    return text && contains(*text, report_header) && !contains(*text, "\nDescription: Watching Server");
}

std::optional<std::string> read_crash_file(const fs::path& path, std::size_t max_bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes(max_bytes, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(max_bytes));
    if (file.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    // A cut inside a character leaves a broken tail; it becomes U+FFFD like any other.
    return sanitized(bytes);
}

std::vector<std::string> clean_mod_names(std::vector<std::string> names) {
    std::vector<std::string> kept;
    for (auto& name : names) {
        if (kept.size() == 8) break;
        auto text = detail::trim(name);
        while (!text.empty() && text.front() == '\'') text.remove_prefix(1);
        while (!text.empty() && text.back() == '\'') text.remove_suffix(1);
        if (text.empty()) continue;
        if (std::any_of(kept.begin(), kept.end(), [&](const std::string& k) { return detail::ascii_iequals(k, text); }))
            continue;
        kept.emplace_back(text);
    }
    return kept;
}

CrashAnalysis analyse_crash(const CrashInput& input) {
    // 1. The working text: the log tail and the crash text, a fatal error file without its
    // process section (it lists the arguments, which must not trigger any test).
    std::optional<std::string> crash_text;
    if (input.crash_text) {
        auto whole = readable(*input.crash_text);
        if (!contains(whole, report_header))
            if (auto at = whole.find("\n---------------  P R O C E S S"); at != std::string::npos) whole.resize(at);
        crash_text = std::move(whole);
    }
    std::string text = readable(input.log_tail) + "\n" + crash_text.value_or("");
    if (contains(text, "§")) {
        static const auto& formatting = constant_pattern(R"(§[0-9a-fk-orA-FK-OR])");
        std::string plain;
        std::size_t at = 0;
        for (const auto& m : formatting.find_all(text)) {
            plain.append(text, at, m.begin - at);
            at = m.end;
        }
        plain.append(text, at);
        text = std::move(plain);
    }
    auto lower = zr_mc::instance::store::lower_case(text);

    // 2 and 3. The kind.
    Decision decision{CrashKind::InvalidJvmArgument, 0};
    if (input.jvm_args.empty() || !rejects_player_argument(text, lower, input.jvm_args))
        decision = decide_kind(text, lower, input);
    auto kind = decision.kind;
    auto java_hint = java_hint_of(text, decision, input);

    // 4 and 5. Mods blamed by the kind, and the suspects.
    auto mods = decision.row == 0 ? std::vector<std::string>{} : mods_blamed_by_kind(kind, text, lower);
    auto suspects = find_crash_suspects(text, kind);
    if (contains_any(lower, {"a fatal error has been detected by the java runtime environment", "exception_access_violation"}) ||
        input.exit_code == -1073741819)
        std::erase_if(suspects, [](const CrashSuspect& s) { return s.reason == SuspectReason::InStackTrace; });

    // 6. A mod's code failing while the game was on screen.
    if (kind == CrashKind::Unknown && input.window_shown && crash_text && contains(*crash_text, report_header)) {
        auto found = find_crash_suspects(*crash_text, CrashKind::Unknown);
        if (found.empty()) {
            auto classes = trace::stack_classes(*crash_text);
            if (!classes.empty()) {
                CrashSuspect in_stack;
                in_stack.reason = SuspectReason::InStackTrace;
                in_stack.class_name = classes.front();
                found.push_back(std::move(in_stack));
            }
        }
        if (!found.empty()) {
            kind = CrashKind::ModCrash;
            suspects = std::move(found);
        }
    }

    // 7. Mods of mod crashes come from the suspects whose own code broke, else from all.
    if (kind == CrashKind::ModError || kind == CrashKind::ModCrash) {
        auto labels = [&](bool own_code_only) {
            std::vector<std::string> out;
            for (const auto& s : suspects) {
                bool own = s.reason == SuspectReason::MixinFailed || s.reason == SuspectReason::LoadingFailed ||
                           s.reason == SuspectReason::CorruptFile;
                if (own_code_only && !own) continue;
                if (auto label = trace::suspect_label(s)) out.push_back(std::move(*label));
            }
            return out;
        };
        mods = labels(true);
        if (mods.empty()) mods = labels(false);
    }
    mods = clean_mod_names(std::move(mods));

    CrashAnalysis analysis;
    // 8. The trace.
    analysis.trace = trace::classify_crash_trace(text, crash_text ? std::optional<std::string_view>(*crash_text) : std::nullopt,
                                                 input.exit_code, kind, suspects, !input.window_shown);
    // 9. The texts.
    auto texts = crash_kind_texts(kind, mods, java_hint, input);
    auto& diagnosis = analysis.diagnosis;
    diagnosis.kind = kind;
    diagnosis.title_tr = std::move(texts.title_tr);
    diagnosis.hint_tr = std::move(texts.hint_tr);
    diagnosis.suggested_actions = std::move(texts.suggested_actions);
    if (input.crash_text) diagnosis.suggested_actions.push_back({SuggestedAction::OpenCrashReport{}});
    diagnosis.suggested_actions.push_back({SuggestedAction::OpenLogs{}});
    // 10. The rest; the caller fills the file paths and the mod check the fixes.
    diagnosis.mods = std::move(mods);
    diagnosis.exit_code = input.exit_code;
    diagnosis.runtime_secs = input.runtime.count() <= 0
                                 ? 0
                                 : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(input.runtime).count());
    diagnosis.suspects = std::move(suspects);
    return analysis;
}

}  // namespace zr_mc::launch::crash
