#include "commands/java/users.hpp"

#include <map>
#include <tuple>

#include "commands/launch/installed_marker.hpp"
#include "zr_mc/instance/store.hpp"

namespace zorvanta_launcher_lib::commands::java::users {

namespace fs = std::filesystem;
using zr_mc::java::JavaRequirement;

namespace {

// Instances share versions: one overview reads each installed version's files once.
using InstalledRequirements =
    std::map<std::tuple<std::string, zr_mc::loaders::LoaderKind, std::string>, std::optional<JavaRequirement>>;

std::optional<JavaRequirement> requirement_of(const fs::path& data_dir, const zr_mc::instance::Instance& instance,
                                              InstalledRequirements* known) {
    auto marker = launch::read_installed_marker(data_dir / "instances" / instance.id);
    if (marker && launch::marker_matches(*marker, instance)) {
        auto key = std::make_tuple(marker->version_id, instance.loader.kind, instance.mc_version);
        auto found = known ? known->find(key) : InstalledRequirements::iterator{};
        auto installed = known && found != known->end()
                             ? found->second
                             : zr_mc::java::installed_java_requirement(data_dir, marker->version_id,
                                                                       instance.loader.kind, instance.mc_version);
        if (known)
            known->emplace(std::move(key), installed);
        if (installed)
            return installed;
    }
    // The game version's own file, once an earlier start or a version list installed it.
    if (auto own = zr_mc::java::installed_java_requirement(data_dir, instance.mc_version, instance.loader.kind,
                                                           instance.mc_version))
        return own;
    auto component = zr_mc::java::component_for_game_version(instance.mc_version);
    if (!component)
        return std::nullopt;
    return zr_mc::java::required_java(zr_mc::java::JavaVersionInfo{component->first, component->second},
                                      std::nullopt, instance.loader.kind, instance.mc_version);
}

}  // namespace

std::optional<JavaRequirement> instance_requirement(const fs::path& data_dir,
                                                    const zr_mc::instance::Instance& instance) {
    return requirement_of(data_dir, instance, nullptr);
}

std::expected<std::vector<InstanceJava>, zr_mc::Error> instance_javas(const fs::path& data_dir) {
    auto instances = zr_mc::instance::store::list_instances_blocking(data_dir / "instances");
    if (!instances)
        return std::unexpected(std::move(instances.error()));
    std::vector<InstanceJava> javas;
    javas.reserve(instances->size());
    InstalledRequirements known;
    for (const auto& instance : *instances) {
        InstanceJava java{instance.id, instance.name, requirement_of(data_dir, instance, &known), std::nullopt};
        if (auto custom = std::get_if<zr_mc::instance::JavaSetting::Custom>(&instance.java.value))
            java.custom = zr_mc::java::detect::java_executable(fs::path(custom->path));
        javas.push_back(std::move(java));
    }
    return javas;
}

namespace {

fs::path resolved(const fs::path& path) {
    std::error_code error;
    auto canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

bool inside(const fs::path& file, const fs::path& folder) {
    auto relative = resolved(file).lexically_relative(resolved(folder));
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

bool same_file(const fs::path& left, const fs::path& right) { return resolved(left) == resolved(right); }

std::vector<const InstanceJava*> runtime_users(const std::vector<InstanceJava>& javas, std::string_view component,
                                               const fs::path& folder) {
    std::vector<const InstanceJava*> users;
    for (const auto& java : javas) {
        bool uses = java.custom ? inside(*java.custom, folder)
                                : java.requirement && java.requirement->component == component;
        if (uses)
            users.push_back(&java);
    }
    return users;
}

std::optional<JavaFit> fit_of(const zr_mc::java::JavaProblem& verdict) {
    using Kind = zr_mc::java::JavaProblem::Kind;
    switch (verdict.kind) {
        case Kind::TooOld: return JavaFit::TooOld;
        case Kind::TooNew: return JavaFit::TooNew;
        case Kind::Fine:
        case Kind::Missing:
        case Kind::Broken: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace zorvanta_launcher_lib::commands::java::users
