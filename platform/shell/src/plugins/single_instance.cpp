#include "zr_shell/plugins/single_instance.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "zr_json/json.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zr_shell::plugins {
namespace {

constexpr const char* kSingleInstanceTarget = "zr_shell.single_instance";
constexpr std::size_t kMaxMessage = 1 << 20;

std::filesystem::path runtime_folder() {
    if (const char* dir = g_getenv("XDG_RUNTIME_DIR"); dir && *dir && std::filesystem::path(dir).is_absolute())
        return dir;
    return std::filesystem::path(g_get_user_runtime_dir());
}

bool fill_address(sockaddr_un& address, const std::filesystem::path& path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    if (text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool send_hand_over(const std::filesystem::path& socket_path, const std::string& message) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address;
    bool ok = fill_address(address, socket_path) &&
              ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && write_all(fd, message);
    if (ok) {
        ::shutdown(fd, SHUT_WR);
        char ack = 0;
        ok = ::recv(fd, &ack, 1, 0) == 1 && ack == '1';
    }
    ::close(fd);
    return ok;
}

}  // namespace

struct SingleInstance::State {
    std::filesystem::path lock_path;
    std::filesystem::path socket_path;
    int lock_fd = -1;
    int listen_fd = -1;
    guint watch = 0;
    std::function<void(const HandOver&)> handler;
    bool released = false;

    void release() {
        if (released)
            return;
        released = true;
        if (watch)
            g_source_remove(watch);
        watch = 0;
        if (listen_fd >= 0) {
            ::close(listen_fd);
            std::error_code ignored;
            std::filesystem::remove(socket_path, ignored);
        }
        listen_fd = -1;
        if (lock_fd >= 0) {
            ::flock(lock_fd, LOCK_UN);
            ::close(lock_fd);
        }
        lock_fd = -1;
    }
};

SingleInstance::~SingleInstance() {
    if (state_)
        state_->release();
}

const std::filesystem::path& SingleInstance::socket_path() const { return state_->socket_path; }

void SingleInstance::release() { state_->release(); }

SingleInstance::Claim SingleInstance::claim(std::string_view identifier, const std::vector<std::string>& args,
                                            const std::string& cwd, std::filesystem::path folder) {
    if (folder.empty())
        folder = runtime_folder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const auto lock_path = folder / (std::string(identifier) + ".lock");
    const auto socket_path = folder / (std::string(identifier) + ".sock");
    const std::string message = nlohmann::json{{"args", args}, {"cwd", cwd}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (true) {
        const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return {Outcome::Failed, nullptr, "cannot open " + lock_path.string() + ": " + std::strerror(errno)};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::unique_ptr<SingleInstance> guard(new SingleInstance);
            guard->state_ = std::make_shared<State>();
            auto& state = *guard->state_;
            state.lock_path = lock_path;
            state.socket_path = socket_path;
            state.lock_fd = fd;
            std::filesystem::remove(socket_path, error);  // left by a process that ended
            state.listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un address;
            if (state.listen_fd < 0 || !fill_address(address, socket_path) ||
                ::bind(state.listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(state.listen_fd, 8) != 0) {
                const std::string why = std::strerror(errno);
                state.release();
                return {Outcome::Failed, nullptr, "cannot listen on " + socket_path.string() + ": " + why};
            }
            ::chmod(socket_path.c_str(), 0600);
            return {Outcome::First, std::move(guard), {}};
        }
        ::close(fd);
        // Another process holds the lock: hand over, retrying while it is still starting.
        if (send_hand_over(socket_path, message))
            return {Outcome::HandedOver, nullptr, {}};
        if (std::chrono::steady_clock::now() > deadline)
            return {Outcome::Failed, nullptr, "the running launcher did not take the hand-over"};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void SingleInstance::serve(App& app, std::function<void(const HandOver&)> handler) {
    auto state = state_;
    state->handler = std::move(handler);
    std::weak_ptr<State> weak = state;
    app.on_teardown([weak] {
        if (auto s = weak.lock())
            s->release();
    });
    GIOChannel* channel = g_io_channel_unix_new(state->listen_fd);
    auto* data = new std::weak_ptr<State>(state);
    state->watch = g_io_add_watch_full(
        channel, G_PRIORITY_DEFAULT, G_IO_IN,
        [](GIOChannel*, GIOCondition, gpointer user) -> gboolean {
            auto state = static_cast<std::weak_ptr<State>*>(user)->lock();
            if (!state || state->listen_fd < 0)
                return G_SOURCE_REMOVE;
            const int client = ::accept4(state->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return G_SOURCE_CONTINUE;
            // Only a process of the same user may hand over.
            ucred credentials{};
            socklen_t length = sizeof credentials;
            if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
                credentials.uid != ::getuid()) {
                ZR_WARN(kSingleInstanceTarget, "hand-over from another user refused");
                ::close(client);
                return G_SOURCE_CONTINUE;
            }
            timeval timeout{2, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            std::string message;
            char buffer[4096];
            while (message.size() < kMaxMessage) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                message.append(buffer, static_cast<std::size_t>(got));
            }
            HandOver hand_over;
            bool ok = false;
            try {
                auto value = nlohmann::json::parse(message);
                hand_over.args = value.at("args").get<std::vector<std::string>>();
                hand_over.cwd = value.at("cwd").get<std::string>();
                ok = true;
            } catch (const std::exception& e) {
                ZR_WARN(kSingleInstanceTarget, "unreadable hand-over ignored", {"error", e.what()});
            }
            write_all(client, ok ? "1" : "0");
            ::close(client);
            if (ok && state->handler)
                state->handler(hand_over);
            return G_SOURCE_CONTINUE;
        },
        data, [](gpointer user) { delete static_cast<std::weak_ptr<State>*>(user); });
    g_io_channel_unref(channel);
}

}  // namespace zr_shell::plugins
