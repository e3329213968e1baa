// The libcurl multi handle behind an HttpClient, driven by one background thread. Awaiting
// tasks receive each transfer's head, body pieces and end through a channel; a consumer that
// falls behind pauses its transfer instead of letting the body pile up in memory.
#pragma once

#include "zr_net/cancel.hpp"
#include "zr_net/client.hpp"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <variant>

namespace zr_net::client::detail {

struct Done {
    bool ok = true;
    error::TransportError failure;
};

struct Head {
    std::uint16_t status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::uint64_t> content_length;
    std::string url;
    // A head held back with its whole body carries the end too: one event, one wake.
    std::optional<Done> end;
};

// Body bytes wait in the transfer's inbox; this only says that there are some.
struct DataReady {};

// The consumer's stop token fired: its wait ends, the transfer is dropped by the consumer.
struct Interrupted {};

using Event = std::variant<std::monostate, Head, DataReady, Done, Interrupted>;
using Channel = boost::asio::experimental::concurrent_channel<void(boost::system::error_code, Event)>;

class Engine;

// Transfers that run at most `limit` at once; the rest wait in the driver, in the order they
// came, and start there as soon as one of the group ends.
struct TransferGroup {
    explicit TransferGroup(std::size_t limit) : limit(std::max<std::size_t>(limit, 1)) {}
    const std::size_t limit;
    std::size_t running = 0;  // owned by the driver thread
};

struct Transfer {
    Transfer(boost::asio::any_io_executor executor);
    ~Transfer();

    // Set once at creation, then owned by the driver thread.
    CURL* easy = nullptr;
    curl_slist* request_headers = nullptr;
    std::weak_ptr<Engine> engine;
    std::shared_ptr<TransferGroup> group;  // none: started at once
    bool follow_redirects = false;
    // The head is complete (for the failure class) and has been handed to the consumer.
    bool head_complete = false;
    bool head_sent = false;
    // A body declared small is handed over whole with its end: one wake of the consumer
    // instead of one for the head, one for the bytes and one for the end.
    bool deliver_whole = false;
    bool saw_location = false;
    std::vector<std::pair<std::string, std::string>> header_lines;
    char error_text[CURL_ERROR_SIZE] = {};

    Channel channel;

    // Body bytes not yet taken, shared by the driver and the consumer. The driver signals
    // only when the inbox turns non-empty, so a busy consumer takes many pieces at once.
    std::mutex mutex;
    std::vector<std::uint8_t> inbox;
    bool signalled = false;
    bool paused = false;

    // Consumer side.
    Head head;
    bool finished = false;
    bool interrupted = false;
    download::CancelToken::Registration interrupt;
    std::optional<error::TransportError> failure;
    std::optional<Done> done;  // received while bytes were still waiting
};

class Engine : public std::enable_shared_from_this<Engine> {
public:
    // Engines are made only through `make`, whose owner may let go on any thread.
    static std::shared_ptr<Engine> make(ClientConfig config, RedirectPolicy redirects);
    ~Engine();

    const ClientConfig& config() const { return config_; }
    const RedirectPolicy& redirects() const { return redirects_; }
    // Fails with the setup text when the multi handle cannot be made.
    const std::string& setup_failure() const { return setup_failure_; }

    // Prepares the easy handle of a transfer; fails for an address that cannot be sent.
    std::optional<error::TransportError> prepare(Transfer& transfer, const std::string& url,
                                                 std::uint64_t range_from);
    void add(std::shared_ptr<Transfer> transfer);
    void resume(std::shared_ptr<Transfer> transfer);
    void remove(std::shared_ptr<Transfer> transfer);

    // A transfer pauses while this much of its body waits for the consumer.
    static constexpr std::size_t inbox_limit = 2 * 1024 * 1024;
    // Bodies declared at most this long reach the consumer whole, together with their end.
    static constexpr std::uint64_t whole_body_limit = 256 * 1024;

    // An easy handle of a finished transfer goes back here, reset, for the next transfer:
    // a fresh handle per file costs its allocations and its receive buffer every time.
    void recycle(CURL* easy);

    // Room for the inbox of a streamed body, and its return once its bytes have been used.
    // A few such buffers are kept for the next transfers: fresh memory costs a page fault
    // for every 4 KiB on its first use, which for a body of a few MiB takes longer than
    // receiving it over loopback, and far longer on a busy or virtual machine.
    std::vector<std::uint8_t> take_buffer();
    void give_buffer(std::vector<std::uint8_t> buffer);
    // The room of a kept buffer: a full inbox and one more piece of the body.
    static constexpr std::size_t buffer_size = inbox_limit + 256 * 1024;

private:
    enum class Op { Add, Resume, Remove };
    struct Command {
        Op op;
        std::shared_ptr<Transfer> transfer;
    };

    void run();
    void submit(Op op, std::shared_ptr<Transfer> transfer);
    // Driver thread: starts a transfer now, or queues it while its group is full; frees a
    // transfer's place in its group and starts the next one waiting there.
    void start_or_queue(const std::shared_ptr<Transfer>& transfer);
    void start_now(const std::shared_ptr<Transfer>& transfer);
    void leave_group(Transfer& transfer);
    CURL* take_handle();
    void finish(CURL* easy, CURLcode result);

    ClientConfig config_;
    RedirectPolicy redirects_;
    std::string setup_failure_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<Command> commands_;
    bool stopping_ = false;
    std::unordered_map<CURL*, std::shared_ptr<Transfer>> active_;
    std::deque<std::shared_ptr<Transfer>> waiting_;  // of full groups, in the order they came
    std::mutex idle_mutex_;
    std::vector<CURL*> idle_handles_;
    std::vector<std::vector<std::uint8_t>> idle_buffers_;  // under `idle_mutex_`
    Engine(ClientConfig config, RedirectPolicy redirects);

    std::thread thread_;
};

error::TransportError classify(CURLcode code, long os_error, const char* text, bool head_sent,
                               long redirect_count);

}  // namespace zr_net::client::detail
