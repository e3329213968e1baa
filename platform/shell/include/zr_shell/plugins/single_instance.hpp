// One launcher per user: a second start hands its arguments and working folder to the
// running one over a local socket in the user's runtime folder, then ends.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr_shell {
class App;
}

namespace zr_shell::plugins {

struct HandOver {
    std::vector<std::string> args;  // the second process's arguments, its own path first
    std::string cwd;
};

class SingleInstance {
public:
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Outcome { First, HandedOver, Failed };
    struct Claim {
        Outcome outcome;
        std::unique_ptr<SingleInstance> guard;  // only for First
        std::string error;                      // only for Failed
    };
    // Takes the lock of `identifier`, or, when another process holds it, hands `args` and
    // `cwd` to that process. `folder` defaults to the user's runtime folder.
    static Claim claim(std::string_view identifier, const std::vector<std::string>& args, const std::string& cwd,
                       std::filesystem::path folder = {});

    // Starts serving hand-overs on the main loop; `handler` runs on the main thread. The lock
    // and socket are released at the application's teardown.
    void serve(App& app, std::function<void(const HandOver&)> handler);
    // Releases the lock and the socket now (before a relaunch).
    void release();

    const std::filesystem::path& socket_path() const;

private:
    SingleInstance() = default;
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace zr_shell::plugins
