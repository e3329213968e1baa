// Bad arguments for every command that has a body, made from the catalogue (built twice: through
// the launcher's command handler, and from a page in a real web view through the shell): each required key
// left out, each argument of a wrong type, each key given twice and an unknown word in each
// place a word is read. Every call goes through the guard and the dispatcher as the page's
// calls do, must be answered once, in time, with the reader's refusal naming the argument (or
// the command's own error), and must leave the data folder as it was.
#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/catalogue.hpp"
#include "dispatch/guard.hpp"
#include "startup/commands.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_shell/testing/recording_invoke.hpp"
#include "zr_testkit/temp_dir.hpp"
#ifdef ZR_BAD_INPUT_PAGE_ROAD
#include "zr_testkit/page_road.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using namespace zorvanta_launcher_lib;
using catalogue::TypeDescription;
using Kind = TypeDescription::Kind;
using catalogue::Primitive;
using zr_shell::testing::RecordingInvoke;

constexpr std::string_view unknown_word = "zz-unknown-word";
constexpr std::uint64_t channel_id = 1;

std::string json_text(std::string_view text) {
    std::string out;
    zr_json::append_quoted(out, text);
    return out;
}

// Values of a catalogued type: a valid one, wrong ones with the start of the reader's
// refusal, and valid ones with an unknown word in one place.
class Values {
public:
    using Env = std::map<std::string_view, const TypeDescription*>;

    explicit Values(const catalogue::TypeRegistry& registry) : registry_(registry) {}

    struct Wrong {
        std::string json;
        std::string refusal_start;
    };

    std::string valid(const TypeDescription& type) {
        int none = -1;
        return build(type, {}, none, false, 0);
    }

    // A valid value with every optional member, one list element and one map entry, whose
    // `index`-th word is replaced by an unknown one; empty when the value has fewer words.
    std::string with_unknown_word(const TypeDescription& type, int index) {
        int countdown = index;
        auto json = build(type, {}, countdown, true, 0);
        return countdown == -1 ? json : std::string();
    }

    std::vector<Wrong> wrong(const TypeDescription& type, const Env& env = {}) {
        const auto& t = resolve(type, env);
        auto invalid_type = [](std::string json, std::string_view described) {
            return Wrong{std::move(json), "invalid type: " + std::string(described) + ", expected "};
        };
        switch (t.kind) {
            case Kind::Primitive:
                switch (t.primitive) {
                    case Primitive::Str:
                    case Primitive::Char:
                        return {invalid_type("1", "integer `1`")};
                    case Primitive::Bool:
                        return {invalid_type("\"x\"", "string \"x\"")};
                    case Primitive::U8: case Primitive::U16: case Primitive::U32: case Primitive::U64:
                    case Primitive::U128: case Primitive::USize:
                        return {invalid_type("\"x\"", "string \"x\""), invalid_type("1.5", "floating point `1.5`"),
                                {"-1", "invalid value: integer `-1`, expected "}};
                    case Primitive::I8: case Primitive::I16: case Primitive::I32: case Primitive::I64:
                    case Primitive::I128: case Primitive::ISize:
                        return {invalid_type("\"x\"", "string \"x\""), invalid_type("1.5", "floating point `1.5`")};
                    case Primitive::F16: case Primitive::F32: case Primitive::F64: case Primitive::F128:
                        return {invalid_type("\"x\"", "string \"x\"")};
                }
                return {};
            case Kind::Nullable:
                return wrong(t.items.front(), env_of(type, env));
            case Kind::List:
            case Kind::Map:
            case Kind::Tuple:
            case Kind::Enum:
                return {invalid_type("true", "boolean `true`")};
            case Kind::Struct:
                return {invalid_type("true", "boolean `true`")};
            case Kind::Reference:
                if (t.key == catalogue::channel_key) return {{"1", "invalid value: integer `1`, expected "}};
                return {};  // any JSON value is welcome
            case Kind::Intersection:
            case Kind::Generic:
                return {};
        }
        return {};
    }

private:
    // Generic arguments a reference hands to its definition.
    Env env_of(const TypeDescription& type, const Env& outer) {
        Env env = outer;
        if (type.kind == Kind::Reference) {
            const auto* record = registry_.find(type.key);
            for (std::size_t i = 0; i < type.generics.size(); ++i) {
                std::string_view name = record && i < record->generic_parameters.size() ? record->generic_parameters[i]
                                                                                         : type.generics[i].name;
                env[name] = &type.generics[i].type.front();
            }
        }
        return env;
    }

