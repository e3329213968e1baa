// A page call for tests: records its one answer and the messages of its channels.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "zr_shell/ipc.hpp"

namespace zorvanta_launcher_lib::testing {

class RecordingChannel : public zr_shell::ChannelSender {
public:
    explicit RecordingChannel(std::uint64_t id) : id_(id) {}
    std::uint64_t id() const override { return id_; }
    bool send(std::string json) override {
        std::lock_guard lock(mutex_);
        messages.push_back(std::move(json));
        return true;
    }
    void end() override {}
    std::vector<std::string> messages;

private:
    std::uint64_t id_;
    std::mutex mutex_;
};

class RecordingInvoke : public zr_shell::Invoke {
public:
    RecordingInvoke(std::string command, std::string args, std::string window = "main")
        : command_(std::move(command)), args_(std::move(args)), window_(std::move(window)) {}

    std::string_view command() const override { return command_; }
    std::string_view args_json() const override { return args_; }
    std::string_view window_label() const override { return window_; }
    std::shared_ptr<zr_shell::ChannelSender> channel(std::uint64_t id) override {
        auto found = channels.find(id);
        return found == channels.end() ? nullptr : found->second;
    }
    void resolve(std::string json) override { answer(true, std::move(json)); }
    void reject(std::string json) override { answer(false, std::move(json)); }

    struct Answer {
        bool ok;
        std::string json;
    };
    // Waits (a few seconds at most) for the answer of an asynchronous command.
    std::optional<Answer> wait() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(5), [&] { return answers_ > 0; });
        return answer_;
    }
    int answers() {
        std::lock_guard lock(mutex_);
        return answers_;
    }
    std::map<std::uint64_t, std::shared_ptr<RecordingChannel>> channels;

private:
    void answer(bool ok, std::string json) {
        {
            std::lock_guard lock(mutex_);
            ++answers_;
            if (!answer_) answer_ = Answer{ok, std::move(json)};
        }
        cv_.notify_all();
    }

    std::string command_, args_, window_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<Answer> answer_;
    int answers_ = 0;
};

}  // namespace zorvanta_launcher_lib::testing
