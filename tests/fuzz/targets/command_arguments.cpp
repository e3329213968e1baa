// A page call's arguments text as the dispatcher's thunks read it: whatever the bytes, each
// key is taken or refused, and the call is answered at most once.
#include <memory>

#include "dispatch/arguments.hpp"
#include "fuzz_support.hpp"
#include "zr_shell/testing/recording_invoke.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using zorvanta_launcher_lib::dispatch::Arguments;
    auto call = std::make_shared<zr_shell::testing::RecordingInvoke>("fuzz_command", std::string(zr_fuzz::text_of(data, size)));
    call->add_channel(1);
    zorvanta_launcher_lib::dispatch::Call shared = call;
    {
        Arguments arguments(shared, "fuzz_command");
        for (auto key : {"title", "id", "a"}) {
            if (arguments.failed()) break;
            (void)arguments.optional(key);
        }
        if (!arguments.failed()) (void)arguments.required("title");
        if (!arguments.failed()) (void)arguments.channel("onStep");
        ZR_FUZZ_CHECK(arguments.failed() == (call->answer_count() == 1));
    }
    ZR_FUZZ_CHECK(call->answer_count() <= 1);
    return 0;
}
