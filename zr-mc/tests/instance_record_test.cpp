#include "zr_mc/instance/record.hpp"

#include <gtest/gtest.h>

namespace {

using namespace zr_mc::instance;

constexpr std::string_view minimal =
    R"({"id":"a","name":"A","mcVersion":"1.20.1","createdAt":"2025-03-01T18:04:05Z"})";

// The stored form of the minimal record: 20 keys, nulls written, the two optional keys left out.
constexpr std::string_view minimal_written = R"({
  "schemaVersion": 1,
  "id": "a",
  "name": "A",
  "icon": {
    "kind": "builtin",
    "key": "grass"
  },
  "group": null,
  "mcVersion": "1.20.1",
  "loader": {
    "kind": "vanilla",
    "version": null
  },
  "java": {
    "kind": "auto"
  },
  "memory": {
    "minMb": 1024,
    "maxMb": 2048
  },
  "memoryAuto": false,
  "jvmArgs": "",
  "window": {
    "width": null,
    "height": null,
    "fullscreen": false
  },
  "autoJoin": null,
  "hooks": {
    "preLaunch": null,
    "postExit": null,
    "wrapper": null
  },
  "env": {},
  "notes": "",
  "managedPack": null,
  "createdAt": "2025-03-01T18:04:05Z",
  "lastPlayedAt": null,
  "playTimeSecs": 0
})";

TEST(InstanceRecord, MinimalFileTakesEveryDefaultAndWritesTheStoredForm) {
    auto record = read_instance(minimal);
    ASSERT_TRUE(record) << record.error();
    EXPECT_EQ(record->schema_version, 1u);
    EXPECT_EQ(record->icon, default_icon());
    EXPECT_EQ(record->loader, InstanceLoader{});
    EXPECT_EQ(record->memory, (MemorySettings{1024, 2048}));
    EXPECT_FALSE(record->memory_auto);
    EXPECT_FALSE(record->last_played_at);
    auto written = write_instance(*record);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, minimal_written);
    EXPECT_EQ(read_instance(*written), record);
}

TEST(InstanceRecord, FullRecordRoundTrips) {
    Instance full;
    full.schema_version = 7;
    full.id = "x";
    full.name = "Şövalye \"test\"";
    full.icon = InstanceIcon{InstanceIcon::File{"/pics/a.png"}};
    full.group = "Modlu";
    full.mc_version = "1.21.1";
    full.loader = {zr_mc::loaders::LoaderKind::NeoForge, "21.1.1"};
    full.java = JavaSetting{JavaSetting::Custom{"/usr/lib/jvm/bin/java"}};
    full.memory = {2048, 8192};
    full.memory_auto = true;
    full.pack_memory_mb = 6144;
    full.jvm_args = "-XX:+UseG1GC";
    full.window = {1280, 720, true};
    full.auto_join = ServerAddress{"play.example.net", 25565};
    full.hooks = {"echo a", std::nullopt, "gamemoderun"};
    full.env = {{"B", "2"}, {"A", "1"}};
    full.notes = "line\nline";
    full.managed_pack = ManagedPack{"zorvanta", "1.4.0"};
    full.default_server_seeded = true;
    full.created_at = {1740852245, 250'000'000};
    full.last_played_at = Instant{1740852300, 0};
    full.play_time_secs = 18446744073709551615ull;
    auto written = write_instance(full);
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("\"createdAt\": \"2025-03-01T18:04:05.25Z\""), std::string::npos);
    EXPECT_LT(written->find("\"A\": \"1\""), written->find("\"B\": \"2\""));
    EXPECT_EQ(read_instance(*written), full);
}

