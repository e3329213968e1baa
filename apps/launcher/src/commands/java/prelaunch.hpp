// The Java check before a launch, as far as it can be decided from the instance's custom Java
// and the game's requirement: the verdict, whether the player already chose to try anyway,
// and the Java question (`JavaPromptView`) the launch sends instead of starting the game.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "error/cmd_error.hpp"
#include "zr_api/types/zorvanta_launcher_lib.commands.java.hpp"
#include "zr_mc/java/choice.hpp"
#include "zr_mc/java/detect.hpp"
#include "zr_mc/java/prelaunch.hpp"

namespace zr_mc::instance {
struct Instance;
}

namespace zorvanta_launcher_lib::commands::java::question {

// The verdict on a custom Java: missing, broken, too old for the game (or for the mods,
// whose minimum may be higher), too new for a game that allows a highest major, or fine.
zr_mc::java::JavaProblem verdict(const zr_mc::java::prelaunch::CustomJavaStatus& status,
                                 const zr_mc::java::JavaRequirement& requirement,
                                 std::optional<std::uint32_t> mods_min);

// Whether one of the launcher's runtimes fits between the lowest and the highest major.
bool launcher_runtime_fits(std::uint32_t min, std::optional<std::uint32_t> max);

// The question for a verdict that is not fine, or none. `automatic` is whether the
// automatic choice (the game's own component) would fit.
std::optional<JavaPromptView> question_for(std::string instance_id, std::string instance_name,
                                     const zr_mc::java::JavaProblem& problem,
                                     const zr_mc::java::JavaRequirement& requirement,
                                     std::optional<std::uint32_t> mods_min);

struct Decision {
    enum class Kind { GoOn, Ask, Install };
    Kind kind = Kind::GoOn;
    zr_mc::java::JavaProblem verdict;
    std::optional<JavaPromptView> question;  // Ask
};

// The check of a custom Java before a launch: a fine Java goes on; a problem the player chose
// to try anyway (now or earlier this session, for this instance and this Java) goes on; an
// answer "Install" leaves the switch to the caller; anything else asks.
Decision decide(std::string_view instance_id, std::string_view instance_name, const std::filesystem::path& java,
                const zr_mc::java::prelaunch::CustomJavaStatus& status, const zr_mc::java::JavaRequirement& requirement,
                std::optional<std::uint32_t> mods_min, std::optional<JavaChoice> choice, std::mutex& answered_mutex,
                zr_mc::java::AnsweredProblems& answered);

}  // namespace zorvanta_launcher_lib::commands::java::question

namespace zorvanta_launcher_lib::commands::java {

// The Java check before a launch of an instance set to its own Java, made from what is known
// before the game's version is resolved: the installed version files, else the game version's
// rules. Answers the question the launch sends instead of starting, or none to go on. The
// answer "Kur ve oyna" switches the instance to the launcher's Java and saves it; a game whose
// Java need is unknown is not checked.
boost::asio::awaitable<std::expected<std::optional<JavaPromptView>, error::CmdError>> pre_launch_java_check(
    std::filesystem::path data_dir, zr_mc::instance::Instance& instance, std::optional<JavaChoice> choice);

}  // namespace zorvanta_launcher_lib::commands::java
