#include <zr_rt/channel.hpp>
#include <zr_rt/runtime.hpp>
#include <zr_rt/time.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;
using IntChannel = zr_rt::Channel<int>;

std::shared_ptr<zr_rt::Runtime> make_channel_runtime() {
    return *zr_rt::Runtime::create({.workers = 4, .blocking_threads = 2});
}

asio::awaitable<std::vector<int>> drain(std::shared_ptr<IntChannel> channel) {
    std::vector<int> values;
    while (auto value = co_await channel->receive())
        values.push_back(*value);
    co_return values;
}

asio::awaitable<void> produce(std::shared_ptr<IntChannel> channel, int producer, int count) {
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(co_await channel->send(producer * 1'000'000 + i));
}

TEST(Channel, ValuesSentBeforeCloseStillArrive) {
    auto runtime = make_channel_runtime();
    for (bool bounded : {true, false}) {
        SCOPED_TRACE(bounded ? "bounded" : "unbounded");
        auto channel = bounded ? IntChannel::bounded(runtime->executor(), 3) : IntChannel::unbounded(runtime->executor());
        EXPECT_TRUE(channel->try_send(1));
        EXPECT_TRUE(channel->try_send(2));
        EXPECT_TRUE(channel->try_send(3));
        EXPECT_EQ(channel->try_send(4), !bounded);  // a bounded channel is full
        channel->close();
        EXPECT_TRUE(channel->closed());
        EXPECT_FALSE(channel->try_send(5));
        EXPECT_FALSE(zr_rt::block_on(*runtime, channel->send(6)));
        auto expected = bounded ? std::vector<int>{1, 2, 3} : std::vector<int>{1, 2, 3, 4};
        EXPECT_EQ(zr_rt::block_on(*runtime, drain(channel)), expected);
        EXPECT_EQ(zr_rt::block_on(*runtime, channel->receive()), std::nullopt);
    }
}

TEST(Channel, ManyProducersAndConsumersKeepEachProducersOrder) {
    auto runtime = make_channel_runtime();
    for (std::size_t capacity : {std::size_t{1}, std::size_t{16}, std::size_t{0}}) {
        SCOPED_TRACE(capacity);
        auto channel = capacity ? IntChannel::bounded(runtime->executor(), capacity) : IntChannel::unbounded(runtime->executor());
        constexpr int producers = 4, count = 2000;
        std::vector<zr_rt::JoinHandle<std::vector<int>>> consumers;
        for (int i = 0; i < 3; ++i)
            consumers.push_back(zr_rt::spawn(runtime->executor(), drain(channel), "consumer"));
        std::vector<zr_rt::JoinHandle<void>> senders;
        for (int p = 0; p < producers; ++p)
            senders.push_back(zr_rt::spawn(runtime->executor(), produce(channel, p, count), "producer"));
        for (auto& sender : senders)
            EXPECT_TRUE(zr_rt::block_on(*runtime, sender.join()));
        channel->close();
        std::map<int, int> next;  // producer -> the next index expected from it
        std::size_t total = 0;
        for (auto& consumer : consumers) {
            auto values = zr_rt::block_on(*runtime, consumer.join());
            ASSERT_TRUE(values);
            std::map<int, int> last;
            for (int value : *values) {
                const int producer = value / 1'000'000, index = value % 1'000'000;
                // Each consumer sees every producer's values in increasing order.
                EXPECT_GT(index, last.contains(producer) ? last[producer] : -1);
                last[producer] = index;
            }
            total += values->size();
        }
        EXPECT_EQ(total, std::size_t{producers * count});
    }
}

TEST(Channel, CloseWakesWaitingSendersAndReceivers) {
    auto runtime = make_channel_runtime();
    auto empty = IntChannel::bounded(runtime->executor(), 1);
    auto receiver = zr_rt::spawn(runtime->executor(), empty->receive(), "receiver");
    auto full = IntChannel::bounded(runtime->executor(), 1);
    EXPECT_TRUE(full->try_send(1));
    auto sender = zr_rt::spawn(runtime->executor(), full->send(2), "sender");
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(receiver.finished());
    EXPECT_FALSE(sender.finished());
    empty->close();
    full->close();
    EXPECT_EQ(zr_rt::block_on(*runtime, receiver.join()), std::optional<std::optional<int>>(std::in_place, std::nullopt));
    EXPECT_EQ(zr_rt::block_on(*runtime, sender.join()), std::optional<bool>(false));
    EXPECT_EQ(zr_rt::block_on(*runtime, drain(full)), std::vector<int>{1});
}

TEST(Channel, CancelledReceiverDoesNotSwallowAValue) {
    auto runtime = make_channel_runtime();
    auto channel = IntChannel::unbounded(runtime->executor());
    auto cancelled = zr_rt::spawn(runtime->executor(), channel->receive(), "cancelled");
    auto patient = zr_rt::spawn(runtime->executor(), channel->receive(), "patient");
    std::this_thread::sleep_for(10ms);
    cancelled.cancel();
    EXPECT_EQ(zr_rt::block_on(*runtime, cancelled.join()), std::nullopt);
    EXPECT_TRUE(channel->try_send(9));
    EXPECT_EQ(zr_rt::block_on(*runtime, zr_rt::timeout(2s, patient.join())),
              std::optional<std::optional<std::optional<int>>>(std::in_place, std::in_place, 9));
}

}  // namespace
