// The records of a crash: the Turkish texts and fixes, the diagnosis's JSON form, the stored
// last crash of each instance and the crash dialog's suspect list.
#include <zr_mc/launch/crash/store.hpp>
#include <zr_mc/launch/crash/texts.hpp>
#include <zr_mc/launch/crash/views.hpp>

#include <gtest/gtest.h>
#include <zr_json/json.hpp>
#include <zr_testkit/temp_dir.hpp>

#include <fstream>

namespace {

namespace crash = zr_mc::launch::crash;
using crash::CrashKind;
using crash::SuggestedAction;

crash::CrashInput facts(std::optional<std::uint32_t> max_mb, std::optional<std::uint32_t> java = std::nullopt) {
    crash::CrashInput input;
    input.max_memory_mb = max_mb;
    input.java_major = java;
    return input;
}

TEST(CrashTexts, MemorySizesJavaSentencesAndModTexts) {
    struct Memory {
        CrashKind kind;
        std::optional<std::uint32_t> max_mb, suggested;
    };
    const Memory sizes[] = {
        {CrashKind::MemoryReserve, 8192, 4096}, {CrashKind::MemoryReserve, 2560, 1280}, {CrashKind::MemoryReserve, 2048, 1024},
        {CrashKind::MemoryReserve, 1024, 1024}, {CrashKind::MemoryReserve, std::nullopt, std::nullopt},
        {CrashKind::OutOfMemory, 4096, 6144},   {CrashKind::OutOfMemory, 1000, 1280},   {CrashKind::OutOfMemory, 500, 1024},
    };
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.max_mb.value_or(0));
        auto texts = crash::crash_kind_texts(c.kind, {}, std::nullopt, facts(c.max_mb));
        ASSERT_EQ(texts.suggested_actions.size(), 1u);
        SuggestedAction expected = c.kind == CrashKind::MemoryReserve ? SuggestedAction{SuggestedAction::LowerMaxMemory{c.suggested}}
                                                                      : SuggestedAction{SuggestedAction::IncreaseMaxMemory{c.suggested}};
        EXPECT_EQ(texts.suggested_actions[0], expected);
    }

    auto old = crash::crash_kind_texts(CrashKind::JavaTooOld, {}, 17, facts(std::nullopt));
    EXPECT_EQ(old.title_tr, "Java sürümü bu oyun için eski");
    EXPECT_EQ(old.hint_tr, "Bu sürüm Java 17 veya daha yenisini gerektiriyor. Kurulum ayarlarında Java seçimini Otomatik yap. "
                           "Uygun Java senin için indirilir.");
    EXPECT_EQ(old.suggested_actions, (std::vector<SuggestedAction>{{SuggestedAction::UseAutomaticJava{17}}}));
    EXPECT_EQ(crash::crash_kind_texts(CrashKind::JavaTooNew, {}, 8, facts(std::nullopt, 17)).hint_tr,
              "Bu sürüm Java 8 ile çalışıyor, ancak oyun Java 17 ile başlatıldı. Kurulum ayarlarında Java seçimini Otomatik yap. "
              "Uygun Java senin için indirilir.");
    auto same = crash::crash_kind_texts(CrashKind::JavaTooNew, {}, 8, facts(std::nullopt, 8));
    EXPECT_TRUE(same.hint_tr.starts_with("Bu sürüm ya da modları daha eski bir Java ile çalışıyor. "));
    EXPECT_EQ(same.suggested_actions, (std::vector<SuggestedAction>{{SuggestedAction::UseAutomaticJava{8}}}));

    auto one = crash::crash_kind_texts(CrashKind::ModError, {"sodium"}, std::nullopt, facts(std::nullopt));
    EXPECT_EQ(one.hint_tr, "Şu mod oyunun açılmasını engelledi: sodium. Modu güncelle ya da kaldırıp tekrar dene.");
    EXPECT_EQ(one.suggested_actions,
              (std::vector<SuggestedAction>{{SuggestedAction::UpdateMods{{"sodium"}}}, {SuggestedAction::RemoveMods{{"sodium"}}},
                                            {SuggestedAction::TryWithoutMods{}}}));
    auto several = crash::crash_kind_texts(CrashKind::IncompatibleMods, {"a", "b"}, std::nullopt, facts(std::nullopt));
    EXPECT_EQ(several.hint_tr, "Şu modlar bu Minecraft sürümüyle ya da birbirleriyle uyumlu değil: a, b. Bu modları güncelle ya da "
                               "kaldır, sonra tekrar dene.");
    auto none = crash::crash_kind_texts(CrashKind::MissingDependency, {}, std::nullopt, facts(std::nullopt));
    EXPECT_EQ(none.hint_tr, "Bazı modların çalışması için gereken başka modlar eksik. Eksik modları kurup tekrar dene.");
    EXPECT_EQ(none.suggested_actions, (std::vector<SuggestedAction>{{SuggestedAction::InstallMods{}}}));
    for (auto kind : {CrashKind::NotResponding, CrashKind::OtherProgram, CrashKind::Unknown})
        EXPECT_TRUE(crash::crash_kind_texts(kind, {"x"}, std::nullopt, facts(1024)).suggested_actions.empty());
}

