#include "zr_keyring/keyring.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace zr_keyring {
namespace {

// Entries are found by these two attributes; the label is only what keyring browsers show.
const SecretSchema* schema() {
    static const SecretSchema value = {
        "gg.zorvanta.launcher.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"entry", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &value;
}

// Failures that mean the keyring cannot be reached or used at all, as opposed to one call
// going wrong: no bus, no Secret Service on it, a locked collection, no keyring set up.
bool means_unavailable(const GError* error) {
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return true;
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_IS_LOCKED || error->code == SECRET_ERROR_NO_SUCH_OBJECT;
    return false;
}

KeyringError take_error(GError* error, const char* fallback) {
    if (!error)
        return {fallback, false};
    KeyringError result{error->message ? error->message : fallback, means_unavailable(error)};
    g_error_free(error);
    return result;
}

class Attributes {
public:
    Attributes(const std::string& service, std::string_view entry) : entry_(entry) {
        table_ = g_hash_table_new(g_str_hash, g_str_equal);
        g_hash_table_insert(table_, const_cast<char*>("service"), const_cast<char*>(service.c_str()));
        g_hash_table_insert(table_, const_cast<char*>("entry"), const_cast<char*>(entry_.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* get() const { return table_; }

private:
    std::string entry_;
    GHashTable* table_;
};

class DesktopBackend final : public Backend {
public:
    // `cancellable` (borrowed, may be null) ends a pending call when it is cancelled.
    explicit DesktopBackend(std::string service, GCancellable* cancellable = nullptr)
        : service_(std::move(service)), cancellable_(cancellable) {}

    std::expected<std::optional<Bytes>, KeyringError> get(std::string_view name) override {
        Attributes attributes(service_, name);
        GError* error = nullptr;
        SecretValue* value = secret_password_lookupv_binary_sync(schema(), attributes.get(), cancellable_, &error);
        if (error)
            return std::unexpected(take_error(error, "the keyring could not be read"));
        if (!value)
            return std::optional<Bytes>{};
        gsize length = 0;
        const gchar* data = secret_value_get(value, &length);
        Bytes bytes(reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
        secret_value_unref(value);
        return std::optional<Bytes>{std::move(bytes)};
    }

    std::expected<void, KeyringError> set(std::string_view name, const Bytes& secret) override {
        Attributes attributes(service_, name);
        const std::string label = service_ + " " + std::string(name);
        SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(secret.data()),
                                              static_cast<gssize>(secret.size()), "application/octet-stream");
        GError* error = nullptr;
        const gboolean stored = secret_password_storev_binary_sync(schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                                   label.c_str(), value, cancellable_, &error);
        secret_value_unref(value);
        if (!stored || error)
            return std::unexpected(take_error(error, "the keyring did not store the entry"));
        return {};
    }

    std::expected<void, KeyringError> remove(std::string_view name) override {
        Attributes attributes(service_, name);
        GError* error = nullptr;
        // False without an error only means there was nothing to remove.
        secret_password_clearv_sync(schema(), attributes.get(), cancellable_, &error);
        if (error)
            return std::unexpected(take_error(error, "the keyring did not remove the entry"));
        return {};
    }

private:
    std::string service_;
    GCancellable* cancellable_;
};

class SessionBackend final : public Backend {
public:
    std::expected<std::optional<Bytes>, KeyringError> get(std::string_view name) override {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(name);
        if (found == entries_.end())
            return std::optional<Bytes>{};
        return std::optional<Bytes>{found->second};
    }

    std::expected<void, KeyringError> set(std::string_view name, const Bytes& secret) override {
        std::lock_guard lock(mutex_);
        entries_.insert_or_assign(std::string(name), secret);
        return {};
    }

    std::expected<void, KeyringError> remove(std::string_view name) override {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(name); found != entries_.end())
            entries_.erase(found);
        return {};
    }

private:
    std::mutex mutex_;
    std::map<std::string, Bytes, std::less<>> entries_;
};

Bytes random_bytes(std::size_t count) {
    std::random_device device;
    Bytes bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(device());
    return bytes;
}

}  // namespace

std::string to_string(const KeyringError& error) {
    return (error.unavailable ? "keyring unavailable: " : "keyring error: ") + error.message;
}

std::shared_ptr<Backend> desktop_backend(std::string service) { return std::make_shared<DesktopBackend>(std::move(service)); }

std::shared_ptr<Backend> session_backend() { return std::make_shared<SessionBackend>(); }

namespace {

// The store, read and clear round trip; every call ends early once `cancellable` is cancelled.
ProbeResult round_trip(GCancellable* cancellable) {
    // A locked or missing default keyring would make the store below ask the player for a
    // password in a window of its own, at start-up and on their behalf: it counts as unusable
    // instead, and the player unlocks it when they choose.
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error);
    if (!service)
        return {false, "connect: " + take_error(error, "no Secret Service").message};
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, cancellable, &error);
    g_object_unref(service);
    if (!collection)
        return {false, error ? "default keyring: " + take_error(error, "").message : "no default keyring is set up"};
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked)
        return {false, "the default keyring is locked"};

    // A service of its own, so that the probe never touches a real entry.
    DesktopBackend backend("gg.zorvanta.launcher.probe", cancellable);
    const std::string name = "probe";
    const Bytes sample = random_bytes(24);
    if (auto stored = backend.set(name, sample); !stored)
        return {false, "store: " + stored.error().message};
    auto read = backend.get(name);
    auto cleared = backend.remove(name);
    if (!read)
        return {false, "read: " + read.error().message};
    if (!*read || **read != sample)
        return {false, "read: the keyring gave back something else than was stored"};
    if (!cleared)
        return {false, "clear: " + cleared.error().message};
    auto after = backend.get(name);
    if (!after)
        return {false, "read after clear: " + after.error().message};
    if (*after)
        return {false, "clear: the entry was still there"};
    return {true, {}};
}

// What the probe's thread and its waiter share; the thread may outlive the waiter.
struct ProbeRun {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    ProbeResult result;
    GCancellable* cancellable = g_cancellable_new();
    ~ProbeRun() { g_object_unref(cancellable); }
};

// How long a cancelled call gets to come back before the probe stops waiting for it.
constexpr std::chrono::milliseconds cancel_grace{2000};

}  // namespace

ProbeResult probe_desktop_keyring(std::chrono::milliseconds limit) {
    auto run = std::make_shared<ProbeRun>();
    std::thread worker([run] {
        auto result = round_trip(run->cancellable);
        std::lock_guard lock(run->mutex);
        run->result = std::move(result);
        run->done = true;
        run->done_changed.notify_all();
    });
    std::unique_lock lock(run->mutex);
    if (run->done_changed.wait_for(lock, limit, [&] { return run->done; })) {
        lock.unlock();
        worker.join();
        return run->result;
    }
    g_cancellable_cancel(run->cancellable);
    const bool returned = run->done_changed.wait_for(lock, cancel_grace, [&] { return run->done; });
    lock.unlock();
    // A call that ignores its cancellation keeps only its own thread and the shared run.
    if (returned)
        worker.join();
    else
        worker.detach();
    return {false, "the keyring did not answer within " + std::to_string(limit.count()) + " ms"};
}

const ProbeResult& desktop_keyring() {
    static const ProbeResult result = probe_desktop_keyring();
    return result;
}

Store open_store(std::string service) {
    if (desktop_keyring().available)
        return {desktop_backend(std::move(service)), false};
    return {session_backend(), true};
}

}  // namespace zr_keyring
