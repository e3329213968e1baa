#include "startup/events.hpp"

#include <memory>

#include "catalogue/catalogue.hpp"
#include "zr_log/log.hpp"
#include "zr_shell/app.hpp"

namespace zorvanta_launcher_lib {

void TypedEvents::enter(std::string_view type_key, std::string_view event_name) {
    std::lock_guard lock(mutex_);
    names_.insert_or_assign(std::string(type_key), std::string(event_name));
}

std::optional<std::string> TypedEvents::name_of(std::string_view type_key) const {
    std::lock_guard lock(mutex_);
    auto found = names_.find(type_key);
    if (found == names_.end()) return std::nullopt;
    return found->second;
}

std::size_t TypedEvents::size() const {
    std::lock_guard lock(mutex_);
    return names_.size();
}

void enter_typed_events(zr_shell::App& app, const catalogue::TypedRegistry& registry) {
    auto events = app.state<TypedEvents>();
    if (!events) {
        events = std::make_shared<TypedEvents>();
        app.manage(events);
    }
    for (const auto& event : registry.events) events->enter(event.type.key, event.name);
    ZR_DEBUG("zorvanta_launcher_lib", "typed events registered", {"count", registry.events.size()});
}

}  // namespace zorvanta_launcher_lib
