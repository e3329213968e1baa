// A downloaded version file (or any text) through the game's command line: the builder never
// crashes, keeps its indices inside the arguments, and lets no forbidden JVM option of the
// file through; the free-text splitter, the placeholder filler and the cache's training count
// take any text.
#include "fuzz_support.hpp"
#include "zr_mc/launch/aot.hpp"
#include "zr_mc/launch/command.hpp"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr_mc::launch::command;
    auto text = zr_fuzz::text_of(data, size);
    (void)split_arguments(text);
    (void)substitute_placeholders(text, PlaceholderTable{{"a", "${a}"}, {"", "x"}});
    (void)zr_mc::launch::aot::parse_tries(text);
    (void)zr_mc::launch::aot::split_classpath(text);

    auto version = zr_mc::version::model::parse_version_json(text, "fuzz.json");
    if (!version)
        return 0;
    PreparedGame game;
    game.classpath = {"/s/a.jar", "/s/v.jar"};
    game.natives_dir = "/n";
    game.log_config = "/s/log.xml";
    GameSession session;
    session.player_name = "Ali";
    session.access_token = "secret-token";
    LaunchOptions options;
    options.java = "/j/bin/java";
    options.game_dir = "/g";
    options.wrapper = "gamemoderun";
    options.jvm_args_text = "-Xss2M";
    options.quick_play = QuickPlay{QuickPlay::Multiplayer{"::1", 25565}};
    auto command = build_game_arguments("/s", *version, game, session, options);
    ZR_FUZZ_CHECK(command.has_value());
    ZR_FUZZ_CHECK(command->prefix_len <= command->user_jvm_start);
    ZR_FUZZ_CHECK(command->user_jvm_start <= command->extra_jvm_start);
    ZR_FUZZ_CHECK(command->extra_jvm_start <= command->main_class_index);
    ZR_FUZZ_CHECK(command->main_class_index < command->args.size());
    for (std::size_t i = command->prefix_len; i < command->main_class_index; ++i)
        ZR_FUZZ_CHECK(i == command->user_jvm_start || !is_forbidden_downloaded_jvm_argument(command->args[i]));
    return 0;
}
