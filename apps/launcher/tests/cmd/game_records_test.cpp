// The readers and writers of the game-side records and words, generated from the schema.
#include <gtest/gtest.h>

#include "zr_api/types/zr_import.model.hpp"
#include "zr_api/types/zr_mc.addons.install.hpp"
#include "zr_api/types/zr_mc.gamefiles.fsops.hpp"
#include "zr_api/types/zr_mc.instance.hpp"
#include "zr_api/types/zr_mc.instance.options.hpp"
#include "zr_api/types/zr_mc.loaders.hpp"
#include "zr_api/types/zr_mc.modrinth.models.hpp"
#include "zr_api/types/zr_mc.mods.check.hpp"
#include "zr_api/types/zr_mc.server.edit.hpp"
#include "zr_api/types/zr_mc.version.hpp"
#include "zr_json/json.hpp"

namespace {

zr_json::Json parse(std::string_view text) { return zr_json::parse_strict(text).value(); }

TEST(GameRecords, GraphicsStateWritesItsFourForms) {
    using zr_mc::instance::options::GraphicsPreset;
    using zr_mc::instance::options::GraphicsState;
    using zr_mc::instance::options::to_json_text;
    EXPECT_EQ(to_json_text(GraphicsState{GraphicsState::Preset{GraphicsPreset::Quality}}),
              R"({"kind":"preset","preset":"quality"})");
    EXPECT_EQ(to_json_text(GraphicsState{GraphicsState::Custom{}}), R"({"kind":"custom"})");
    EXPECT_EQ(to_json_text(GraphicsState{GraphicsState::FirstLaunch{GraphicsPreset::Smooth}}),
              R"({"kind":"firstLaunch","preset":"smooth"})");
    EXPECT_EQ(to_json_text(GraphicsState{GraphicsState::Unsupported{}}), R"({"kind":"unsupported"})");
}

TEST(GameRecords, MemorySettingsAndLoggingFile) {
    using namespace zr_mc::instance;
    struct Case {
        std::string_view json, error;
    };
    const Case memory[] = {
        {R"({"maxMb":4096})", "missing field `minMb`"},
        {R"({"minMb":1024})", "missing field `maxMb`"},
        {R"({"minMb":1024,"maxMb":4096.0})", "invalid type: floating point `4096.0`, expected u32"},
        {R"({"minMb":-1,"maxMb":4096})", "invalid value: integer `-1`, expected u32"},
        {"[1024]", "invalid length 1, expected struct MemorySettings with 2 elements"},
        {"[1,2,3]", "invalid length 3, expected fewer elements in array"},
        {"true", "invalid type: boolean `true`, expected struct MemorySettings"},
    };
    for (const auto& c : memory) {
        SCOPED_TRACE(std::string(c.json));
        EXPECT_EQ(read_memory_settings(parse(c.json)).error(), c.error);
    }
    auto bounds = read_memory_settings(parse(R"({"minMb":1024,"maxMb":4096,"auto":true})")).value();
    EXPECT_EQ(bounds.min_mb, 1024u);
    EXPECT_EQ(bounds.max_mb, 4096u);
    EXPECT_EQ(read_memory_settings(parse("[1024,4096]")).value().max_mb, 4096u);

    using namespace zr_mc::version;
    auto plain = read_logging_file(parse(R"({"id":"client-1.12.xml"})")).value();
    EXPECT_EQ(plain.id, "client-1.12.xml");
    EXPECT_FALSE(plain.sha1 || plain.size || plain.url);
    EXPECT_EQ(read_logging_file(parse(R"({"sha1":null})")).error(), "missing field `id`");
    EXPECT_EQ(read_logging_file(parse(R"({"id":"x","size":-1})")).error(), "invalid value: integer `-1`, expected u64");
    EXPECT_EQ(read_logging_file(parse("[]")).error(), "invalid length 0, expected struct LoggingFile with 4 elements");
    EXPECT_EQ(read_logging_file(parse(R"(["x",null,5])")).value().size, 5u);
    EXPECT_EQ(read_rule_action(parse(R"("Allow")")).error(), "unknown variant `Allow`, expected `allow` or `disallow`");
    EXPECT_EQ(read_rule_action(parse(R"({"disallow":null})")).value(), RuleAction::Disallow);
}

TEST(GameRecords, GameWords) {
    using zr_mc::loaders::LoaderKind;
    EXPECT_EQ(zr_mc::loaders::read_loader_kind(parse(R"("neoForge")")).value(), LoaderKind::NeoForge);
    EXPECT_EQ(zr_mc::loaders::read_loader_kind(parse(R"("NeoForge")")).error(),
              "unknown variant `NeoForge`, expected one of `vanilla`, `fabric`, `quilt`, `forge`, `neoForge`");
    using zr_mc::gamefiles::fsops::ImportKind;
    EXPECT_EQ(zr_mc::gamefiles::fsops::read_import_kind(parse(R"({"mod":null})")).value(), ImportKind::Mod);
    EXPECT_EQ(zr_mc::gamefiles::fsops::read_import_kind(parse(R"({"mod":null,"shaderPack":null})")).error(),
              "invalid value: map, expected map with a single key");
    EXPECT_EQ(zr_mc::gamefiles::fsops::read_import_kind(parse("2")).error(),
              "invalid type: integer `2`, expected string or map");
    EXPECT_EQ(zr_mc::gamefiles::fsops::to_json_text(ImportKind::ShaderPack), R"("shaderPack")");
}

// The tagged records' "kind" words, the numeric rule action of argument rules, and the two
// writing rules: "versionType" in a Modrinth version, "kind" first in add-on records.
TEST(GameRecords, TaggedGameRecordsAndWritingRules) {
    struct Case {
        std::string_view json, expected;  // written back, or the refusal
    };
    const Case java[] = {
        {R"({"path":"/opt/jdk/bin/java","kind":"custom"})", R"({"kind":"custom","path":"/opt/jdk/bin/java"})"},
        {R"({"kind":"auto"})", R"({"kind":"auto"})"},
        {R"({"kind":"Auto"})", "unknown variant `Auto`, expected `auto` or `custom`"},
        {R"({"kind":1})", "invalid type: integer `1`, expected variant identifier"},
        {R"({"kind":"custom"})", "missing field `path`"},
    };
    for (const auto& c : java) {
        SCOPED_TRACE(std::string(c.json));
        auto read = zr_mc::instance::read_java_setting(parse(c.json));
        EXPECT_EQ(read ? zr_mc::instance::to_json_text(*read) : read.error(), c.expected);
    }
    EXPECT_EQ(zr_mc::instance::read_instance_icon(parse(R"({"kind":"Builtin","key":"grass"})")).error(),
              "unknown variant `Builtin`, expected `builtin` or `file`");

    auto restore = zr_mc::server::edit::read_server_edit(
        parse(R"({"kind":"restore","index":2,"server":{"name":"Zorvanta","ip":"play.example","hidden":false}})"));
    ASSERT_TRUE(restore);
    ASSERT_EQ(restore->value.index(), 3u);
    EXPECT_EQ(std::get<3>(restore->value).server.ip, "play.example");
    EXPECT_FALSE(std::get<3>(restore->value).server.accept_textures.has_value());

    using zr_mc::mods::check::ModFix;
    EXPECT_EQ(zr_mc::mods::check::to_json_text(ModFix{ModFix::DisableFile{"a.jar", zr_mc::mods::check::DisableReason::ProvidedByLoader}}),
              R"({"kind":"disableFile","file":"a.jar","reason":"providedByLoader"})");
    EXPECT_EQ(zr_mc::mods::check::read_mod_fix(parse(R"({"kind":"useJava","major":21})")).value().value.index(), 7u);

    using zr_mc::version::RuleAction;
    EXPECT_EQ(zr_mc::version::read_rule_action_or_index(parse("1")).value(), RuleAction::Disallow);
    EXPECT_EQ(zr_mc::version::read_rule_action_or_index(parse("2")).error(),
              "invalid value: integer `2`, expected variant index 0 <= i < 2");
    EXPECT_EQ(zr_mc::version::read_rule_action(parse("1")).error(), "invalid type: integer `1`, expected string or map");

    using namespace zr_mc::modrinth::models;
    ModrinthVersion version;
    version.version_type = ModrinthVersionType::Beta;
    EXPECT_NE(to_json_text(version).find(R"("versionType":"beta")"), std::string::npos);
    // A channel this launcher does not know yet reads as "unknown"; only strings are channels.
    EXPECT_EQ(read_modrinth_version_type(parse(R"("nightly")")).value(), ModrinthVersionType::Unknown);
    EXPECT_EQ(read_modrinth_version_type(parse("null")).error(), "invalid type: null, expected a string");

    zr_mc::addons::install::AddonInstalled installed;
    installed.kind = zr_mc::gamefiles::fsops::ImportKind::ShaderPack;
    EXPECT_EQ(zr_mc::addons::install::to_json_text(installed).rfind(R"({"kind":"shaderPack",)", 0), 0u);
}

}  // namespace
