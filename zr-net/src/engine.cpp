#include "engine.hpp"
#include "text.hpp"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

namespace zr_net::client::detail {
namespace {

constexpr long receive_buffer_size = 128 * 1024;
// Idle easy handles kept for reuse; the connection cache of the multi handle is larger.
constexpr std::size_t idle_handle_limit = 64;
// Idle body buffers kept for reuse: enough for the large files of a set fetched side by side.
constexpr std::size_t idle_buffer_limit = 4;

void global_init() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

using zr_net::detail::lower_ascii;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

CURLcode add_extra_ca(CURL*, void* ssl_context, void* user) {
    const auto* file = static_cast<const std::filesystem::path*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
    if (store == nullptr || X509_STORE_load_file(store, file->c_str()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

void send_event(Transfer& transfer, Event event) {
    // The channel is unbounded in practice (flow control keeps it short), so this never fails
    // while the consumer is alive; after it is gone the event is simply dropped.
    transfer.channel.try_send(boost::system::error_code{}, std::move(event));
}

Head make_head(Transfer& transfer) {
    Head head;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<std::uint16_t>(std::clamp(status, 0L, 65535L));
    head.headers = std::move(transfer.header_lines);
    transfer.header_lines.clear();
    bool encoded = false;
    for (const auto& [name, value] : head.headers)
        if (name == "content-encoding" && lower_ascii(trim(value)) != "identity")
            encoded = true;
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 0 && !encoded)
        head.content_length = static_cast<std::uint64_t>(length);
    const char* effective = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &effective);
    if (effective != nullptr)
        head.url = effective;
    return head;
}

void emit_head(Transfer& transfer) {
    transfer.head_complete = true;
    if (transfer.head_sent)
        return;
    transfer.head_sent = true;
    send_event(transfer, make_head(transfer));
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (transfer.head_complete)
        return line.size();  // trailers
    if (line.starts_with("HTTP/")) {
        transfer.header_lines.clear();
        transfer.saw_location = false;
        return line.size();
    }
    if (trim(line).empty()) {
        long status = 0;
        curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200)
            return line.size();  // informational answers and proxy tunnels
        if (transfer.follow_redirects && status >= 300 && status <= 399 && transfer.saw_location)
            return line.size();  // the library follows this one
        curl_off_t length = -1;
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        transfer.deliver_whole = length >= 0 && static_cast<std::uint64_t>(length) <= Engine::whole_body_limit;
        if (transfer.deliver_whole) {
            transfer.head_complete = true;
            return line.size();
        }
        emit_head(transfer);
        return line.size();
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return line.size();
    auto name = lower_ascii(trim(line.substr(0, colon)));
    if (name == "location")
        transfer.saw_location = true;
    transfer.header_lines.emplace_back(std::move(name), std::string(trim(line.substr(colon + 1))));
    return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    auto length = size * count;
    if (transfer.deliver_whole) {
        // A decoded body may outgrow its declared length: it is then streamed as any other.
        std::lock_guard lock(transfer.mutex);
        if (transfer.inbox.size() + length > Engine::whole_body_limit)
            transfer.deliver_whole = false;
    }
    if (!transfer.deliver_whole)
        emit_head(transfer);
    bool signal = false;
    {
        std::lock_guard lock(transfer.mutex);
        if (transfer.inbox.size() >= Engine::inbox_limit) {
            transfer.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if (!transfer.deliver_whole && transfer.inbox.capacity() == 0)
            if (auto owner = transfer.engine.lock())
                transfer.inbox = owner->take_buffer();
        auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
        transfer.inbox.insert(transfer.inbox.end(), bytes, bytes + length);
        signal = !transfer.deliver_whole && !std::exchange(transfer.signalled, true);
    }
    if (signal)
        send_event(transfer, DataReady{});
    return length;
}

}  // namespace

error::TransportError classify(CURLcode code, long os_error, const char* text, bool head_sent,
                               long redirect_count) {
    using error::TransportClass;
    error::TransportError failure;
    failure.curl_code = static_cast<int>(code);
    failure.os_error = static_cast<int>(os_error);
    std::string detail = (text != nullptr && *text != '\0') ? std::string(text) : curl_easy_strerror(code);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        failure.kind = TransportClass::Timeout;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        failure.kind = TransportClass::Connect;
        detail = "dns error: " + detail;
        break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_PROXY:
        failure.kind = TransportClass::Connect;
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        failure.kind = TransportClass::Redirect;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        failure.kind = redirect_count > 0 ? TransportClass::Redirect : TransportClass::Invalid;
        break;
    case CURLE_URL_MALFORMAT:
        failure.kind = TransportClass::Invalid;
        break;
    case CURLE_BAD_CONTENT_ENCODING:
        failure.kind = TransportClass::Decode;
        break;
    case CURLE_PARTIAL_FILE:
        failure.kind = TransportClass::Body;
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_QUIC_CONNECT_ERROR:
        failure.kind = head_sent ? TransportClass::Body : TransportClass::Exchange;
        break;
    default:
        failure.kind = TransportClass::Other;
        break;
    }
    if (failure.kind == TransportClass::Connect)
        detail = "error trying to connect: " + detail;
    failure.text = std::move(detail);
    return failure;
}

Transfer::Transfer(boost::asio::any_io_executor executor) : channel(std::move(executor), 1u << 20) {}

Transfer::~Transfer() {
    if (easy != nullptr) {
        if (auto owner = engine.lock()) {
            owner->recycle(easy);
            owner->give_buffer(std::move(inbox));
        } else {
            curl_easy_cleanup(easy);
        }
    }
    if (request_headers != nullptr)
        curl_slist_free_all(request_headers);
}

Engine::Engine(ClientConfig config, RedirectPolicy redirects)
    : config_(std::move(config)), redirects_(redirects) {
    global_init();
    multi_ = curl_multi_init();
    if (multi_ == nullptr) {
        setup_failure_ = "the connection pool could not be made";
        return;
    }
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 64L);
    thread_ = std::thread([this] { run(); });
}

std::shared_ptr<Engine> Engine::make(ClientConfig config, RedirectPolicy redirects) {
    // The last owner may let go on the engine's own thread: a task resumed by a transfer's event
    // can end there and drop the client. That thread cannot join itself, and it is still inside
    // its loop, so the engine is then closed from a thread of its own, which waits until the loop
    // has seen the stop and returned.
    return std::shared_ptr<Engine>(new Engine(std::move(config), redirects), [](Engine* engine) {
        if (engine->thread_.joinable() && engine->thread_.get_id() == std::this_thread::get_id())
            std::thread([engine] { delete engine; }).detach();
        else
            delete engine;
    });
}

Engine::~Engine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (multi_ != nullptr)
        curl_multi_wakeup(multi_);
    if (thread_.joinable())
        thread_.join();
    for (auto& [easy, transfer] : active_) {
        curl_multi_remove_handle(multi_, easy);
        Done done;
        done.ok = false;
        done.failure = {error::TransportClass::Other, 0, 0, "the HTTP client was closed"};
        send_event(*transfer, std::move(done));
    }
    active_.clear();
    for (auto& transfer : waiting_) {
        Done done;
        done.ok = false;
        done.failure = {error::TransportClass::Other, 0, 0, "the HTTP client was closed"};
        send_event(*transfer, std::move(done));
    }
    waiting_.clear();
    for (auto* easy : idle_handles_)
        curl_easy_cleanup(easy);
    if (multi_ != nullptr)
        curl_multi_cleanup(multi_);
}

