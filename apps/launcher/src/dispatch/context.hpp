// What a command body receives besides its page arguments: the call it answers (the calling
// window among it).
#pragma once

#include <memory>
#include <string_view>

#include "zr_json/strict.hpp"
#include "zr_shell/ipc.hpp"

namespace zorvanta_launcher_lib::dispatch {

struct CommandContext {
    std::shared_ptr<zr_shell::Invoke> call;

    // The label of the window whose page made the call, as the shell knows it.
    std::string_view window_label() const { return call->window_label(); }
};

// A progress channel argument: messages of T reach the page's channel in order.
template <class T>
class Channel {
public:
    Channel() = default;
    explicit Channel(std::shared_ptr<zr_shell::ChannelSender> sender) : sender_(std::move(sender)) {}

    // False once the page or its window is gone.
    bool send(const T& message) const {
        if (!sender_) return false;
        zr_json::Writer writer;
        write_json(writer, message);
        return sender_->send(std::move(writer).text());
    }
    void end() const {
        if (sender_) sender_->end();
    }
    explicit operator bool() const { return sender_ != nullptr; }

private:
    std::shared_ptr<zr_shell::ChannelSender> sender_;
};

}  // namespace zorvanta_launcher_lib::dispatch
