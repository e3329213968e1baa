#include "zr_data/troubleshoot.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include "zr_api/types/zorvanta_launcher_lib.commands.troubleshoot.hpp"

namespace {

namespace ts = zr_data::troubleshoot;
using ts::Check;
using ts::Code;
using ts::Fix;
using ts::Level;
using zr_net::probe::ProbeClass;
using zr_net::probe::ProbeResult;
using namespace std::chrono_literals;

std::vector<Code> codes(const std::vector<ts::Finding>& rows) {
    std::vector<Code> out;
    for (const auto& finding : rows) out.push_back(finding.code);
    return out;
}

ProbeResult answered(std::chrono::nanoseconds latency, std::uint16_t status = 200) {
    ProbeResult result;
    result.probe_class = ProbeClass::Answered;
    result.status = status;
    result.latency = latency;
    result.local_time = std::chrono::system_clock::now();
    return result;
}

ProbeResult failed(ProbeClass probe_class) {
    ProbeResult result;
    result.probe_class = probe_class;
    result.local_time = std::chrono::system_clock::now();
    return result;
}

ts::Finding single(ts::Judge& judge, ts::CheckOutcome outcome) {
    auto rows = judge.apply(std::move(outcome));
    EXPECT_EQ(rows.size(), 1u);
    return rows.empty() ? ts::Finding{} : rows.front();
}

TEST(TroubleshootRows, JsonFormsAndSupportCodes) {
    EXPECT_EQ(ts::to_json_text(Code::ServerUnreachable), R"("serverUnreachable")");
    EXPECT_EQ(ts::to_json_text(Code::InternetSignIn), R"("internetSignIn")");
    EXPECT_EQ(ts::support_code(Code::ServerUnreachable), "SERVER-UNREACHABLE");
    EXPECT_EQ(ts::support_code(Code::InternetNoDns), "INTERNET-NO-DNS");
    EXPECT_EQ(ts::support_code(Code::JavaX86), "JAVA-X86");
    EXPECT_EQ(ts::support_code(Code::CheckFailed), "CHECK-FAILED");

    ts::Judge judge({Check::Disk});
    auto full = single(judge, ts::outcome::Disk{536870912});
    EXPECT_EQ(ts::to_json_text(full),
              R"({"check":"disk","level":"problem","code":"diskFull","fix":"makeSpace","facts":{"latencyMs":null,)"
              R"("players":null,"freeBytes":536870912,"major":null,"need":null,"count":null,"minutes":null,"at":null,)"
              R"("crash":null,"name":null}})");
    auto bare = ts::Finding{Check::Content, Level::Ok, Code::ContentOk, std::nullopt, {}};
    EXPECT_NE(ts::to_json_text(bare).find(R"("fix":null,"facts":{"latencyMs":null)"), std::string::npos);
}

TEST(TroubleshootRows, EventAndReportJson) {
    namespace run = zorvanta_launcher_lib::commands::troubleshoot;
    run::TroubleshootEvent plan{run::TroubleshootEvent::Plan{{Check::Internet, Check::Server, Check::Content, Check::Disk}}};
    EXPECT_EQ(run::to_json_text(plan), R"({"type":"plan","checks":["internet","server","content","disk"]})");

    ts::Facts behind;
    behind.minutes = -12;
    run::TroubleshootEvent clock{run::TroubleshootEvent::Finding{
        ts::Finding{Check::Clock, Level::Problem, Code::ClockWrong, Fix::ClockSettings, behind}}};
    const auto text = run::to_json_text(clock);
    EXPECT_TRUE(text.starts_with(R"({"type":"finding","finding":{"check":"clock","level":"problem","code":"clockWrong",)"
                                 R"("fix":"clockSettings","facts":{"latencyMs":null,)"))
        << text;
    EXPECT_NE(text.find(R"("minutes":-12,)"), std::string::npos) << text;

    // Rows in the report come in check order, whatever order they settled in.
    ts::Judge judge({Check::Internet, Check::Disk});
    judge.apply(ts::outcome::Disk{5'000'000'000ull});
    judge.apply(ts::outcome::Failed{Check::Internet});
    run::TroubleshootReport report{judge.findings(), {"1.4.2", false, "Linux (Debian GNU/Linux 12)", "x86_64", 16384}, std::nullopt};
    const auto written = run::to_json_text(report);
    EXPECT_TRUE(written.starts_with(R"({"findings":[{"check":"internet","level":"skipped","code":"checkFailed","fix":null,)"))
        << written;
    EXPECT_NE(written.find(R"(},{"check":"disk","level":"ok","code":"diskOk")"), std::string::npos) << written;
    EXPECT_TRUE(written.ends_with(R"x("system":{"launcher":"1.4.2","debug":false,"os":"Linux (Debian GNU/Linux 12)",)x"
                                  R"("arch":"x86_64","memoryMb":16384},"instance":null})"))
        << written;
}

TEST(TroubleshootJudge, ThresholdsOfSingleRows) {
    struct Case {
        ts::CheckOutcome outcome;
        Code code;
        std::optional<Fix> fix;
    };
    const auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    auto crash = [at](std::chrono::nanoseconds age, bool resolved) {
        return ts::outcome::Crash{ts::outcome::LastCrash{std::nullopt, at, resolved,
                                                         zr_mc::launch::crash::CrashKind::OutOfMemory, at + age}};
    };
    using JK = ts::outcome::JavaKind;
    const std::vector<Case> cases = {
        {ts::outcome::Disk{1073741823}, Code::DiskFull, Fix::MakeSpace},
        {ts::outcome::Disk{1073741824}, Code::DiskLow, Fix::MakeSpace},
        {ts::outcome::Disk{2147483647}, Code::DiskLow, Fix::MakeSpace},
        {ts::outcome::Disk{2147483648}, Code::DiskOk, std::nullopt},
        {ts::outcome::Disk{std::nullopt}, Code::DiskUnknown, std::nullopt},
        {ts::outcome::Java{JK::Managed, 21, 0, true}, Code::JavaReady, std::nullopt},
        {ts::outcome::Java{JK::Managed, 21, 0, false}, Code::JavaDownloads, std::nullopt},
        {ts::outcome::Java{JK::Custom, 17, 0, false, true, true}, Code::JavaX86, Fix::InstallJava},
        {ts::outcome::Java{JK::Custom, 17}, Code::JavaCustomOk, std::nullopt},
        {ts::outcome::Java{JK::Missing, 0, 0, false, false, false}, Code::JavaMissing, Fix::InstanceSettings},
        {ts::outcome::Java{JK::TooOld, 8, 17, false, false, true}, Code::JavaTooOld, Fix::InstallJava},
        {ts::outcome::Java{JK::TooNew, 22, 17}, Code::JavaTooNew, Fix::InstanceSettings},
        {ts::outcome::Java{JK::Unknown}, Code::JavaUnknown, std::nullopt},
        {ts::outcome::Mods{true, 0, 0, 0, true}, Code::ModsUnknown, std::nullopt},
        {ts::outcome::Mods{false, 2, 5, 40, true}, Code::ModsBlocking, Fix::Repair},
        {ts::outcome::Mods{false, 0, 5, 40, false}, Code::ModsWarning, Fix::ShowMods},
        {ts::outcome::Mods{false, 0, 0, 40, true}, Code::ModsOk, std::nullopt},
        {ts::outcome::Memory{{{3, 16384}}, {{4, 15872}}}, Code::MemoryTooHigh, Fix::MemoryAuto},
        {ts::outcome::Memory{{{1, 1}}, {{4, 15872}}}, Code::MemoryHigh, Fix::MemoryAuto},
        {ts::outcome::Crash{}, Code::CrashNone, std::nullopt},
        {crash(604800s, false), Code::CrashRecent, Fix::CrashDetails},
        {crash(604800s + 1ns, false), Code::CrashNone, std::nullopt},
        {crash(-60s, false), Code::CrashRecent, Fix::CrashDetails},
        {crash(10s, true), Code::CrashResolved, std::nullopt},
        {ts::outcome::Failed{Check::Mods}, Code::CheckFailed, std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ts::Judge judge({});
        auto finding = single(judge, cases[i].outcome);
        EXPECT_EQ(finding.code, cases[i].code) << "case " << i;
        EXPECT_EQ(finding.fix, cases[i].fix) << "case " << i;
    }

    ts::Judge judge({});
    auto recent = single(judge, crash(1500ms, false));
    EXPECT_EQ(recent.facts.at, "2023-11-14T22:13:20Z");
    EXPECT_EQ(recent.facts.crash, zr_mc::launch::crash::CrashKind::OutOfMemory);
    auto too_old = single(judge, ts::outcome::Java{JK::TooOld, 8, 17});
    EXPECT_EQ(too_old.facts.major, 8u);
    EXPECT_EQ(too_old.facts.need, 17u);
    // A memory row leaves without being announced once the memory is fine again.
    single(judge, ts::outcome::Memory{{{3, 1}}, {}});
    EXPECT_TRUE(judge.apply(ts::outcome::Memory{}).empty());
    EXPECT_EQ(codes(judge.findings()), (std::vector<Code>{Code::JavaTooOld, Code::CrashRecent}));
}

TEST(TroubleshootJudge, InternetRowAndClock) {
    ts::Judge judge({Check::Internet});
    auto exact = single(judge, ts::outcome::Internet{{failed(ProbeClass::Dns), answered(2s), answered(3s)}, {}, std::nullopt});
    EXPECT_EQ(exact.code, Code::InternetOk);
    EXPECT_EQ(exact.facts.latency_ms, 2000u);
    auto slow = single(judge, ts::outcome::Internet{{answered(2s + 1ns)}, {}, std::nullopt});
    EXPECT_EQ(slow.code, Code::InternetSlow);
    EXPECT_EQ(slow.facts.latency_ms, 2000u);

    auto no_dns = ts::outcome::Internet{{failed(ProbeClass::Dns), failed(ProbeClass::Dns), failed(ProbeClass::Dns)}, {}, std::nullopt};
    EXPECT_EQ(single(judge, no_dns).code, Code::InternetNoDns);
    auto down = ts::outcome::Internet{{failed(ProbeClass::Dns), failed(ProbeClass::Dns), failed(ProbeClass::Timeout)}, {}, std::nullopt};
    EXPECT_EQ(single(judge, down).code, Code::InternetDown);
    EXPECT_EQ(single(judge, ts::outcome::Internet{{}, {}, ts::NetworkState::SignInPage}).code, Code::InternetSignIn);

    // Every secure probe fails, one on a certificate; the plain answer's clock is 10 minutes behind ours.
    auto plain = answered(10ms, 301);
    plain.server_time = std::chrono::duration_cast<std::chrono::seconds>(plain.local_time.time_since_epoch()).count() - 600;
    auto rows = judge.apply(ts::outcome::Internet{{failed(ProbeClass::Tls), failed(ProbeClass::Timeout)}, {plain}, std::nullopt});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].code, Code::InternetInsecure);
    EXPECT_EQ(rows[0].fix, Fix::ClockSettings);
    EXPECT_EQ(rows[1].code, Code::ClockWrong);
    EXPECT_EQ(rows[1].facts.minutes, 10);
    auto without_clock = judge.apply(ts::outcome::Internet{{failed(ProbeClass::Tls)}, {}, std::nullopt});
    ASSERT_EQ(without_clock.size(), 1u);
    EXPECT_EQ(without_clock[0].fix, std::nullopt);
    EXPECT_EQ(codes(judge.findings()), std::vector<Code>{Code::InternetInsecure});  // the clock row left
}

TEST(TroubleshootJudge, ClockMedian) {
    EXPECT_EQ(ts::clock_row({}), std::nullopt);
    EXPECT_EQ(ts::clock_row({301, -20, 5}), std::nullopt);
    EXPECT_EQ(ts::clock_row({299, 301})->facts.minutes, 5);
    EXPECT_EQ(ts::clock_row({-659})->facts.minutes, -10);
    EXPECT_EQ(ts::clock_row({-300})->code, Code::ClockWrong);
    EXPECT_EQ(ts::clock_row({-299}), std::nullopt);
}

TEST(TroubleshootJudge, NetworkRowsWaitForTheInternetVerdict) {
    ts::Judge judge({Check::Internet, Check::Server, Check::Content, Check::Friends, Check::Microsoft, Check::Discord});
    using A = ts::ProbeAnswer;
    const A none{ProbeClass::Timeout, 0};
    EXPECT_TRUE(judge.apply(ts::outcome::Server{false, 0, std::nullopt, 0}).empty());
    EXPECT_TRUE(judge.apply(ts::outcome::Friends{{none}}).empty());
    EXPECT_EQ(codes(judge.apply(ts::outcome::Microsoft{{{ProbeClass::Answered, 503}, none}})),
              std::vector<Code>{Code::MicrosoftDown});
    EXPECT_EQ(codes(judge.apply(ts::outcome::Discord{{{ProbeClass::Answered, 404}}})), std::vector<Code>{Code::DiscordOk});

    // No internet: the waiting rows need internet. Reachable: they become real failures.
    EXPECT_EQ(codes(judge.apply(ts::outcome::Internet{{failed(ProbeClass::Timeout)}, {}, std::nullopt})),
              (std::vector<Code>{Code::InternetDown, Code::ServerNeedsInternet, Code::FriendsNeedsInternet}));
    EXPECT_EQ(codes(judge.apply(ts::outcome::Internet{{answered(50ms)}, {}, std::nullopt})),
              (std::vector<Code>{Code::InternetOk, Code::ServerNotFound, Code::FriendsUnreachable}));
    EXPECT_EQ(codes(judge.apply(ts::outcome::Content{{none}, true})), std::vector<Code>{Code::ContentUnreachable});
    EXPECT_EQ(codes(judge.apply(ts::outcome::Content{{none}, false})), std::vector<Code>{Code::ContentMissing});
    EXPECT_EQ(codes(judge.apply(ts::outcome::Content{{{ProbeClass::Answered, 304}}, false})),
              std::vector<Code>{Code::ContentOk});
    EXPECT_EQ(codes(judge.apply(ts::outcome::Friends{{{ProbeClass::Answered, 200}, {ProbeClass::Answered, 500}}})),
              std::vector<Code>{Code::FriendsDown});
    EXPECT_EQ(codes(judge.apply(ts::outcome::Server{true, 299, 12, 0})), std::vector<Code>{Code::ServerOk});
    auto slow = judge.apply(ts::outcome::Server{true, 300, std::nullopt, 0});
    ASSERT_EQ(codes(slow), std::vector<Code>{Code::ServerSlow});
    EXPECT_EQ(slow[0].facts.latency_ms, 300u);
    EXPECT_EQ(slow[0].facts.players, std::nullopt);
    EXPECT_EQ(codes(judge.apply(ts::outcome::Server{false, 0, std::nullopt, 2})), std::vector<Code>{Code::ServerDown});
    EXPECT_EQ(codes(judge.apply(ts::outcome::Server{false, 0, std::nullopt, 5})),
              std::vector<Code>{Code::ServerUnreachable});
    // The same outcome twice changes nothing.
    EXPECT_TRUE(judge.apply(ts::outcome::Server{false, 0, std::nullopt, 5}).empty());
    // Rows come in check order whatever order they settled in.
    EXPECT_EQ(codes(judge.findings()),
              (std::vector<Code>{Code::InternetOk, Code::ServerUnreachable, Code::ContentOk, Code::FriendsDown,
                                 Code::MicrosoftDown, Code::DiscordOk}));
}

TEST(TroubleshootJudge, FinishSettlesSilentChecksAndHiddenRows) {
    ts::Judge judge({Check::Internet, Check::Server, Check::Disk, Check::Mods});
    EXPECT_TRUE(judge.apply(ts::outcome::Server{false, 0, std::nullopt, 1}).empty());
    single(judge, ts::outcome::Disk{5'000'000'000ull});
    // The internet check never answered: its verdict counts as failed, so the server row is judged as if reachable.
    EXPECT_EQ(codes(judge.finish()), (std::vector<Code>{Code::CheckFailed, Code::ServerNotFound, Code::CheckFailed}));
    auto all = judge.findings();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].check, Check::Internet);
    EXPECT_EQ(all[3].check, Check::Mods);
    EXPECT_EQ(all[3].level, Level::Skipped);
}

TEST(TroubleshootJudge, SafeName) {
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"  Sodium \t", "Sodium"},
        {"Iris\x01 Shaders", "Iris Shaders"},
        {"\xc2\xa0Çılgın Mod\xe2\x80\x83", "Çılgın Mod"},
        {"mods/evil.jar", std::nullopt},
        {"C\\Users", std::nullopt},
        {"me@example.com", std::nullopt},
        {"C: drive", std::nullopt},
        {"host:25565", std::nullopt},
        {"a: b: c", std::nullopt},
        {"Mod: Extra", "Mod: Extra"},
        {"from 192.168.1.10 server", std::nullopt},
        {"Fabric API 0.92.0.1", std::nullopt},  // a run of four short numbers reads as an address
        {"version 1.2.3.4444", "version 1.2.3.4444"},
        {"   ", std::nullopt},
        {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij", "abcdefghijabcdefghijabcdefghijabcdefghijabcdefgh"},
    };
    for (const auto& c : cases) EXPECT_EQ(ts::safe_name(c.text), c.expected) << c.text;
}

}  // namespace