CURL* Engine::take_handle() {
    {
        std::lock_guard lock(idle_mutex_);
        if (!idle_handles_.empty()) {
            auto* easy = idle_handles_.back();
            idle_handles_.pop_back();
            return easy;
        }
    }
    return curl_easy_init();
}

void Engine::recycle(CURL* easy) {
    // Every option of the last request goes, so nothing of it reaches the next one.
    curl_easy_reset(easy);
    {
        std::lock_guard lock(idle_mutex_);
        if (idle_handles_.size() < idle_handle_limit) {
            idle_handles_.push_back(easy);
            return;
        }
    }
    curl_easy_cleanup(easy);
}

std::vector<std::uint8_t> Engine::take_buffer() {
    {
        std::lock_guard lock(idle_mutex_);
        if (!idle_buffers_.empty()) {
            auto buffer = std::move(idle_buffers_.back());
            idle_buffers_.pop_back();
            return buffer;
        }
    }
    std::vector<std::uint8_t> buffer;
    buffer.reserve(buffer_size);
    return buffer;
}

void Engine::give_buffer(std::vector<std::uint8_t> buffer) {
    // Only buffers of about the kept size: a small one would grow again, a large one (a whole
    // body read by a caller) would hold its memory for nothing.
    if (buffer.capacity() < buffer_size || buffer.capacity() > 2 * buffer_size)
        return;
    buffer.clear();
    std::lock_guard lock(idle_mutex_);
    if (idle_buffers_.size() < idle_buffer_limit)
        idle_buffers_.push_back(std::move(buffer));
}

