#include "zr_mc/launch/command.hpp"

#include "text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/hash.hpp"

#include <algorithm>

namespace zr_mc::launch::command {

namespace fs = std::filesystem;
namespace model = version::model;
namespace rules = version::rules;

namespace {

constexpr std::string_view log_target = "zr_mc::launch::command";
constexpr std::string_view multiplayer_feature = "is_quick_play_multiplayer";

// Paths enter arguments as UTF-8; bytes that are not UTF-8 become U+FFFD.
std::string path_text(const fs::path& path) { return text::replace_invalid_utf8(path.native()); }

// The words of a text split at Unicode white space, empty words dropped.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    for (std::size_t at = 0; at < text.size();) {
        auto [c, length] = text::decode(text, at);
        if (text::is_space(c)) {
            if (!current.empty())
                out.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.substr(at, length));
        }
        at += length;
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

model::Argument ruled(std::string value, std::string os_name, std::string arch) {
    model::OsRule os;
    if (!os_name.empty())
        os.name = std::move(os_name);
    if (!arch.empty())
        os.arch = std::move(arch);
    model::Rule rule;
    rule.os = std::move(os);
    model::ConditionalArgument argument;
    argument.rules.push_back(std::move(rule));
    argument.value.texts.push_back(std::move(value));
    argument.value.single = true;
    return argument;
}

// The option a downloaded JVM argument may not carry, if it carries one. The first five run a
// command or load an agent; -Xrun loads a native agent the old way; an options file or
// "@file" would bring in further options unseen.
std::optional<std::string_view> forbidden_option(std::string_view argument) {
    constexpr std::string_view refused[] = {"-XX:OnError=",       "-XX:OnOutOfMemoryError=", "-javaagent:",
                                            "-agentpath:",        "-agentlib:",              "-Xrun",
                                            "-XX:VMOptionsFile=", "-XX:Flags=",              "@"};
    for (auto prefix : refused)
        if (argument.starts_with(prefix))
            return prefix;
    return std::nullopt;
}

// Version-file arguments pass here: a forbidden one is left out with a warning that names only
// the option (its value may hold anything, a filled-in secret included).
void append_downloaded_jvm_argument(std::vector<std::string>& args, std::string argument,
                                    std::string_view version_id) {
    if (auto option = forbidden_option(argument)) {
        ZR_WARN(log_target, "a JVM argument of the version file was left out", {"version", std::string(version_id)},
                {"option", std::string(*option)});
        return;
    }
    args.push_back(std::move(argument));
}

}  // namespace

PreparedGame prepared_game(const install::InstallOutcome& outcome) {
    PreparedGame prepared;
    prepared.os = outcome.platform;
    prepared.classpath = outcome.class_path;
    prepared.natives_dir = outcome.natives_dir;
    prepared.assets.asset_index = outcome.asset_layout.index_id;
    prepared.assets.assets_root = outcome.asset_layout.assets_dir;
    prepared.assets.virtual_dir = outcome.asset_layout.virtual_dir;
    switch (outcome.asset_layout.mode) {
        case install::assets::LegacyMode::None: prepared.assets.layout = AssetLayout::Standard; break;
        case install::assets::LegacyMode::Virtual: prepared.assets.layout = AssetLayout::Virtual; break;
        case install::assets::LegacyMode::Resources: prepared.assets.layout = AssetLayout::MapToResources; break;
    }
    prepared.log_config = outcome.logging_config;
    return prepared;
}

std::set<std::string> rule_feature_names(const std::vector<model::Argument>& arguments) {
    std::set<std::string> names;
    for (const auto& argument : arguments)
        if (const auto* conditional = std::get_if<model::ConditionalArgument>(&argument))
            for (const auto& rule : conditional->rules)
                if (rule.features)
                    for (const auto& [name, value] : *rule.features)
                        names.insert(name);
    return names;
}

bool version_supports_quick_play(const model::VersionJson& version) {
    return version.arguments && rule_feature_names(version.arguments->game).contains(std::string(multiplayer_feature));
}