crash::CrashDiagnosis diagnosis() {
    crash::CrashDiagnosis record;
    record.kind = CrashKind::ModCrash;
    record.title_tr = "Bir mod oyunu çökertti";
    record.hint_tr = "Oyun açıkken şu mod hata verdi: \"Şeker\" Modu.";
    record.suggested_actions = {{SuggestedAction::LowerMaxMemory{}}, {SuggestedAction::OpenLogs{}}};
    record.mods = {"\"Şeker\" Modu"};
    record.runtime_secs = 90;
    crash::CrashSuspect only_class;
    only_class.reason = crash::SuspectReason::InStackTrace;
    only_class.class_name = "com.example.Foo";
    record.suspects = {only_class};
    return record;
}

TEST(CrashRecords, DiagnosisJsonForm) {
    auto text = crash::to_json_text(diagnosis());
    EXPECT_EQ(text,
              R"({"kind":"modCrash","titleTr":"Bir mod oyunu çökertti","hintTr":"Oyun açıkken şu mod hata verdi: \"Şeker\" Modu.",)"
              R"("suggestedActions":[{"kind":"lowerMaxMemory","suggested_mb":null},{"kind":"openLogs"}],"mods":["\"Şeker\" Modu"],)"
              R"("exitCode":null,"runtimeSecs":90,"crashReport":null,"logFile":null,"suspects":[{"modId":null,"name":null,)"
              R"("file":null,"version":null,"reason":"inStackTrace","related":null,"requirement":null,"mixinConfig":null,)"
              R"("className":"com.example.Foo"}],"modFixes":[]})");
    auto read = crash::read_crash_diagnosis(*zr_json::parse_strict(text));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, diagnosis());

    auto short_form = zr_json::parse_strict(
        R"({"kind":"unknown","titleTr":"t","hintTr":"h","suggestedActions":[{"kind":"lowerMaxMemory"}],"mods":[],"runtimeSecs":1})");
    auto lenient = crash::read_crash_diagnosis(*short_form);
    ASSERT_TRUE(lenient) << lenient.error();
    EXPECT_TRUE(lenient->suspects.empty());
    EXPECT_TRUE(lenient->mod_fixes.empty());
    EXPECT_EQ(lenient->suggested_actions[0], (SuggestedAction{SuggestedAction::LowerMaxMemory{}}));
    auto no_runtime = crash::read_crash_diagnosis(
        *zr_json::parse_strict(R"({"kind":"unknown","titleTr":"t","hintTr":"h","suggestedActions":[],"mods":[]})"));
    ASSERT_FALSE(no_runtime);
    EXPECT_EQ(no_runtime.error(), "missing field `runtimeSecs`");
}

TEST(CrashRecords, StoredCrashesReadBackAndRefuseDamage) {
    crash::CrashStore store;
    store["inst-1"] = {{1741944413, 0}, diagnosis(), std::nullopt, std::nullopt, false};
    store["inst-2"] = {{1741944413, 500000000}, diagnosis(), 21, "Sodium", true};
    auto text = crash::write_crash_store(store);
    EXPECT_NE(text.find("\n    \"at\": \"2025-03-14T09:26:53Z\""), std::string::npos);
    EXPECT_NE(text.find("\"javaMajor\": null"), std::string::npos);
    auto read = crash::read_crash_store(text);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, store);
    EXPECT_EQ(crash::write_crash_store({}), "{}");

    const std::string d = crash::to_json_text(diagnosis());
    struct Case {
        std::string text;
        std::optional<std::string> error;  // a part of the message; none when it reads
    };
    const Case cases[] = {
        {R"({"a":{"at":"2025-03-14T12:26:53+03:00","diagnosis":)" + d + R"(,"extra":{"x":[1]}}})", std::nullopt},
        {R"({"a":{"diagnosis":)" + d + "}}", "missing field `at`"},
        {R"({"a":{}})", "missing field `at`"},
        {R"({"a":{"at":"2025-03-14T09:26:53","diagnosis":)" + d + "}}", "RFC 3339"},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":)" + d + R"(,"resolved":1}})", "invalid type"},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":)" + d + R"(,"javaMajor":-1}})", "invalid"},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":)" + d + R"(,"javaMajor":21.5}})", "invalid"},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":)" + d + R"(,"javaMajor":4294967296}})", "invalid"},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":)" + d + R"(,"javaMajor":4294967295}})", std::nullopt},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","at":"2025-03-14T09:26:53Z","diagnosis":)" + d + "}}", "duplicate field `at`"},
        {R"({"a":["2025-03-14T09:26:53Z",)" + d + R"(,null,null]})", std::nullopt},
        {R"({"a":["2025-03-14T09:26:53Z",)" + d + R"(,null]})", "invalid length 3, expected struct StoredCrash with 5 elements"},
        {R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":{"kind":"OutOfMemory"}}})", "unknown variant `OutOfMemory`"},
        {"[]", "invalid type"},
        {"{} x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        auto result = crash::read_crash_store(c.text);
        if (!c.error) {
            ASSERT_TRUE(result) << result.error();
            EXPECT_FALSE(result->at("a").resolved);
        } else {
            ASSERT_FALSE(result);
            EXPECT_NE(result.error().find(*c.error), std::string::npos) << result.error();
        }
    }
    auto placed = crash::read_crash_store("{\n  \"a\": {\"at\": 1}\n}");
    ASSERT_FALSE(placed);
    EXPECT_TRUE(placed.error().ends_with(" at line 2 column 8")) << placed.error();
    auto offset = crash::read_crash_store(cases[0].text);
    EXPECT_EQ(offset->at("a").at, (zr_mc::instance::Instant{1741944413, 0}));
    auto twice = crash::read_crash_store(R"({"a":{"at":"2025-03-14T09:26:53Z","diagnosis":)" + d +
                                         R"(},"a":{"at":"2025-03-15T09:26:53Z","diagnosis":)" + d + "}}");
    ASSERT_TRUE(twice) << twice.error();
    EXPECT_EQ(twice->at("a").at.seconds, 1741944413 + 86400);
}

