// Process entry of the launcher.
#include <csignal>
#include <string>
#include <vector>

#include "startup/run.hpp"

int main(int argc, char** argv) {
    // Writing to a closed pipe or socket must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv, argv + argc);
    zorvanta_launcher_lib::run(std::move(arguments));
}