std::vector<std::string> evaluate_arguments(const std::vector<model::Argument>& arguments, const rules::Platform& os,
                                            const rules::RuleFeatures& features) {
    std::vector<std::string> out;
    for (const auto& argument : arguments) {
        if (const auto* plain = std::get_if<std::string>(&argument)) {
            out.push_back(*plain);
            continue;
        }
        const auto& conditional = std::get<model::ConditionalArgument>(argument);
        if (rules::rules_allow(conditional.rules, os, features))
            out.insert(out.end(), conditional.value.texts.begin(), conditional.value.texts.end());
    }
    return out;
}

std::vector<model::Argument> default_jvm_arguments() {
    std::vector<model::Argument> list;
    list.push_back(ruled("-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump",
                         "windows", ""));
    list.push_back(ruled("-Xss1M", "", "x86"));
    for (const char* plain : {"-Djava.library.path=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
                              "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}"})
        list.emplace_back(std::string(plain));
    return list;
}

std::string substitute_placeholders(std::string_view template_text, const PlaceholderTable& table) {
    std::string out;
    out.reserve(template_text.size());
    std::size_t at = 0;
    while (at < template_text.size()) {
        auto open = template_text.find("${", at);
        if (open == std::string_view::npos)
            break;
        out.append(template_text.substr(at, open - at));
        auto close = template_text.find('}', open + 2);
        if (close == std::string_view::npos) {
            at = open;
            break;
        }
        auto name = template_text.substr(open + 2, close - open - 2);
        if (auto found = table.find(std::string(name)); found != table.end())
            out.append(found->second);
        else
            out.append(template_text.substr(open, close + 1 - open));
        at = close + 1;
    }
    if (at < template_text.size())
        out.append(template_text.substr(at));
    return out;
}

std::vector<std::string> split_arguments(std::string_view text) {
    std::vector<std::string> out;
    std::string current;
    bool started = false;
    char quote = 0;  // the quote that is open, if any
    for (std::size_t at = 0; at < text.size();) {
        auto [c, length] = text::decode(text, at);
        if (c == U'\\' && quote != '\'' && at + 1 < text.size() && text[at + 1] == '"') {
            current.push_back('"');
            started = true;
            at += 2;
            continue;
        }
        if (quote != 0) {
            if (c == static_cast<char32_t>(quote))
                quote = 0;
            else
                current.append(text.substr(at, length));
        } else if (c == U'"' || c == U'\'') {
            quote = static_cast<char>(c);
            started = true;
        } else if (text::is_space(c)) {
            if (started)
                out.push_back(std::move(current));
            current.clear();
            started = false;
        } else {
            current.append(text.substr(at, length));
            started = true;
        }
        at += length;
    }
    if (started)
        out.push_back(std::move(current));
    return out;
}

fs::path game_assets_dir(const PreparedAssets& assets, const fs::path& game_dir) {
    switch (assets.layout) {
        case AssetLayout::Standard: return assets.assets_root;
        case AssetLayout::Virtual: return assets.virtual_dir.value_or(assets.assets_root);
        case AssetLayout::MapToResources: return game_dir / "resources";
    }
    return assets.assets_root;
}

std::string quick_play_address(std::string_view host, std::optional<std::uint16_t> port) {
    std::string out;
    if (host.find(':') != std::string_view::npos && !host.starts_with('['))
        out = "[" + std::string(host) + "]";
    else
        out = std::string(host);
    if (port)
        out += ":" + std::to_string(*port);
    return out;
}

std::string quick_play_log_form(const QuickPlay& choice) {
    auto quoted = [](std::string_view text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                out.push_back('\\');
            out.push_back(c);
        }
        return out + "\"";
    };
    if (const auto* server = std::get_if<QuickPlay::Multiplayer>(&choice.value))
        return "Multiplayer { host: " + quoted(server->host) +
               ", port: " + (server->port ? std::to_string(*server->port) : std::string("none")) + " }";
    if (const auto* world = std::get_if<QuickPlay::Singleplayer>(&choice.value))
        return "Singleplayer { world: " + quoted(world->world) + " }";
    return "Realms { realm_id: " + quoted(std::get<QuickPlay::Realms>(choice.value).realm_id) + " }";
}

bool is_forbidden_downloaded_jvm_argument(std::string_view argument) { return forbidden_option(argument).has_value(); }

