#include "dispatch/dispatcher.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <vector>

#include "dispatch/arguments.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::dispatch {

namespace {

std::string json_string(std::string_view text) {
    std::string out;
    zr_json::append_quoted(out, text);
    return out;
}

// Every asynchronous command runs inside this task, so that a body that throws still answers.
// The handler is copied into the task: the dispatcher that found it may be dropped while the
// body still runs.
boost::asio::awaitable<void> run_command_task(CommandHandler handler, Call call) {
    std::string panic;
    try {
        // The task is made outside the co_await: g++ 12 mis-sizes coroutine frames for
        // temporaries inside a co_await expression.
        auto task = handler.run_async(call);
        co_await std::move(task);
        co_return;
    } catch (const std::exception& error) {
        panic = error.what();
    } catch (...) {
        panic = "unknown exception";
    }
    answer_panic(call, handler.name, panic);
}

}  // namespace

std::string unknown_command_answer(std::string_view name) {
    return json_string("Command " + std::string(name) + " not found");
}

void answer_panic(const Call& call, std::string_view command, std::string_view what) {
    // Counted and logged like a task's panic; the page still gets its answer.
    zr_rt::report_panic(command, what);
    answer_error(call, error::CmdError::unexpected_with("command " + std::string(command) +
                                                        " panicked: " + std::string(what)));
}

Dispatcher::Dispatcher(std::span<const CommandHandler> handlers, boost::asio::any_io_executor executor)
    : handlers_(handlers.begin(), handlers.end()), executor_(std::move(executor)) {
    std::erase_if(handlers_, [](const CommandHandler& h) {
        return h.name.size() < shortest_command_name || h.name.size() > longest_command_name;
    });
    std::sort(handlers_.begin(), handlers_.end(), [](const CommandHandler& a, const CommandHandler& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
    });
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        auto& range = by_length_[handlers_[i].name.size()];
        if (range.begin == range.end) range.begin = static_cast<std::uint16_t>(i);
        range.end = static_cast<std::uint16_t>(i + 1);
    }
}

const CommandHandler* Dispatcher::find(std::string_view name) const noexcept {
    if (name.size() < shortest_command_name || name.size() > longest_command_name) return nullptr;
    const auto range = by_length_[name.size()];
    // Names of one length are sorted: a binary search over a handful of fixed-length compares.
    auto first = handlers_.begin() + range.begin;
    auto last = handlers_.begin() + range.end;
    auto found = std::lower_bound(first, last, name, [&](const CommandHandler& h, std::string_view n) {
        return std::memcmp(h.name.data(), n.data(), n.size()) < 0;
    });
    if (found != last && std::memcmp(found->name.data(), name.data(), name.size()) == 0) return &*found;
    return nullptr;
}

bool Dispatcher::invoke_handler(Call call) const {
    const CommandHandler* handler = find(call->command());
    if (handler == nullptr) return false;
    if (handler->run_async != nullptr) {
        zr_rt::spawn(executor_, run_command_task(*handler, std::move(call)), std::string(handler->name));
        return true;
    }
    try {
        handler->run_sync(call);
    } catch (const std::exception& error) {
        answer_panic(call, handler->name, error.what());
    } catch (...) {
        answer_panic(call, handler->name, "unknown exception");
    }
    return true;
}

// ---- Arguments --------------------------------------------------------------------------

Arguments::Arguments(const Call& call, std::string_view command) : call_(call), command_(command) {
    // A repeated key is a fault of the argument it lies in: the top-level key that holds it.
    // Only an argument the command reads is refused for it; a key no argument asks for is
    // skipped unread, repeats inside it included.
    std::vector<std::set<std::string, std::less<>>> open_objects;
    std::string holder;
    auto note_repeats = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) {
            open_objects.emplace_back();
            key_order_.object_start();
        }
        if (event == Event::object_end) {
            key_order_.object_end(parsed);
            if (!open_objects.empty()) open_objects.pop_back();
        }
        if (event == Event::key) {
            const auto& name = parsed.get_ref<const std::string&>();
            if (depth == 1) holder = name;
            key_order_.key(name);
            if (!open_objects.empty() && !open_objects.back().insert(name).second)
                repeats_.try_emplace(holder, zr_json::duplicate_field(name));
        }
        return true;
    };
    try {
        const std::string_view text = call->args_json();
        payload_ = std::make_unique<nlohmann::json>(nlohmann::json::parse(text.begin(), text.end(), note_repeats));
    } catch (const nlohmann::json::exception&) {
        payload_.reset();  // no JSON at all: a bytes payload
    }
}

Arguments::~Arguments() = default;

bool Arguments::payload_fault(std::string_view key) {
    if (failed_) return true;
    if (!payload_) {
        fail(key, "command " + std::string(command_) + " expected a value for key " + std::string(key) +
                      " but the IPC call used a bytes payload");
        return true;
    }
    if (auto repeat = repeats_.find(key); repeat != repeats_.end()) {
        fail(key, repeat->second);
        return true;
    }
    return false;
}

const nlohmann::json* Arguments::required(std::string_view key) {
    if (payload_fault(key)) return nullptr;
    if (payload_->is_object()) {
        auto member = payload_->find(key);
        if (member != payload_->end()) return &*member;
    }
    fail(key, "command " + std::string(command_) + " missing required key " + std::string(key));
    return nullptr;
}

const nlohmann::json* Arguments::optional(std::string_view key) {
    if (payload_fault(key)) return nullptr;
    if (!payload_->is_object()) return nullptr;
    auto member = payload_->find(key);
    if (member == payload_->end() || member->is_null()) return nullptr;
    return &*member;
}

std::shared_ptr<zr_shell::ChannelSender> Arguments::channel(std::string_view key) {
    const nlohmann::json* value = required(key);
    if (value == nullptr) return nullptr;
    static constexpr std::string_view prefix = "__CHANNEL__:";
    std::uint64_t id = 0;
    bool parsed = false;
    if (value->is_string()) {
        std::string_view text = value->get_ref<const std::string&>();
        if (text.starts_with(prefix) && text.size() > prefix.size()) {
            parsed = true;
            for (char c : text.substr(prefix.size())) {
                if (c < '0' || c > '9' || id > (UINT64_MAX - 9) / 10) {
                    parsed = false;
                    break;
                }
                id = id * 10 + static_cast<std::uint64_t>(c - '0');
            }
        }
    }
    if (!parsed) {
        fail(key, zr_json::invalid_value(zr_json::describe_unexpected(*value),
                                         "a channel reference of the form __CHANNEL__:<id>"));
        return nullptr;
    }
    auto sender = call_->channel(id);
    if (!sender) fail(key, "channel " + std::to_string(id) + " does not belong to this window");
    return sender;
}

void Arguments::fail(std::string_view key, std::string_view detail) {
    failed_ = true;
    call_->reject(json_string("invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
                              "`: " + std::string(detail)));
}

void answer_null(const Call& call) { call->resolve("null"); }
void answer_json(const Call& call, std::string json_text) { call->resolve(std::move(json_text)); }
void answer_error(const Call& call, error::CmdError error) { call->reject(std::move(error).to_invoke_error()); }

}  // namespace zorvanta_launcher_lib::dispatch
