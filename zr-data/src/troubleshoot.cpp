#include "zr_data/troubleshoot.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "zr_mc/instance/record.hpp"
#include "zr_mc/text.hpp"

namespace zr_data::troubleshoot {

using zr_net::probe::ProbeClass;

std::string support_code(Code code) {
    // The word "internetNoDns" becomes "INTERNET-NO-DNS": a new word at every capital; digits
    // stay with the word they follow ("javaX86" becomes "JAVA-X86").
    std::string out;
    for (char c : to_word(code)) {
        if (c >= 'A' && c <= 'Z') {
            out += '-';
            out += c;
        } else if (c >= 'a' && c <= 'z') {
            out += static_cast<char>(c - 'a' + 'A');
        } else {
            out += c;
        }
    }
    return out;
}

ProbeAnswer answer_of(const zr_net::probe::ProbeResult& result) { return {result.probe_class, result.status}; }

namespace {

Finding row(Check check, Level level, Code code, std::optional<Fix> fix = std::nullopt, Facts facts = {}) {
    return Finding{check, level, code, fix, std::move(facts)};
}

bool control(char32_t c) { return c <= 0x1f || (c >= 0x7f && c <= 0x9f); }

bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a run of digits and dots, split at ".", is a dotted quad of one-to-three-digit numbers.
bool dotted_quad(const std::u32string& run) {
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        auto dot = run.find(U'.', start);
        auto piece = run.substr(start, dot == std::u32string::npos ? std::u32string::npos : dot - start);
        if (piece.empty() || piece.size() > 3) return false;
        ++parts;
        if (dot == std::u32string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

}  // namespace

std::optional<std::string> safe_name(std::string_view text) {
    std::u32string scalars;
    for (std::size_t i = 0; i < text.size();) {
        auto [scalar, length] = zr_mc::text::decode(text, i);
        scalars.push_back(scalar);
        i += length;
    }
    std::size_t begin = 0, end = scalars.size();
    while (begin < end && zr_mc::text::is_space(scalars[begin])) ++begin;
    while (end > begin && zr_mc::text::is_space(scalars[end - 1])) --end;
    std::u32string clean;
    for (std::size_t i = begin; i < end; ++i)
        if (!control(scalars[i])) clean.push_back(scalars[i]);
    if (clean.empty()) return std::nullopt;
    if (clean.find_first_of(U"/\\@") != std::u32string::npos) return std::nullopt;
    if (clean.size() >= 2 && ascii_letter(clean[0]) && clean[1] == U':') return std::nullopt;
    std::size_t colons = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (clean[i] != U':') continue;
        ++colons;
        if (i + 1 < clean.size() && ascii_digit(clean[i + 1])) return std::nullopt;
    }
    if (colons > 1) return std::nullopt;
    for (std::size_t i = 0; i < clean.size();) {
        if (!(ascii_digit(clean[i]) || clean[i] == U'.')) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < clean.size() && (ascii_digit(clean[j]) || clean[j] == U'.')) ++j;
        if (dotted_quad(clean.substr(i, j - i))) return std::nullopt;
        i = j;
    }
    std::string out;
    for (std::size_t i = 0; i < clean.size() && i < 48; ++i) zr_mc::text::append_utf8(out, clean[i]);
    return out;
}

std::optional<Finding> clock_row(std::vector<std::int64_t> offsets) {
    if (offsets.empty()) return std::nullopt;
    std::sort(offsets.begin(), offsets.end());
    const std::int64_t middle = offsets[offsets.size() / 2];
    if (middle > -300 && middle < 300) return std::nullopt;
    Facts facts;
    facts.minutes = middle / 60;  // toward zero
    return row(Check::Clock, Level::Problem, Code::ClockWrong, Fix::ClockSettings, facts);
}

Judge::Judge(std::vector<Check> plan) : plan_(std::move(plan)) {}

namespace {

// Whole seconds of (local - server), truncated toward zero, held at the range's limits.
std::optional<std::int64_t> clock_offset(const zr_net::probe::ProbeResult& result) {
    if (!result.server_time) return std::nullopt;
    using namespace std::chrono;
    const auto local = time_point_cast<nanoseconds>(result.local_time).time_since_epoch().count();
    const __int128 server = static_cast<__int128>(*result.server_time) * 1'000'000'000;
    const __int128 difference = static_cast<__int128>(local) - server;
    const __int128 seconds = difference / 1'000'000'000;  // C++ division truncates toward zero
    if (seconds > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
    if (seconds < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(seconds);
}

bool answered(const ProbeAnswer& answer) { return answer.probe_class == ProbeClass::Answered; }

}  // namespace

void Judge::record_internet(const outcome::Internet& internet) {
    std::vector<std::int64_t> offsets;
    for (const auto* list : {&internet.https, &internet.plain})
        for (const auto& result : *list)
            if (auto offset = clock_offset(result)) offsets.push_back(*offset);
    clock_ = clock_row(std::move(offsets));

    const zr_net::probe::ProbeResult* fastest = nullptr;
    for (const auto& result : internet.https)
        if (result.probe_class == ProbeClass::Answered && (!fastest || result.latency < fastest->latency))
            fastest = &result;
    if (fastest) {
        using namespace std::chrono;
        const auto millis = duration_cast<milliseconds>(fastest->latency).count();
        Facts facts;
        facts.latency_ms = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(millis, 0, std::numeric_limits<std::uint32_t>::max()));
        const bool slow = fastest->latency > seconds(2);
        rows_[Check::Internet] = row(Check::Internet, slow ? Level::Warning : Level::Ok,
                                     slow ? Code::InternetSlow : Code::InternetOk, std::nullopt, facts);
        verdict_ = Verdict::Reachable;
        return;
    }
    verdict_ = Verdict::Unreachable;
    auto every_dns = !internet.https.empty() &&
                     std::all_of(internet.https.begin(), internet.https.end(),
                                 [](const auto& result) { return result.probe_class == ProbeClass::Dns; });
    auto some_tls = std::any_of(internet.https.begin(), internet.https.end(),
                                [](const auto& result) { return result.probe_class == ProbeClass::Tls; });
    Code code = Code::InternetDown;
    std::optional<Fix> fix;
    if (internet.network == NetworkState::Offline) code = Code::InternetOffline;
    else if (internet.network == NetworkState::LocalOnly) code = Code::InternetLocal;
    else if (internet.network == NetworkState::SignInPage) code = Code::InternetSignIn;
    else if (every_dns) code = Code::InternetNoDns;
    else if (some_tls) {
        code = Code::InternetInsecure;
        if (clock_) fix = Fix::ClockSettings;
    }
    rows_[Check::Internet] = row(Check::Internet, Level::Problem, code, fix);
}

std::vector<Finding> Judge::apply(CheckOutcome outcome) {
    std::visit(
        [this](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, outcome::Server>) {
                server_ = value;
            } else if constexpr (std::is_same_v<T, outcome::Content>) {
                content_ = value;
            } else if constexpr (std::is_same_v<T, outcome::Friends>) {
                friends_ = value.answers;
            } else if constexpr (std::is_same_v<T, outcome::Microsoft>) {
                microsoft_ = value.answers;
            } else if constexpr (std::is_same_v<T, outcome::Discord>) {
                discord_ = value.answers;
            } else if constexpr (std::is_same_v<T, outcome::Disk>) {
                if (!value.free_bytes) {
                    rows_[Check::Disk] = row(Check::Disk, Level::Skipped, Code::DiskUnknown);
                    return;
                }
                Facts facts;
                facts.free_bytes = *value.free_bytes;
                const auto free = *value.free_bytes;
                if (free < 1073741824ull)
                    rows_[Check::Disk] = row(Check::Disk, Level::Problem, Code::DiskFull, Fix::MakeSpace, facts);
                else if (free <= 2147483647ull)
                    rows_[Check::Disk] = row(Check::Disk, Level::Warning, Code::DiskLow, Fix::MakeSpace, facts);
                else
                    rows_[Check::Disk] = row(Check::Disk, Level::Ok, Code::DiskOk, std::nullopt, facts);
            } else if constexpr (std::is_same_v<T, outcome::Java>) {
                Facts major;
                major.major = value.major;
                Finding finding;
                switch (value.kind) {
                case outcome::JavaKind::Managed:
                    finding = value.installed ? row(Check::Java, Level::Ok, Code::JavaReady, std::nullopt, major)
                                              : row(Check::Java, Level::Ok, Code::JavaDownloads);
                    break;
                case outcome::JavaKind::Custom:
                    finding = value.x86 ? row(Check::Java, Level::Warning, Code::JavaX86, std::nullopt, major)
                                        : row(Check::Java, Level::Ok, Code::JavaCustomOk, std::nullopt, major);
                    break;
                case outcome::JavaKind::Missing: finding = row(Check::Java, Level::Problem, Code::JavaMissing); break;
                case outcome::JavaKind::Broken: finding = row(Check::Java, Level::Problem, Code::JavaBroken); break;
                case outcome::JavaKind::TooOld:
                case outcome::JavaKind::TooNew: {
                    Facts both = major;
                    both.need = value.need;
                    finding = row(Check::Java, Level::Problem,
                                  value.kind == outcome::JavaKind::TooOld ? Code::JavaTooOld : Code::JavaTooNew,
                                  std::nullopt, both);
                    break;
                }
                case outcome::JavaKind::Unknown: finding = row(Check::Java, Level::Skipped, Code::JavaUnknown); break;
                }
                if (finding.level == Level::Warning || finding.level == Level::Problem)
                    finding.fix = value.fitting_runtime ? Fix::InstallJava : Fix::InstanceSettings;
                rows_[Check::Java] = std::move(finding);
            } else if constexpr (std::is_same_v<T, outcome::Memory>) {
                auto has = [](const std::vector<outcome::MemoryItem>& items, std::uint32_t kind) {
                    return std::any_of(items.begin(), items.end(), [kind](const auto& item) { return item.kind == kind; });
                };
                if (!value.hidden && has(value.problems, 3))
                    rows_[Check::Memory] = row(Check::Memory, Level::Problem, Code::MemoryTooHigh, Fix::MemoryAuto);
                else if (!value.hidden && has(value.warnings, 4))
                    rows_[Check::Memory] = row(Check::Memory, Level::Warning, Code::MemoryHigh, Fix::MemoryAuto);
                else
                    rows_.erase(Check::Memory);
            } else if constexpr (std::is_same_v<T, outcome::Mods>) {
                const auto fix = value.repair ? Fix::Repair : Fix::ShowMods;
                Facts facts;
                if (value.could_not_run) {
                    rows_[Check::Mods] = row(Check::Mods, Level::Skipped, Code::ModsUnknown);
                } else if (value.blocking > 0) {
                    facts.count = value.blocking;
                    rows_[Check::Mods] = row(Check::Mods, Level::Problem, Code::ModsBlocking, fix, facts);
                } else if (value.warnings > 0) {
                    facts.count = value.warnings;
                    rows_[Check::Mods] = row(Check::Mods, Level::Warning, Code::ModsWarning, fix, facts);
                } else {
                    facts.count = value.mods;
                    rows_[Check::Mods] = row(Check::Mods, Level::Ok, Code::ModsOk, std::nullopt, facts);
                }
            } else if constexpr (std::is_same_v<T, outcome::Crash>) {
                if (!value.last) {
                    rows_[Check::Crash] = row(Check::Crash, Level::Ok, Code::CrashNone);
                    return;
                }
                const auto& crash = *value.last;
                const bool recent = crash.now - crash.at <= std::chrono::seconds(604800);
                if (!recent) {
                    rows_[Check::Crash] = row(Check::Crash, Level::Ok, Code::CrashNone);
                } else if (crash.resolved) {
                    rows_[Check::Crash] = row(Check::Crash, Level::Ok, Code::CrashResolved);
                } else {
                    using namespace std::chrono;
                    const auto since = time_point_cast<nanoseconds>(crash.at).time_since_epoch().count();
                    std::int64_t seconds_part = since / 1'000'000'000;
                    std::int64_t nanos_part = since % 1'000'000'000;
                    if (nanos_part < 0) {
                        nanos_part += 1'000'000'000;
                        --seconds_part;
                    }
                    Facts facts;
                    facts.at = zr_mc::instance::format_timestamp(
                        zr_mc::instance::Instant{seconds_part, static_cast<std::uint32_t>(nanos_part)});
                    facts.crash = crash.kind;
                    if (crash.name) facts.name = safe_name(*crash.name);
                    rows_[Check::Crash] = row(Check::Crash, Level::Problem, Code::CrashRecent, Fix::CrashDetails, facts);
                }
            } else if constexpr (std::is_same_v<T, outcome::Failed>) {
                rows_[value.check] = row(value.check, Level::Skipped, Code::CheckFailed);
                if (value.check == Check::Internet) verdict_ = Verdict::Failed;
            } else {
                static_assert(std::is_same_v<T, outcome::Internet>);
                record_internet(value);
            }
        },
        outcome);
    return publish();
}

std::vector<Finding> Judge::finish() {
    finished_ = true;
    return publish();
}

std::vector<Finding> Judge::publish() {
    const Verdict effective = verdict_ != Verdict::None ? verdict_ : finished_ ? Verdict::Failed : Verdict::None;
    auto working = rows_;
    // A row that cannot be judged before the internet verdict: none yet, "needs internet"
    // without internet, else the given failure row.
    auto unreached = [&](Check check, Code needs_internet, Finding failure) {
        switch (effective) {
        case Verdict::None: return;
        case Verdict::Unreachable: working[check] = row(check, Level::Skipped, needs_internet); return;
        case Verdict::Reachable:
        case Verdict::Failed: working[check] = std::move(failure); return;
        }
    };
    if (server_) {
        if (server_->answered) {
            Facts facts;
            facts.latency_ms = server_->latency_ms;
            facts.players = server_->players;
            const bool slow = server_->latency_ms >= 300;
            working[Check::Server] = row(Check::Server, slow ? Level::Warning : Level::Ok,
                                         slow ? Code::ServerSlow : Code::ServerOk, std::nullopt, facts);
        } else {
            const Code code = server_->failure <= 1   ? Code::ServerNotFound
                              : server_->failure == 2 ? Code::ServerDown
                                                      : Code::ServerUnreachable;
            unreached(Check::Server, Code::ServerNeedsInternet, row(Check::Server, Level::Problem, code));
        }
    }
    auto ok_range = [](const ProbeAnswer& a) { return answered(a) && a.status >= 200 && a.status <= 399; };
    if (content_) {
        const auto& answers = content_->answers;
        if (std::any_of(answers.begin(), answers.end(), ok_range))
            working[Check::Content] = row(Check::Content, Level::Ok, Code::ContentOk);
        else
            unreached(Check::Content, Code::ContentNeedsInternet,
                      content_->saved ? row(Check::Content, Level::Warning, Code::ContentUnreachable)
                                      : row(Check::Content, Level::Problem, Code::ContentMissing));
    }
    if (friends_) {
        const auto& answers = *friends_;
        if (!answers.empty() && std::all_of(answers.begin(), answers.end(), ok_range))
            working[Check::Friends] = row(Check::Friends, Level::Ok, Code::FriendsOk);
        else if (std::any_of(answers.begin(), answers.end(), answered))
            working[Check::Friends] = row(Check::Friends, Level::Warning, Code::FriendsDown);
        else
            unreached(Check::Friends, Code::FriendsNeedsInternet,
                      row(Check::Friends, Level::Warning, Code::FriendsUnreachable));
    }
    if (microsoft_) {
        const auto& answers = *microsoft_;
        auto healthy = [](const ProbeAnswer& a) { return answered(a) && a.status < 500; };
        auto failing = [](const ProbeAnswer& a) { return answered(a) && a.status >= 500; };
        if (!answers.empty() && std::all_of(answers.begin(), answers.end(), healthy))
            working[Check::Microsoft] = row(Check::Microsoft, Level::Ok, Code::MicrosoftOk);
        else if (std::any_of(answers.begin(), answers.end(), failing))
            working[Check::Microsoft] = row(Check::Microsoft, Level::Warning, Code::MicrosoftDown);
        else
            unreached(Check::Microsoft, Code::MicrosoftNeedsInternet,
                      row(Check::Microsoft, Level::Warning, Code::MicrosoftUnreachable));
    }
    if (discord_) {
        const auto& answers = *discord_;
        if (std::any_of(answers.begin(), answers.end(), [](const ProbeAnswer& a) { return answered(a) && a.status < 500; }))
            working[Check::Discord] = row(Check::Discord, Level::Ok, Code::DiscordOk);
        else
            unreached(Check::Discord, Code::DiscordNeedsInternet,
                      row(Check::Discord, Level::Warning, Code::DiscordUnreachable));
    }
    if (clock_) working[Check::Clock] = *clock_;
    if (finished_)
        for (auto check : plan_)
            if (!working.contains(check)) working[check] = row(check, Level::Skipped, Code::CheckFailed);

    std::vector<Finding> changed;
    for (const auto& [check, finding] : working) {
        auto previous = published_.find(check);
        if (previous == published_.end() || !(previous->second == finding)) changed.push_back(finding);
    }
    published_ = std::move(working);
    return changed;
}

std::vector<Finding> Judge::findings() const {
    std::vector<Finding> out;
    out.reserve(published_.size());
    for (const auto& [check, finding] : published_) out.push_back(finding);
    return out;
}

}  // namespace zr_data::troubleshoot