std::expected<GameCommand, Error> build_game_arguments(const fs::path& root, const model::VersionJson& version,
                                                       const PreparedGame& prepared, const GameSession& session,
                                                       const LaunchOptions& options) {
    if (text::is_blank(session.player_name))
        return std::unexpected(Error::invalid_data("player name is empty"));
    // The game opens saves/<world>: the name must stay one folder of it.
    if (const auto* world = options.quick_play ? std::get_if<QuickPlay::Singleplayer>(&options.quick_play->value)
                                               : nullptr) {
        if (auto checked = check_component(world->world); !checked)
            return std::unexpected(checked.error());
    }

    const bool quick_play_supported = version_supports_quick_play(version);
    const bool custom_resolution =
        options.width && options.height && *options.width != 0 && *options.height != 0 && !options.fullscreen;
    rules::RuleFeatures features;
    features.is_demo_user = options.demo;
    features.has_custom_resolution = custom_resolution;
    features.has_quick_plays_support = quick_play_supported;
    if (quick_play_supported && options.quick_play) {
        const auto& choice = options.quick_play->value;
        features.is_quick_play_multiplayer = std::holds_alternative<QuickPlay::Multiplayer>(choice);
        features.is_quick_play_singleplayer = std::holds_alternative<QuickPlay::Singleplayer>(choice);
        features.is_quick_play_realms = std::holds_alternative<QuickPlay::Realms>(choice);
    }

    const std::string separator = prepared.os.os == rules::OsKind::Windows ? ";" : ":";
    std::string classpath;
    for (std::size_t i = 0; i < prepared.classpath.size(); ++i)
        classpath += (i == 0 ? "" : separator) + path_text(prepared.classpath[i]);
    const auto uuid = zr_net::hash::hex_text(session.uuid);
    const bool no_session = session.offline || session.access_token.empty();

    PlaceholderTable table;
    table.emplace("auth_player_name", session.player_name);
    table.emplace("version_name", version.id);
    table.emplace("game_directory", path_text(options.game_dir));
    table.emplace("assets_root", path_text(prepared.assets.assets_root));
    table.emplace("game_assets", path_text(game_assets_dir(prepared.assets, options.game_dir)));
    table.emplace("assets_index_name", prepared.assets.asset_index);
    table.emplace("auth_uuid", uuid);
    table.emplace("auth_access_token", session.access_token);
    table.emplace("auth_session", no_session ? std::string("-") : "token:" + session.access_token + ":" + uuid);
    table.emplace("clientid", session.client_id.value_or(""));
    table.emplace("auth_xuid", session.xuid.value_or(""));
    table.emplace("user_type", session.offline ? "legacy" : "msa");
    table.emplace("version_type", version.type.value_or(""));
    table.emplace("resolution_width", custom_resolution ? std::to_string(*options.width) : "854");
    table.emplace("resolution_height", custom_resolution ? std::to_string(*options.height) : "480");
    table.emplace("natives_directory", path_text(prepared.natives_dir));
    table.emplace("launcher_name", options.launcher_name);
    table.emplace("launcher_version", options.launcher_version);
    table.emplace("classpath", classpath);
    table.emplace("classpath_separator", separator);
    table.emplace("library_directory", path_text(root / "libraries"));
    table.emplace("user_properties", "{}");
    table.emplace("quickPlayPath", path_text(options.game_dir / "quickPlay" / "log.json"));
    if (options.quick_play) {
        std::visit(
            [&](const auto& choice) {
                using Choice = std::decay_t<decltype(choice)>;
                if constexpr (std::is_same_v<Choice, QuickPlay::Singleplayer>)
                    table.emplace("quickPlaySingleplayer", choice.world);
                else if constexpr (std::is_same_v<Choice, QuickPlay::Realms>)
                    table.emplace("quickPlayRealms", choice.realm_id);
                else
                    table.emplace("quickPlayMultiplayer", quick_play_address(choice.host, choice.port));
            },
            options.quick_play->value);
    }

    static const std::vector<model::Argument> no_arguments;
    const auto& version_jvm = version.arguments ? version.arguments->jvm : no_arguments;
    const auto& version_game = version.arguments ? version.arguments->game : no_arguments;

    auto jvm = evaluate_arguments(version_jvm, prepared.os, features);
    const bool places_classpath = std::any_of(jvm.begin(), jvm.end(), [](const std::string& argument) {
        return argument.find("${classpath}") != std::string::npos;
    });
    GameCommand command;
    auto& args = command.args;
    if (version.minecraft_arguments || !places_classpath)
        for (auto& argument : evaluate_arguments(default_jvm_arguments(), prepared.os, features))
            args.push_back(substitute_placeholders(argument, table));
    for (const auto& argument : jvm)
        append_downloaded_jvm_argument(args, substitute_placeholders(argument, table), version.id);
    for (const char* encoding : {"-Dstdout.encoding=UTF-8", "-Dstderr.encoding=UTF-8", "-Dsun.stdout.encoding=UTF-8",
                                 "-Dsun.stderr.encoding=UTF-8"})
        args.emplace_back(encoding);
    if (options.min_memory_mb && *options.min_memory_mb != 0)
        args.push_back("-Xms" + std::to_string(*options.min_memory_mb) + "M");
    if (options.max_memory_mb && *options.max_memory_mb != 0)
        args.push_back("-Xmx" + std::to_string(*options.max_memory_mb) + "M");
    command.user_jvm_start = args.size();
    for (auto& argument : split_arguments(options.jvm_args_text))
        args.push_back(std::move(argument));
    command.extra_jvm_start = args.size();
    args.insert(args.end(), options.extra_jvm_args.begin(), options.extra_jvm_args.end());
    if (version.logging && version.logging->client && version.logging->client->argument && prepared.log_config) {
        // Every "${path}", and nothing else, names the configuration file.
        std::string filled = *version.logging->client->argument;
        const auto config = path_text(*prepared.log_config);
        for (auto at = filled.find("${path}"); at != std::string::npos; at = filled.find("${path}", at + config.size()))
            filled.replace(at, 7, config);
        append_downloaded_jvm_argument(args, std::move(filled), version.id);
    }
    command.main_class_index = args.size();
    args.push_back(version.main_class.value_or(""));

    std::vector<std::string> game;
    if (version.minecraft_arguments)
        for (auto& word : words(*version.minecraft_arguments))
            game.push_back(substitute_placeholders(word, table));
    for (const auto& argument : evaluate_arguments(version_game, prepared.os, features))
        game.push_back(substitute_placeholders(argument, table));
    if (version.minecraft_arguments) {
        if (custom_resolution && !contains(game, "--width")) {
            game.insert(game.end(),
                        {"--width", std::to_string(*options.width), "--height", std::to_string(*options.height)});
        }
        if (options.demo && !contains(game, "--demo"))
            game.emplace_back("--demo");
    }
    if (options.fullscreen && !contains(game, "--fullscreen"))
        game.emplace_back("--fullscreen");
    if (options.quick_play && !quick_play_supported) {
        if (const auto* server = std::get_if<QuickPlay::Multiplayer>(&options.quick_play->value)) {
            game.insert(game.end(), {"--server", server->host, "--port", std::to_string(server->port.value_or(25565))});
        } else {
            ZR_WARN(log_target, "quick play is not supported by this version", {"version", version.id},
                    {"other", quick_play_log_form(*options.quick_play)});
        }
    }
    for (auto& argument : split_arguments(options.game_args_text))
        game.push_back(std::move(argument));
    args.insert(args.end(), std::make_move_iterator(game.begin()), std::make_move_iterator(game.end()));

    command.program = path_text(options.java);
    if (options.wrapper) {
        auto wrapper = split_arguments(*options.wrapper);
        if (!wrapper.empty()) {
            command.program = wrapper.front();
            std::vector<std::string> prefix(std::make_move_iterator(wrapper.begin() + 1),
                                            std::make_move_iterator(wrapper.end()));
            prefix.push_back(path_text(options.java));
            command.prefix_len = prefix.size();
            args.insert(args.begin(), std::make_move_iterator(prefix.begin()), std::make_move_iterator(prefix.end()));
        }
    }
    command.user_jvm_start += command.prefix_len;
    command.extra_jvm_start += command.prefix_len;
    command.main_class_index += command.prefix_len;

    if (session.access_token.size() >= 6)
        command.secrets.push_back(session.access_token);
    for (const auto& secret : options.extra_secrets)
        if (secret.size() >= 6)
            command.secrets.push_back(secret);
    command.working_dir = options.game_dir;
    command.env = options.env;
    return command;
}

}  // namespace zr_mc::launch::command
