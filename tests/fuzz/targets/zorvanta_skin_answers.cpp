// The community skin service's answers: the state, a job answer, the link check, an error body
// and the presence connection's skin-service message are read or refused without a fault.
#include "fuzz_support.hpp"
#include "zr_social/minecraft/wire.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = zr_fuzz::text_of(data, size);
    namespace wire = zr_social::minecraft::wire;
    if (auto state = wire::read_state(text); state && state->skin && state->skin->texture)
        ZR_FUZZ_CHECK(!state->skin->texture->empty() && state->skin->texture->size() <= 128);
    (void)wire::read_job_answer_text(text);
    if (auto check = wire::read_link_check(text)) ZR_FUZZ_CHECK(check->link || check->job);
    if (auto message = wire::read_mc_message_text(text); message && message->skin && message->skin->texture)
        ZR_FUZZ_CHECK(!message->skin->texture->empty() && message->skin->texture->size() <= 128);
    // The body doubles as a retry-after header: a header that counts is bounded by a day.
    auto error = wire::error_from_answer(429, "", std::string(text.substr(0, 32)));
    ZR_FUZZ_CHECK(error.status == 429 && error.code.empty());
    if (error.retry_after) ZR_FUZZ_CHECK(*error.retry_after <= 86'400);
    (void)wire::error_from_answer(409, text, std::nullopt);
    return 0;
}
