#include "startup/keyring.hpp"

#include <boost/asio/post.hpp>

#include <thread>

#include "state/app_state.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::startup::keyring {

void choose_secret_store(std::shared_ptr<state::AppState> state, std::string service) {
    auto work = [state = std::move(state), service = std::move(service)]() mutable {
        const auto started = std::chrono::steady_clock::now();
        auto store = state::desktop_keychain_store(std::move(service));
        const bool found = store != nullptr;
        state->choose_secret_store(std::move(store));
        ZR_DEBUG("zorvanta_launcher_lib::state", "keyring probed", {"usable", found},
                 {"ms", std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()});
    };
    if (auto runtime = zr_rt::current())
        boost::asio::post(runtime->blocking_executor(), std::move(work));
    else
        std::thread(std::move(work)).detach();
}

}  // namespace zorvanta_launcher_lib::startup::keyring
