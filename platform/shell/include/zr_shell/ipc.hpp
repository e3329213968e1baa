// The page's calls into the backend, as the shell hands them to the application.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zr_shell {

// Sends numbered, in-order JSON messages to a page channel, then an end. Thread-safe; send
// returns false once the page (or the window) is gone or the channel ended.
class ChannelSender {
public:
    virtual ~ChannelSender() = default;
    virtual std::uint64_t id() const = 0;
    virtual bool send(std::string json) = 0;   // compact JSON text of one message
    virtual void end() = 0;
};

// One call from the page. The shell builds it on the main thread from the web view's message;
// `window_label()` is the label of the web view that sent it, never a value from the message.
class Invoke {
public:
    virtual ~Invoke() = default;
    virtual std::string_view command() const = 0;
    virtual std::string_view args_json() const = 0;   // the JSON text of the arguments object
    virtual std::string_view window_label() const = 0;
    // The page serialises a channel argument as a JSON string "__CHANNEL__:<id>"; this gives
    // its sender (null when no such channel belongs to this call's window).
    virtual std::shared_ptr<ChannelSender> channel(std::uint64_t id) = 0;
    // Exactly one of these, once, from any thread (the shell hops to the main thread):
    virtual void resolve(std::string json) = 0;       // the result (JSON text)
    virtual void reject(std::string json) = 0;        // the error object, or a JSON string for argument errors / "not allowed"
};

// The application's command handler. Called on the main thread for every page call. It must
// answer every call exactly once (synchronous commands at once on the main thread,
// asynchronous ones later from the runtime).
using InvokeHandler = std::function<void(std::shared_ptr<Invoke> call)>;

}
