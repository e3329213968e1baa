#include "startup/identity.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "zr_data/relocate.hpp"

namespace zorvanta_launcher_lib {
namespace fs = std::filesystem;

bool is_debug_build() {
#ifdef ZR_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}

void fail_start(std::string_view message) {
    std::string line = "Zorvanta Launcher: " + std::string(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::exit(2);
}

std::optional<fs::path> pointer_path(std::string_view identifier) {
    auto config = zr_data::config_home();
    if (!config) return std::nullopt;
    return *config / std::string(identifier) / "location.json";
}

std::optional<fs::path> default_data_dir() {
    auto data = zr_data::data_home();
    if (!data) return std::nullopt;
    return *data / identity::current().folder_name;
}

fs::path data_dir() { return identity::choose_data_dir(identity::current()); }

std::vector<fs::path> installed_roots() {
    std::vector<fs::path> roots;
    if (auto data = zr_data::data_home()) roots.push_back(*data / std::string(zr_data::release_folder_name));
    if (auto pointer = pointer_path(zr_data::release_identifier))
        if (auto moved = zr_data::relocate::resolve_moved_root(*pointer)) roots.push_back(*moved);
    return roots;
}

void check_isolation() {
    const auto& me = identity::current();
    if (!me.instance) return;
    auto roots = installed_roots();
    if (auto refused = zr_data::refuse_installed_root(me, data_dir(), roots); !refused) fail_start(refused.error());
}

}  // namespace zorvanta_launcher_lib

namespace zorvanta_launcher_lib::identity {

const zr_data::LauncherIdentity& current() {
    static const zr_data::LauncherIdentity resolved = [] {
        std::optional<std::string_view> variable;
        if (const char* value = std::getenv("ZORVANTA_LAUNCHER_INSTANCE")) variable = value;
        auto identity = zr_data::LauncherIdentity::resolve(is_debug_build(), variable);
        if (!identity) fail_start(identity.error());
        return *identity;
    }();
    return resolved;
}

fs::path choose_data_dir(const zr_data::LauncherIdentity& identity) {
    if (const char* value = std::getenv("ZORVANTA_LAUNCHER_DATA_DIR"); value != nullptr && value[0] != '\0') return fs::path(value);
    if (auto pointer = pointer_path(identity.identifier))
        if (auto moved = zr_data::relocate::resolve_moved_root(*pointer)) return *moved;
    if (auto data = zr_data::data_home()) return *data / identity.folder_name;
    return fs::path(identity.folder_name);
}

}  // namespace zorvanta_launcher_lib::identity
