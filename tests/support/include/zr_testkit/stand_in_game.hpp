// The stand-in game: a small Java program (tests/support/stand_in_game) compiled with the
// system JDK's javac on first use, so that launch tests run a real JVM.
//
//   const auto& game = zr_testkit::stand_in_game();
//   // program: game.java; arguments: "-cp", game.classes, game.main_class, "print:hello", "exit:1"
#pragma once

#include <filesystem>
#include <string>

namespace zr_testkit {

struct StandInGame {
    std::filesystem::path java;     // the JDK's java
    std::filesystem::path classes;  // the compiled class's folder
    std::string main_class = "StandInGame";
};

// Compiled once per test process into a temporary folder removed at exit; throws
// std::runtime_error when javac fails.
const StandInGame& stand_in_game();

}  // namespace zr_testkit
