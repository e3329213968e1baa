// The launcher's identity step as a debug build runs it, on its own: resolves the identity,
// applies the isolation check and prints the chosen data folder. The identity tests run it
// with the environment a developer might set.
#include <cstdio>

#include "startup/identity.hpp"

int main() {
    const auto& me = zorvanta_launcher_lib::identity::current();
    if (me.instance) zorvanta_launcher_lib::check_isolation();
    std::printf("%s\n", zorvanta_launcher_lib::data_dir().c_str());
    return 0;
}
