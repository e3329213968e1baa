// Which instances use which Java: what Settings → Java shows beside each Java, and what keeps a
// launcher runtime from being removed.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"
#include "zr_mc/error.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/java/choice.hpp"
#include "zr_mc/java/detect.hpp"

namespace zorvanta_launcher_lib::commands::java::users {

struct InstanceJava {
    std::string instance_id;
    std::string instance_name;
    std::optional<zr_mc::java::JavaRequirement> requirement;  // none: the game's need is not known
    std::optional<std::filesystem::path> custom;              // the executable of a custom Java; none: automatic
};

// The game's Java need of an instance: from the installed version's files when the install
// marker matches the instance, else from the game version's own installed file, else from its
// game version alone; none when none of them tells.
// Blocking.
std::optional<zr_mc::java::JavaRequirement> instance_requirement(const std::filesystem::path& data_dir,
                                                                 const zr_mc::instance::Instance& instance);

// Every readable instance's Java, in the store's order. Blocking.
std::expected<std::vector<InstanceJava>, zr_mc::Error> instance_javas(const std::filesystem::path& data_dir);

// Whether two paths name one file (links resolved where they exist).
bool same_file(const std::filesystem::path& left, const std::filesystem::path& right);

// The instances whose automatic Java is the launcher's runtime of `component`, or whose custom
// Java lies inside that runtime's `folder`.
std::vector<const InstanceJava*> runtime_users(const std::vector<InstanceJava>& javas, std::string_view component,
                                               const std::filesystem::path& folder);

// Too old or too new, or none when the verdict is not about the version.
std::optional<JavaFit> fit_of(const zr_mc::java::JavaProblem& verdict);

}  // namespace zorvanta_launcher_lib::commands::java::users
