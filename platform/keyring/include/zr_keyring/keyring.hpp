// Named binary secrets of one service in the desktop keyring (the Secret Service over the
// session bus), or in memory for this run only when no usable keyring exists.
//
//   auto store = zr_keyring::open_store("gg.zorvanta.launcher");   // probes once per process
//   if (auto saved = store.backend->set("account:...", bytes); !saved) ...
//   if (store.session_only) ... tell the player their secrets go with this run
//
// Every call of a Backend blocks (it may wait on D-Bus); async code runs them through
// zr_keyring/async.hpp, which puts them on the runtime's blocking pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr_keyring {

using Bytes = std::vector<std::uint8_t>;

struct KeyringError {
    std::string message;       // the keyring's own text
    bool unavailable = false;  // locked, no Secret Service, no session bus, no keyring set up
};

// "keyring unavailable: <message>" or "keyring error: <message>"
std::string to_string(const KeyringError& error);

// The entries of one service, by entry name. Safe to use from several threads.
class Backend {
public:
    virtual ~Backend() = default;
    // The entry's bytes, nothing when there is no such entry.
    virtual std::expected<std::optional<Bytes>, KeyringError> get(std::string_view name) = 0;
    // Creates or replaces the entry.
    virtual std::expected<void, KeyringError> set(std::string_view name, const Bytes& secret) = 0;
    // Removes the entry; a missing entry counts as success.
    virtual std::expected<void, KeyringError> remove(std::string_view name) = 0;
};

// The desktop keyring's entries of `service`, whether or not a keyring answers: each call
// reports its own failure. Use open_store() to fall back when the keyring is unusable.
std::shared_ptr<Backend> desktop_backend(std::string service);

// Entries held in this process only; nothing is written anywhere.
std::shared_ptr<Backend> session_backend();

struct ProbeResult {
    bool available = false;
    std::string reason;  // why not, when not available
};

// How long the probe waits for the keyring. A Secret Service that the bus starts on demand
// but that never answers (or asks for a password no one can type) must not hold up the
// launcher: past the limit the pending call is cancelled and the keyring counts as unusable.
inline constexpr std::chrono::milliseconds probe_time_limit{5000};

// Stores, reads back and clears a random entry in the desktop keyring: a service that
// answers but refuses to save, or gives back something else, is not available. Runs every
// time it is called; blocks for at most about `limit` (plus a short wait for the cancelled
// call to come back).
ProbeResult probe_desktop_keyring(std::chrono::milliseconds limit = probe_time_limit);

// The probe, run on first use and answered from then on for the life of the process.
const ProbeResult& desktop_keyring();

struct Store {
    std::shared_ptr<Backend> backend;
    bool session_only = true;
};

// The desktop keyring's entries of `service` when the process-wide probe found it usable,
// else a fresh session-only store. Logs nothing: the caller says once what it means.
Store open_store(std::string service);

}  // namespace zr_keyring