    // The type a description stands for: references followed, generics substituted. The
    // general types (text, list, channel, any JSON value) stay references and are handled
    // by key.
    const TypeDescription& resolve(const TypeDescription& type, const Env& env) {
        if (type.kind == Kind::Generic) {
            auto found = env.find(type.generic_name);
            return found == env.end() ? type : resolve(*found->second, env);
        }
        if (type.kind != Kind::Reference) return type;
        if (type.key == catalogue::text_key) return text_;
        if (type.key == catalogue::list_key) {
            lists_.push_back(TypeDescription::list_of(type.generics.front().type.front()));
            return lists_.back();
        }
        if (type.key == catalogue::channel_key || type.key == catalogue::json_value_key) return type;
        if (type.inline_reference && !type.items.empty()) return type.items.front();
        const auto* record = registry_.find(type.key);
        return record ? record->definition : type;
    }

    // A valid value; the `countdown`-th word (from 0) is replaced by an unknown one, after
    // which countdown is -1. Optional members, list elements and map entries are there only
    // when `full`, so that a plain valid value holds only what must be read.
    std::string build(const TypeDescription& type, const Env& outer, int& countdown, bool full, int depth) {
        Env env = env_of(type, outer);
        const auto& t = resolve(type, env);
        if (depth > 12) return "null";
        auto word = [&](std::string_view name) {
            if (countdown == 0) {
                countdown = -1;
                return std::string(unknown_word);
            }
            if (countdown > 0) --countdown;
            return std::string(name);
        };
        switch (t.kind) {
            case Kind::Primitive:
                switch (t.primitive) {
                    case Primitive::Str: return "\"a\"";
                    case Primitive::Char: return "\"a\"";
                    case Primitive::Bool: return "false";
                    default: return "0";
                }
            case Kind::Nullable:
                return full ? build(t.items.front(), env, countdown, full, depth + 1) : "null";
            case Kind::List: {
                std::string out = "[";
                for (std::uint32_t i = 0; i < t.length.value_or(full ? 1 : 0); ++i)
                    out += (i ? "," : "") + build(t.items.front(), env, countdown, full, depth + 1);
                return out + "]";
            }
            case Kind::Map:
                return full ? "{\"a\":" + build(t.items.back(), env, countdown, full, depth + 1) + "}" : "{}";
            case Kind::Tuple: {
                if (t.items.empty()) return "null";
                std::string out = "[";
                for (std::size_t i = 0; i < t.items.size(); ++i)
                    out += (i ? "," : "") + build(t.items[i], env, countdown, full, depth + 1);
                return out + "]";
            }
            case Kind::Struct:
                return members(t.fields, env, countdown, full, depth, "");
            case Kind::Enum: {
                const auto& variant = t.variants.front();
                if (t.tag.empty()) return json_text(word(variant.name));
                return members(variant.fields, env, countdown, full, depth, json_text(t.tag) + ":" + json_text(word(variant.name)));
            }
            case Kind::Reference:
                if (t.key == catalogue::channel_key) return json_text("__CHANNEL__:" + std::to_string(channel_id));
                return "null";
            case Kind::Intersection:
            case Kind::Generic:
                return "null";
        }
        return "null";
    }

    std::string members(const std::vector<catalogue::FieldDescription>& fields, const Env& env, int& countdown, bool full,
                        int depth, std::string first) {
        bool any = !first.empty();
        std::string out = "{" + first;
        for (const auto& field : fields) {
            if (field.skipped || (!full && (field.optional || field.type.front().kind == Kind::Nullable))) continue;
            out += (any ? "," : "") + json_text(field.name) + ":" + build(field.type.front(), env, countdown, full, depth + 1);
            any = true;
        }
        return out + "}";
    }