std::optional<error::TransportError> Engine::prepare(Transfer& transfer, const std::string& url,
                                                     std::uint64_t range_from) {
    using error::TransportClass;
    // The address is checked before anything is sent: only absolute http and https addresses.
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return error::TransportError{TransportClass::Other, 0, 0, "out of memory"};
    struct Free {
        CURLU* handle;
        ~Free() { curl_url_cleanup(handle); }
    } free_parsed{parsed};
    if (auto rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK)
        return error::TransportError{TransportClass::Invalid, 0, 0,
                                     std::string("invalid URL: ") + curl_url_strerror(rc)};
    char* scheme = nullptr;
    curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
    std::string scheme_text = scheme != nullptr ? lower_ascii(scheme) : std::string();
    curl_free(scheme);
    if (scheme_text != "http" && scheme_text != "https")
        return error::TransportError{TransportClass::Invalid, 0, 0,
                                     "invalid URL: unsupported scheme \"" + scheme_text + "\""};

    CURL* easy = take_handle();
    if (easy == nullptr)
        return error::TransportError{TransportClass::Other, 0, 0, "out of memory"};
    transfer.easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect may never leave https for plain http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, scheme_text == "https" ? "https" : "http,https");
    transfer.follow_redirects = redirects_.kind == RedirectPolicy::Kind::Limited;
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, transfer.follow_redirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(redirects_.limit));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, config_.user_agent.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Over https a new request waits for a connection being opened, which may carry it as
    // one more HTTP/2 stream; plain http has no streams to share.
    curl_easy_setopt(easy, CURLOPT_PIPEWAIT, scheme_text == "https" ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(std::max<std::int64_t>(0, config_.pool_idle_timeout.count())));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connect_timeout.count()));
    // Silence limit: less than one byte per second for the whole read time-out.
    auto silence = std::max<long>(1, static_cast<long>((config_.read_timeout.count() + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, silence);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config_.extra_ca_file.empty()) {
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &add_extra_ca);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &config_.extra_ca_file);
    }
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, receive_buffer_size);
    if (range_from > 0) {
        auto range = std::to_string(range_from) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "identity");
    } else {
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.error_text);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    transfer.engine = weak_from_this();
    return std::nullopt;
}

void Engine::submit(Op op, std::shared_ptr<Transfer> transfer) {
    // One wake serves every command queued before the driver takes the queue: the driver takes
    // it whole, so only the command that finds it empty needs to wake it.
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        wake = commands_.empty();
        commands_.push_back({op, std::move(transfer)});
    }
    if (wake)
        curl_multi_wakeup(multi_);
}

void Engine::add(std::shared_ptr<Transfer> transfer) { submit(Op::Add, std::move(transfer)); }
void Engine::resume(std::shared_ptr<Transfer> transfer) { submit(Op::Resume, std::move(transfer)); }
void Engine::remove(std::shared_ptr<Transfer> transfer) { submit(Op::Remove, std::move(transfer)); }

void Engine::start_now(const std::shared_ptr<Transfer>& transfer) {
    if (curl_multi_add_handle(multi_, transfer->easy) == CURLM_OK) {
        active_.emplace(transfer->easy, transfer);
        if (transfer->group)
            ++transfer->group->running;
        return;
    }
    Done done;
    done.ok = false;
    done.failure = {error::TransportClass::Other, 0, 0, "the request could not be queued"};
    send_event(*transfer, std::move(done));
}

void Engine::start_or_queue(const std::shared_ptr<Transfer>& transfer) {
    if (transfer->group && transfer->group->running >= transfer->group->limit) {
        waiting_.push_back(transfer);
        return;
    }
    start_now(transfer);
}

void Engine::leave_group(Transfer& transfer) {
    auto group = transfer.group;
    if (!group)
        return;
    --group->running;
    auto next = std::find_if(waiting_.begin(), waiting_.end(),
                             [&group](const std::shared_ptr<Transfer>& waiting) { return waiting->group == group; });
    if (next == waiting_.end())
        return;
    auto starting = std::move(*next);
    waiting_.erase(next);
    start_now(starting);
}

void Engine::finish(CURL* easy, CURLcode result) {
    auto found = active_.find(easy);
    if (found == active_.end())
        return;
    auto transfer = std::move(found->second);
    active_.erase(found);
    curl_multi_remove_handle(multi_, easy);
    leave_group(*transfer);
    Done done;
    if (result != CURLE_OK) {
        long os_error = 0;
        long redirects = 0;
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error);
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
        done.ok = false;
        done.failure = classify(result, os_error, transfer->error_text, transfer->head_complete, redirects);
    }
    // A head held back with its small body goes out now together with the end, also when the
    // body broke off: the consumer takes what arrived and then the failure, as when streamed.
    if (!transfer->head_sent && (result == CURLE_OK || transfer->head_complete)) {
        transfer->head_complete = true;
        transfer->head_sent = true;
        auto head = make_head(*transfer);
        head.end = std::move(done);
        send_event(*transfer, std::move(head));
        return;
    }
    send_event(*transfer, std::move(done));
}

void Engine::run() {
    std::vector<Command> commands;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            commands.swap(commands_);
        }
        for (auto& command : commands) {
            auto* easy = command.transfer->easy;
            switch (command.op) {
            case Op::Add:
                start_or_queue(command.transfer);
                break;
            case Op::Resume:
                if (active_.contains(easy)) {
                    // May call the write callback at once, which may pause again.
                    curl_easy_pause(easy, CURLPAUSE_CONT);
                }
                break;
            case Op::Remove:
                if (active_.erase(easy) > 0) {
                    curl_multi_remove_handle(multi_, easy);
                    leave_group(*command.transfer);
                } else {
                    std::erase(waiting_, command.transfer);
                }
                break;
            }
        }
        commands.clear();

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &left))
            if (message->msg == CURLMSG_DONE)
                finish(message->easy_handle, message->data.result);

        int ready = 0;
        curl_multi_poll(multi_, nullptr, 0, 1000, &ready);
    }
}

}  // namespace zr_net::client::detail
