#include "zr_testkit/keyring.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "zr_testkit/display.hpp"

extern char** environ;

namespace zr_testkit {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* secrets_name = "org.freedesktop.secrets";

// A connection of our own to the session bus, so that the process-wide one that libsecret
// shares is left alone. Every call refuses D-Bus activation: activating the Secret Service
// would start a daemon with the bus's environment, the user's real home included.
class Bus {
public:
    static std::expected<Bus, std::string> open() {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        GError* error = nullptr;
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address ? address : "",
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!connection) {
            std::string text = "cannot reach the session bus: " + std::string(error->message);
            g_error_free(error);
            return std::unexpected(text);
        }
        return Bus(connection);
    }

    Bus(Bus&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
    Bus& operator=(Bus&&) = delete;
    ~Bus() {
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
    }

    bool name_has_owner(const char* name) const {
        GVariant* reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "NameHasOwner", g_variant_new("(s)", name), "(b)");
        if (!reply)
            return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    // The default collection's object path when it exists and is unlocked.
    std::optional<std::string> unlocked_default_collection() const {
        GVariant* alias = call(secrets_name, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                               "ReadAlias", g_variant_new("(s)", "default"), "(o)");
        if (!alias)
            return std::nullopt;
        const gchar* path_text = nullptr;
        g_variant_get(alias, "(&o)", &path_text);
        std::string path(path_text);
        g_variant_unref(alias);
        if (path == "/")
            return std::nullopt;
        GVariant* locked = call(secrets_name, path.c_str(), "org.freedesktop.DBus.Properties", "Get",
                                g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), "(v)");
        if (!locked)
            return std::nullopt;
        GVariant* value = nullptr;
        g_variant_get(locked, "(v)", &value);
        const bool is_locked = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
        g_variant_unref(value);
        g_variant_unref(locked);
        if (is_locked)
            return std::nullopt;
        return path;
    }

private:
    explicit Bus(GDBusConnection* connection) : connection_(connection) {}

    GVariant* call(const char* destination, const char* path, const char* interface, const char* method,
                   GVariant* arguments, const char* reply_type) const {
        return g_dbus_connection_call_sync(connection_, destination, path, interface, method, arguments,
                                           G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000,
                                           nullptr, nullptr);
    }

    GDBusConnection* connection_;
};

std::string random_password() {
    std::random_device device;
    std::string password;
    for (int i = 0; i < 32; ++i)
        password += "0123456789abcdef"[device() % 16];
    return password;
}

std::string read_log(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string log = text.str();
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r'))
        log.pop_back();
    return log.empty() ? "(no output)" : log;
}

// The environment of the calling process with `overrides` replacing or adding entries.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        bool replaced = name == "GNOME_KEYRING_CONTROL";
        for (const auto& [key, value] : overrides)
            replaced = replaced || name == key;
        if (!replaced)
            entries.emplace_back(text);
    }
    for (const auto& [key, value] : overrides)
        entries.push_back(key + "=" + value);
    return entries;
}

}  // namespace

std::expected<std::unique_ptr<TestKeyring>, std::string> TestKeyring::start(std::chrono::milliseconds timeout) {
    if (auto reason = private_session_bus_missing())
        return std::unexpected("refusing to start a test keyring: " + *reason);
    auto bus = Bus::open();
    if (!bus)
        return std::unexpected(bus.error());
    const auto deadline = Clock::now() + timeout;

    // The daemon of an earlier test may still be leaving the bus.
    while (bus->name_has_owner(secrets_name)) {
        if (Clock::now() > deadline)
            return std::unexpected(std::string("a Secret Service already runs on this bus"));
        std::this_thread::sleep_for(20ms);
    }

    std::unique_ptr<TestKeyring> keyring(new TestKeyring());
    const auto root = keyring->folder_.path();
    const auto runtime = root / "runtime";
    std::filesystem::create_directories(keyring->data_home());
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const auto log_file = root / "daemon.log";

    const std::vector<std::string> environment = environment_with({
        {"HOME", (root / "home").string()},
        {"XDG_DATA_HOME", keyring->data_home().string()},
        {"XDG_CONFIG_HOME", (root / "home/.config").string()},
        {"XDG_RUNTIME_DIR", runtime.string()},
    });
    std::vector<char*> environment_pointers;
    for (const auto& entry : environment)
        environment_pointers.push_back(const_cast<char*>(entry.c_str()));
    environment_pointers.push_back(nullptr);
    const std::string control = "--control-directory=" + (runtime / "keyring").string();
    const char* arguments[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                               control.c_str(), nullptr};

    int password_pipe[2];
    if (::pipe2(password_pipe, O_CLOEXEC) != 0)
        return std::unexpected(std::string("cannot make a pipe for the keyring password"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, password_pipe[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, arguments[0], &actions, &attributes, const_cast<char**>(arguments),
                                       environment_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        ::close(password_pipe[0]);
        ::close(password_pipe[1]);
        return std::unexpected("cannot start gnome-keyring-daemon: " + std::string(std::strerror(spawned)));
    }
    keyring->pid_ = pid;

    // The read end stays open here until the password is written, so a daemon that has
    // already ended cannot turn the write into SIGPIPE.
    const std::string password = random_password();
    const bool written = ::write(password_pipe[1], password.data(), password.size()) ==
                         static_cast<ssize_t>(password.size());
    ::close(password_pipe[1]);
    ::close(password_pipe[0]);
    if (!written)
        return std::unexpected(std::string("cannot give gnome-keyring-daemon its password"));

    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            keyring->pid_ = -1;
            return std::unexpected("gnome-keyring-daemon ended before the Secret Service answered: " +
                                   read_log(log_file));
        }
        if (bus->name_has_owner(secrets_name) && bus->unlocked_default_collection())
            return keyring;
        if (Clock::now() > deadline)
            return std::unexpected("the Secret Service did not answer within " + std::to_string(timeout.count()) +
                                   " ms: " + read_log(log_file));
        std::this_thread::sleep_for(25ms);
    }
}

TestKeyring::~TestKeyring() {
    // libsecret keeps one Secret Service proxy per process, with a session opened on this
    // daemon; dropped here, the next keyring gets a fresh one instead of "the session
    // wrapping the secret does not exist".
    secret_service_disconnect();
    if (pid_ <= 0)
        return;
    ::kill(-pid_, SIGTERM);
    const auto deadline = Clock::now() + 5s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace zr_testkit