TEST(CrashRecords, LatestCrashOfAnInstance) {
    zr_testkit::TempDir data;
    EXPECT_EQ(crash::latest_crash(data.path(), "inst-1"), std::nullopt);
    crash::CrashStore store;
    store["inst-1"] = {{1741944413, 0}, diagnosis(), 17, "Sodium", false};
    ASSERT_TRUE(crash::save_crash_store(data.path(), store));
    EXPECT_EQ(crash::latest_crash(data.path(), "inst-1"), store["inst-1"]);
    EXPECT_EQ(crash::latest_crash(data.path(), "inst-2"), std::nullopt);
    std::ofstream(crash::crash_store_path(data.path())) << "{\"inst-1\": {";  // damaged: starts empty
    EXPECT_EQ(crash::latest_crash(data.path(), "inst-1"), std::nullopt);
}

TEST(CrashRecords, RecordingReplacesResolvingMarksAndOldOnesGo) {
    const zr_mc::instance::Instant now{1741944413, 0};
    crash::CrashStore store;
    store["old"] = {{now.seconds - 7 * 86400 - 1, 0}, diagnosis(), std::nullopt, std::nullopt, false};
    store["week"] = {{now.seconds - 7 * 86400, 0}, diagnosis(), std::nullopt, std::nullopt, false};
    store["inst-1"] = {{now.seconds - 60, 0}, diagnosis(), 17, "Old", true};
    crash::record_crash(store, "inst-1", {{0, 0}, diagnosis(), 21, "Sodium", true}, now);
    EXPECT_FALSE(store.contains("old"));
    EXPECT_TRUE(store.contains("week"));
    EXPECT_EQ(store["inst-1"].at, now);
    EXPECT_FALSE(store["inst-1"].resolved);
    EXPECT_EQ(store["inst-1"].suspect, "Sodium");

    EXPECT_TRUE(crash::resolve_crash(store, "inst-1", now));
    EXPECT_TRUE(store["inst-1"].resolved);
    EXPECT_FALSE(crash::resolve_crash(store, "inst-1", now));
    EXPECT_FALSE(crash::resolve_crash(store, "inst-9", now));
    EXPECT_TRUE(crash::resolve_crash(store, "inst-9", {now.seconds + 1, 0}));  // "week" has aged out
    EXPECT_FALSE(store.contains("week"));
}

TEST(CrashRecords, SuspectListOfTheCrashDialog) {
    using zorvanta_launcher_lib::commands::modhealth::CrashSuspectView;
    zr_json::Writer writer;
    writer.begin_object();
    writer.key("type");
    writer.string("crashed");
    crash::write_suspects_member(writer, std::vector<CrashSuspectView>{
                                             {"\"Şeker\" Mod", crash::SuspectReason::RequiresMissing, "Fabric API", true},
                                             {"com.example.Foo", crash::SuspectReason::InStackTrace, std::nullopt, false}});
    writer.end_object();
    EXPECT_EQ(writer.text(), R"({"type":"crashed","suspects":[{"name":"\"Şeker\" Mod","reason":"requiresMissing",)"
                             R"("related":"Fabric API","strong":true},{"name":"com.example.Foo","reason":"inStackTrace",)"
                             R"("related":null,"strong":false}]})");
    zr_json::Writer empty;
    empty.begin_object();
    crash::write_suspects_member(empty, {});
    empty.end_object();
    EXPECT_EQ(empty.text(), R"({"suspects":[]})");
}

}  // namespace