    const catalogue::TypeRegistry& registry_;
    TypeDescription text_ = TypeDescription::primitive_of(Primitive::Str);
    std::deque<TypeDescription> lists_;
};

struct Case {
    std::string command;
    std::string args;
    std::string key;
    std::string kind;  // "missing", "wrong type", "repeated", "unknown word"
    // The refusal: exactly this text, or starting with it when `start_only`.
    std::string refusal;
    bool start_only = false;
};

std::string refusal_prefix(std::string_view key, std::string_view command) {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

std::vector<Case> cases_for(const catalogue::CommandEntry& entry, Values& values) {
    std::vector<Case> cases;
    std::string command(entry.name);
    struct Argument {
        std::string key;
        const TypeDescription* type;
        std::string valid;
        bool required;
    };
    std::vector<Argument> arguments;
    for (const auto& argument : entry.arguments)
        arguments.push_back({catalogue::page_key(argument.name), &argument.type, values.valid(argument.type),
                             argument.type.kind != Kind::Nullable});
    // The arguments object with argument `at` given as `replacement` (left out when empty).
    auto object = [&](std::size_t at, const std::string& replacement, bool twice = false) {
        std::string out = "{";
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            const std::string& value = i == at ? replacement : arguments[i].valid;
            if (value.empty()) continue;
            if (out.size() > 1) out += ",";
            out += json_text(arguments[i].key) + ":" + value;
            if (i == at && twice) out += "," + json_text(arguments[i].key) + ":" + value;
        }
        return out + "}";
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        auto prefix = refusal_prefix(argument.key, command);
        if (argument.required)
            cases.push_back({command, object(i, ""), argument.key, "missing",
                             prefix + "command " + command + " missing required key " + argument.key});
        for (const auto& wrong : values.wrong(*argument.type))
            cases.push_back({command, object(i, wrong.json), argument.key, "wrong type",
                             prefix + wrong.refusal_start, true});
        cases.push_back({command, object(i, argument.valid, true), argument.key, "repeated",
                         prefix + "duplicate field `" + argument.key + "`"});
        for (int word = 0;; ++word) {
            auto poisoned = values.with_unknown_word(*argument.type, word);
            if (poisoned.empty()) break;
            cases.push_back({command, object(i, poisoned), argument.key, "unknown word",
                             prefix + "unknown variant `" + std::string(unknown_word) + "`, expected ", true});
        }
    }
    return cases;
}

// Every path below `root` with its size, to see that nothing was written.
std::map<std::string, std::uintmax_t> listing(const fs::path& root) {
    std::map<std::string, std::uintmax_t> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        found[it->path().string()] = it->is_regular_file() ? it->file_size() : 0;
    return found;
}

