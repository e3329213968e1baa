#include "startup/logging.hpp"

#include <chrono>
#include <stdexcept>

#include "support.hpp"
#include "zr_rt/runtime.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;

TEST(PanicHook, APanickingTaskIsLoggedAndRecorded) {
    auto capture = LogCapture::install("info");
    std::string recorded;
    std::mutex mutex;
    logging::install_panic_hook([&](std::string_view what) {
        std::lock_guard lock(mutex);
        recorded = std::string(what);
    });
    auto runtime = *zr_rt::Runtime::create({1, 8 * 1024 * 1024, 1});
    auto task = zr_rt::spawn(runtime->executor(), []() -> boost::asio::awaitable<void> {
        throw std::runtime_error("index out of range");
        co_return;
    }(), "broken task");
    EXPECT_FALSE(zr_rt::block_on(*runtime, task.join()));
    EXPECT_TRUE(capture->contains("ERROR zorvanta_launcher_lib: the launcher panicked panic=\"index out of range\""));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(recorded, "index out of range");
    }
    zr_rt::set_panic_hook({});
    zr_log::set_sink(nullptr);
}

}  // namespace
