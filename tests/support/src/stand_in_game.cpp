#include "zr_testkit/stand_in_game.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace zr_testkit {

namespace {

// Runs a program with these arguments and gives its exit code (-1 when it could not run).
int run(const std::vector<std::string>& command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& part : command) argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

StandInGame compile() {
    const auto jdk = std::filesystem::canonical("/usr/lib/jvm/default-java");
    std::string pattern = (std::filesystem::temp_directory_path() / "zr-stand-in-game-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the stand-in game");
    StandInGame game{jdk / "bin" / "java", pattern};
    // Kept apart from `game`, which is gone by the time exit handlers run.
    static const std::string* folder = new std::string(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(*folder, ignored);
    });
    if (run({(jdk / "bin" / "javac").string(), "-d", game.classes.string(), ZR_STAND_IN_GAME_SOURCE}) != 0)
        throw std::runtime_error("javac could not compile the stand-in game");
    return game;
}

}  // namespace

const StandInGame& stand_in_game() {
    static const StandInGame game = compile();
    return game;
}

}  // namespace zr_testkit