TEST(InstanceRecord, ReadingRules) {
    struct Case {
        std::string_view name, json, error;  // empty error: reads
    };
    const Case cases[] = {
        {"memory needs both", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z","memory":{"minMb":1}})",
         "missing field `maxMb`"},
        {"repeated name, equal values", R"({"id":"a","name":"A","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z"})",
         "duplicate field `name`"},
        {"lower-case neoforge", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z","loader":{"kind":"neoforge"}})",
         "unknown variant"},
        {"missing id", R"({"name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z"})", "missing field `id`"},
        {"null name", R"({"id":"a","name":null,"mcVersion":"1","createdAt":"2025-03-01T18:04:05Z"})", "invalid type"},
        {"negative play time", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z","playTimeSecs":-1})",
         "invalid"},
        {"icon without kind", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z","icon":{"key":"x"}})",
         "missing field `kind`"},
        {"custom java without path", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z","java":{"kind":"custom"}})",
         "missing field `path`"},
        {"kind after key", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z","icon":{"key":"x","kind":"builtin"}})", ""},
        {"not a timestamp", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"yesterday"})", "invalid value"},
        {"trailing text", R"({"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z"} x)", "x"},
        {"positional, short", R"([1,"a","A"])", "struct Instance with 22 elements"},
        {"positional, enough", R"([1,"a","A",null,null,"1.20",null,null,null,false,null,"",null,null,null,{},"",null,false,"2025-03-01T18:04:05Z"])", "invalid type"},
        {"positional, required present",
         R"([1,"a","A",{"kind":"builtin","key":"grass"},null,"1.20",{"kind":"fabric"},{"kind":"auto"},[512,1024],false,null,"",{},null,{},{},"",null,false,"2025-03-01T18:04:05Z"])", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto record = read_instance(c.json);
        if (c.error.empty()) {
            EXPECT_TRUE(record) << record.error();
        } else {
            ASSERT_FALSE(record);
            EXPECT_NE(record.error().find(c.error), std::string::npos) << record.error();
        }
    }
}

TEST(InstanceRecord, KeepsSchemaNumberAndDropsUnknownKeys) {
    auto record = read_instance(
        R"({"schemaVersion":7,"future":{"a":[1,2]},"id":"a","name":"A","mcVersion":"1","createdAt":"2025-03-01T18:04:05Z",)"
        R"("autoJoin":{"host":"h"},"env":{"B":"2","A":"1"}})");
    ASSERT_TRUE(record) << record.error();
    auto written = *write_instance(*record);
    EXPECT_NE(written.find("\"schemaVersion\": 7"), std::string::npos);
    EXPECT_EQ(written.find("future"), std::string::npos);
    EXPECT_NE(written.find("\"host\": \"h\",\n    \"port\": null"), std::string::npos);
    EXPECT_LT(written.find("\"A\""), written.find("\"B\""));
}

TEST(InstanceRecord, CustomJavaPathThatIsNotUtf8CannotBeWritten) {
    auto record = *read_instance(minimal);
    record.java = JavaSetting{JavaSetting::Custom{"/opt/\xff/java"}};
    EXPECT_FALSE(write_instance(record));
}

TEST(Timestamps, ReadAnyOffsetWriteUtc) {
    struct Case {
        std::string_view text;
        std::optional<std::string_view> written;
    };
    const Case cases[] = {
        {"2025-03-01T21:04:05+03:00", "2025-03-01T18:04:05Z"},
        {"2025-03-01T18:04:05.250000000Z", "2025-03-01T18:04:05.25Z"},
        {"2025-03-01T00:30:00-01:00", "2025-03-01T01:30:00Z"},
        {"1969-12-31T23:59:59Z", "1969-12-31T23:59:59Z"},
        {"2024-02-29T12:00:00.000000001Z", "2024-02-29T12:00:00.000000001Z"},
        {"2025-02-29T12:00:00Z", std::nullopt},
        {"2025-03-01T18:04:05", std::nullopt},
        {"2025-03-01T18:04:05.Z", std::nullopt},
        {"2025-03-01T24:00:00Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto instant = parse_timestamp(c.text);
        ASSERT_EQ(instant.has_value(), c.written.has_value());
        if (instant) {
            EXPECT_EQ(format_timestamp(*instant), *c.written);
        }
    }
}

}  // namespace
