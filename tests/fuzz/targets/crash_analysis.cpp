// The crash analysis over any game output, crash report or fatal error file: it never fails,
// and keeps its limits. The first byte picks how the rest reaches it; the readers it is
// built from run on the text alone too.
#include "fuzz_support.hpp"
#include "zr_mc/launch/crash/analysis.hpp"
#include "zr_json/json.hpp"
#include "zr_mc/launch/crash/suspects.hpp"

namespace crash = zr_mc::launch::crash;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    auto text = zr_fuzz::text_of(data + 1, size - 1);

    crash::CrashInput input;
    input.window_shown = flags & 1;
    if (flags & 2) input.crash_text = text;
    else input.log_tail = text;
    if (flags & 4) input.jvm_args = {"-Xmx4G", "-XX:+UseG1GC", "-XX:MaxRAM=8G", "-javaagent:a.jar"};
    if (flags & 8) input.exit_code = -1073741819;
    input.java_major = flags & 16 ? 8u : 21u;
    input.required_java_major = 17;
    input.max_memory_mb = flags & 32 ? 4294967295u : 4096u;

    auto analysis = crash::analyse_crash(input);
    const auto& diagnosis = analysis.diagnosis;
    ZR_FUZZ_CHECK(diagnosis.mods.size() <= 8);
    ZR_FUZZ_CHECK(diagnosis.suspects.size() <= 16);
    ZR_FUZZ_CHECK(!diagnosis.suggested_actions.empty());
    ZR_FUZZ_CHECK(std::holds_alternative<crash::SuggestedAction::OpenLogs>(diagnosis.suggested_actions.back().value));
    ZR_FUZZ_CHECK(!analysis.trace.key.empty());
    // What is stored reads back the same.
    auto json = crash::to_json_text(diagnosis);
    auto document = zr_json::parse_strict(json);
    ZR_FUZZ_CHECK(document.has_value());
    auto read = crash::read_crash_diagnosis(*document);
    ZR_FUZZ_CHECK(read.has_value());
    ZR_FUZZ_CHECK(crash::to_json_text(*read) == json);

    (void)crash::find_crash_suspects(text, flags & 64 ? crash::CrashKind::DuplicateMods : crash::CrashKind::JavaTooOld);
    (void)crash::scan_log_tail(text);
    (void)crash::is_game_crash_report(text);
    return 0;
}
