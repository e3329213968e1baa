// Test doubles of the page call and its channels, so that code handling page calls can be
// tested without a window or a web view.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_shell/ipc.hpp"

namespace zr_shell::testing {

// Records what is sent on a channel.
class RecordingChannel final : public ChannelSender {
public:
    explicit RecordingChannel(std::uint64_t id) : id_(id) {}

    std::uint64_t id() const override { return id_; }
    bool send(std::string json) override {
        std::lock_guard lock(mutex_);
        if (ended_ || closed_)
            return false;
        messages_.push_back(std::move(json));
        return true;
    }
    void end() override {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }

    // Makes every later send fail, as when the page went away.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    bool ended() const {
        std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    std::uint64_t id_;
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
    bool ended_ = false;
    bool closed_ = false;
};

// Records the one answer of a page call. Answering twice is recorded as a fault
// (`answer_count() > 1`), so tests can check the exactly-once rule.
class RecordingInvoke final : public Invoke {
public:
    enum class Outcome { Resolved, Rejected };

    RecordingInvoke(std::string command, std::string args_json, std::string window_label = "main")
        : command_(std::move(command)), args_(std::move(args_json)), label_(std::move(window_label)) {}

    std::string_view command() const override { return command_; }
    std::string_view args_json() const override { return args_; }
    std::string_view window_label() const override { return label_; }

    // Makes channel `id` available to the call, as the page would by passing it as an argument.
    std::shared_ptr<RecordingChannel> add_channel(std::uint64_t id) {
        auto channel = std::make_shared<RecordingChannel>(id);
        std::lock_guard lock(mutex_);
        channels_[id] = channel;
        return channel;
    }
    std::shared_ptr<ChannelSender> channel(std::uint64_t id) override {
        std::lock_guard lock(mutex_);
        auto found = channels_.find(id);
        return found == channels_.end() ? nullptr : found->second;
    }

    void resolve(std::string json) override { answer(Outcome::Resolved, std::move(json)); }
    void reject(std::string json) override { answer(Outcome::Rejected, std::move(json)); }

    // The answer, once given.
    std::optional<Outcome> outcome() const {
        std::lock_guard lock(mutex_);
        return outcome_;
    }
    std::string answer_json() const {
        std::lock_guard lock(mutex_);
        return json_;
    }
    int answer_count() const {
        std::lock_guard lock(mutex_);
        return count_;
    }
    // Waits for the answer of an asynchronous command; false when none came in time.
    template <class Duration>
    bool wait(Duration timeout) const {
        std::unique_lock lock(mutex_);
        return answered_.wait_for(lock, timeout, [&] { return count_ > 0; });
    }

private:
    void answer(Outcome outcome, std::string json) {
        {
            std::lock_guard lock(mutex_);
            ++count_;
            if (count_ == 1) {
                outcome_ = outcome;
                json_ = std::move(json);
            }
        }
        answered_.notify_all();
    }

    std::string command_;
    std::string args_;
    std::string label_;
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::map<std::uint64_t, std::shared_ptr<RecordingChannel>> channels_;
    std::optional<Outcome> outcome_;
    std::string json_;
    int count_ = 0;
};

}  // namespace zr_shell::testing