TEST(BadArguments, EveryCommandWithABodyRefusesThemExactly) {
    zr_testkit::TempDataDir data;
    auto runtime = zr_rt::Runtime::create({2, 8 * 1024 * 1024, 1});
    ASSERT_TRUE(runtime);

    // The handler start-up gives the shell (the guard around the dispatcher of the launcher's
    // command table); the dispatcher here only tells which commands have a body.
    auto handlers = dispatch::launcher_command_handlers();
    auto dispatcher = std::make_shared<const dispatch::Dispatcher>(handlers, (*runtime)->executor());
    auto handler = dispatch::make_invoke_handler((*runtime)->executor(), handlers);

    catalogue::TypeRegistry registry;
    auto entries = catalogue::command_catalogue(registry);
    Values values(registry);
    std::set<std::string_view> catalogued;
    for (const auto& entry : entries) catalogued.insert(entry.name);
    for (const auto& body : handlers) EXPECT_TRUE(catalogued.contains(body.name)) << body.name << " has a body but no entry";

#ifdef ZR_BAD_INPUT_PAGE_ROAD
    // The web view keeps caches of its own in the home folder: only the data folder counts.
    const auto watched = data.data_dir();
#else
    const auto watched = data.root();
#endif
    auto before = listing(watched);
    std::size_t commands = 0, without_arguments = 0, ran = 0, own_errors = 0;
    std::map<std::string, std::size_t> by_kind;
    std::vector<std::shared_ptr<RecordingInvoke>> calls;
    for (const auto& entry : entries) {
        if (dispatcher->find(entry.name) == nullptr) continue;
        ++commands;
        if (entry.arguments.empty()) ++without_arguments;
        for (const auto& c : cases_for(entry, values)) {
            SCOPED_TRACE(c.command + " " + c.kind + ": " + c.args);
#ifdef ZR_BAD_INPUT_PAGE_ROAD
            // From a page in a real web view, through the shell: the page makes the channel.
            std::string args = c.args;
            const std::string channel = json_text("__CHANNEL__:" + std::to_string(channel_id));
            for (auto at = args.find(channel); at != std::string::npos; at = args.find(channel))
                args.replace(at, channel.size(), "$channel");
            auto page_answer = zr_testkit::page_call(c.command, args);
            ++ran;
            ++by_kind[c.kind];
            EXPECT_FALSE(page_answer.ok) << page_answer.value;
            const std::string answer_json = page_answer.value;
#else
            auto call = std::make_shared<RecordingInvoke>(c.command, c.args, "main");
            call->add_channel(channel_id);
            handler(call);
            ASSERT_TRUE(call->wait(std::chrono::seconds(5))) << "no answer";
            ++ran;
            ++by_kind[c.kind];
            calls.push_back(call);
            EXPECT_EQ(call->outcome(), RecordingInvoke::Outcome::Rejected) << call->answer_json();
            const std::string answer_json = call->answer_json();
#endif
            auto answer = zr_json::parse_strict(answer_json);
            ASSERT_TRUE(answer) << answer_json;
            if (answer->is_object()) {
                ++own_errors;  // the command's own error
                continue;
            }
            ASSERT_TRUE(answer->is_string()) << answer_json;
            const auto& text = answer->get_ref<const std::string&>();
            if (c.start_only)
                EXPECT_TRUE(text.starts_with(c.refusal)) << text << "\n  expected the start: " << c.refusal;
            else
                EXPECT_EQ(text, c.refusal);
        }
    }
    // Late second answers and late writes of asynchronous bodies would show here.
    (*runtime)->shutdown();
    for (const auto& call : calls) EXPECT_EQ(call->answer_count(), 1) << call->command() << " " << call->args_json();
    EXPECT_EQ(listing(watched), before) << "a refused call wrote to the data folder";

    // The cases every catalogued command will get once its body lands: each is JSON, and
    // only the repeated keys make the strict parser refuse it.
    std::size_t waiting = 0;
    std::map<std::string, std::size_t> waiting_by_kind;
    for (const auto& entry : entries) {
        if (dispatcher->find(entry.name) != nullptr) continue;
        for (const auto& c : cases_for(entry, values)) {
            ++waiting;
            ++waiting_by_kind[c.kind];
            auto parsed = zr_json::parse_strict(c.args);
            EXPECT_EQ(parsed.has_value(), c.kind != "repeated") << c.command << " " << c.kind << ": " << c.args;
        }
    }

    std::printf("bad arguments: %zu catalogued commands, %zu with a body (%zu take no arguments), %zu cases:",
                entries.size(), commands, without_arguments, ran);
    for (const auto& [kind, count] : by_kind) std::printf(" %s %zu,", kind.c_str(), count);
    std::printf(" answered with the command's own error %zu; %zu more cases wait for %zu bodies:", own_errors, waiting,
                entries.size() - commands);
    for (const auto& [kind, count] : waiting_by_kind) std::printf(" %s %zu,", kind.c_str(), count);
    std::printf("\n");
    EXPECT_GT(ran, 0u);
}

}  // namespace
