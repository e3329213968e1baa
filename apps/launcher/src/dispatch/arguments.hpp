// Reading a call's arguments by key, for the dispatch thunks. The first argument that cannot be
// taken answers the call with the argument error; the thunk then stops without running the body.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "dispatch/dispatcher.hpp"
#include "error/cmd_error.hpp"
#include "zr_json/strict.hpp"

namespace zorvanta_launcher_lib::dispatch {

class Arguments {
public:
    // Parses the call's arguments text once. Text that is no JSON at all is treated as a raw
    // bytes payload. A key repeated inside an argument refuses that argument when it is read.
    Arguments(const Call& call, std::string_view command);
    ~Arguments();
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    // The value under `key`; null after answering the call with the missing-key (or bytes
    // payload) failure.
    const nlohmann::json* required(std::string_view key);
    // The value under `key`; null when the key is missing or holds null. `failed()` tells
    // whether the call was answered with a failure instead.
    const nlohmann::json* optional(std::string_view key);
    // A progress channel given as "__CHANNEL__:<id>"; null after answering with a failure.
    std::shared_ptr<zr_shell::ChannelSender> channel(std::string_view key);

    // Answers the call with "invalid args `<key>` for command `<name>`: <detail>".
    void fail(std::string_view key, std::string_view detail);
    bool failed() const noexcept { return failed_; }
    // The order in which the page gave each object's keys, so that a free value passes on as it
    // came (under a zr_json::KeyOrderScope while the arguments are read).
    const zr_json::KeyOrderLog& key_order() const noexcept { return key_order_; }

private:
    bool payload_fault(std::string_view key);

    const Call& call_;
    std::string_view command_;
    std::unique_ptr<nlohmann::json> payload_;  // null for a bytes payload
    // Per top-level key: the message of the first key repeated in it (or of the key's own repeat).
    std::map<std::string, std::string, std::less<>> repeats_;
    zr_json::KeyOrderLog key_order_;
    bool failed_ = false;
};

// Answers a call with its result or command error.
void answer_null(const Call& call);
void answer_json(const Call& call, std::string json_text);
void answer_error(const Call& call, error::CmdError error);

}  // namespace zorvanta_launcher_lib::dispatch
