// The shell's typed-event registry: which event name each payload type the backend pushes to
// the page is sent under, entered from the typed registry that start-up builds.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zr_shell {
class App;
}

namespace zorvanta_launcher_lib::catalogue {
struct TypedRegistry;
}

namespace zorvanta_launcher_lib {

class TypedEvents {
public:
    void enter(std::string_view type_key, std::string_view event_name);
    // The event name of a payload type; none for a type that is no registered event.
    std::optional<std::string> name_of(std::string_view type_key) const;
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> names_;
};

// The first step of setup: the registry is placed in the managed-state store unless one is there
// already, and every event type of `registry` is entered in it.
void enter_typed_events(zr_shell::App& app, const catalogue::TypedRegistry& registry);

}  // namespace zorvanta_launcher_lib
