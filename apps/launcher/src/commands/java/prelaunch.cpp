#include "commands/java/prelaunch.hpp"

#include "commands/java/service.hpp"
#include "commands/java/users.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/instance/record.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_mc/java/runtime.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::commands::java::question {

using zr_mc::java::JavaProblem;
using Status = zr_mc::java::prelaunch::CustomJavaStatus;

JavaProblem verdict(const Status& status, const zr_mc::java::JavaRequirement& requirement,
                    std::optional<std::uint32_t> mods_min) {
    switch (status.kind) {
        case Status::Kind::Missing: return JavaProblem::missing();
        case Status::Kind::Broken: return JavaProblem::broken();
        case Status::Kind::Runs: break;
    }
    auto have = status.info ? status.info->major : 0;
    auto need = std::max(requirement.min, mods_min.value_or(0));
    if (have < need)
        return JavaProblem::too_old(have, need);
    if (requirement.max && have > *requirement.max)
        return JavaProblem::too_new(have, *requirement.max);
    return JavaProblem::fine();
}

bool launcher_runtime_fits(std::uint32_t min, std::optional<std::uint32_t> max) {
    for (const char* component : {"jre-legacy", "java-runtime-alpha", "java-runtime-gamma", "java-runtime-delta",
                                  "java-runtime-epsilon"}) {
        auto major = zr_mc::java::runtime::component_major_version(component).value_or(0);
        if (major >= min && (!max || major <= *max))
            return true;
    }
    return false;
}

std::optional<JavaPromptView> question_for(std::string instance_id, std::string instance_name, const JavaProblem& problem,
                                     const zr_mc::java::JavaRequirement& requirement,
                                     std::optional<std::uint32_t> mods_min) {
    JavaPromptView question;
    question.instance_id = std::move(instance_id);
    question.instance_name = std::move(instance_name);
    auto min = std::max(requirement.min, mods_min.value_or(0));
    question.need = min;
    switch (problem.kind) {
        case JavaProblem::Kind::Fine: return std::nullopt;
        case JavaProblem::Kind::Missing: question.problem = JavaPromptProblem::Missing; break;
        case JavaProblem::Kind::Broken: question.problem = JavaPromptProblem::Broken; break;
        case JavaProblem::Kind::TooOld:
            question.problem = JavaPromptProblem::TooOld;
            question.have = problem.have;
            question.need = problem.limit;
            break;
        case JavaProblem::Kind::TooNew:
            question.problem = JavaPromptProblem::TooNew;
            question.have = problem.have;
            question.need = problem.limit;
            break;
    }
    question.for_mods = mods_min && *mods_min > requirement.min && question.problem == JavaPromptProblem::TooOld &&
                        (!question.have || *question.have >= requirement.min);
    question.fixable = launcher_runtime_fits(min, requirement.max);
    auto automatic_major = zr_mc::java::runtime::component_major_version(requirement.component).value_or(8);
    question.automatic = automatic_major >= min && (!requirement.max || automatic_major <= *requirement.max);
    return question;
}

Decision decide(std::string_view instance_id, std::string_view instance_name, const std::filesystem::path& java,
                const Status& status, const zr_mc::java::JavaRequirement& requirement,
                std::optional<std::uint32_t> mods_min, std::optional<JavaChoice> choice, std::mutex& answered_mutex,
                zr_mc::java::AnsweredProblems& answered) {
    Decision decision;
    decision.verdict = verdict(status, requirement, mods_min);
    ZR_INFO("zorvanta_launcher_lib::commands::java", "pre-launch Java check", {"instance", instance_id},
            {"verdict", zr_mc::java::java_problem_code(decision.verdict)},
            {"min", std::max(requirement.min, mods_min.value_or(0))},
            {"max", requirement.max ? std::to_string(*requirement.max) : std::string("none")});
    if (decision.verdict.kind == JavaProblem::Kind::Fine)
        return decision;
    if (choice == JavaChoice::Install) {
        decision.kind = Decision::Kind::Install;
        return decision;
    }
    {
        std::lock_guard lock(answered_mutex);
        if (choice == JavaChoice::TryAnyway) {
            zr_mc::java::remember_problem_answer(answered, instance_id, java, decision.verdict);
            return decision;
        }
        if (zr_mc::java::problem_answered(answered, instance_id, java, decision.verdict))
            return decision;
    }
    decision.kind = Decision::Kind::Ask;
    decision.question = question_for(std::string(instance_id), std::string(instance_name), decision.verdict,
                                     requirement, mods_min);
    return decision;
}

}  // namespace zorvanta_launcher_lib::commands::java::question

namespace zorvanta_launcher_lib::commands::java {

boost::asio::awaitable<std::expected<std::optional<JavaPromptView>, error::CmdError>> pre_launch_java_check(
    std::filesystem::path data_dir, zr_mc::instance::Instance& instance, std::optional<JavaChoice> choice) {
    using Answer = std::optional<JavaPromptView>;
    const auto* custom = std::get_if<zr_mc::instance::JavaSetting::Custom>(&instance.java.value);
    const auto service = current_service();
    if (!custom || !service) co_return Answer{};
    bool switch_to_launcher_java = false;
    const auto requirement =
        co_await zr_rt::spawn_blocking([&] { return users::instance_requirement(data_dir, instance); });
    if (!requirement) {
        ZR_INFO("zorvanta_launcher_lib::commands::java", "the game's Java need is unknown; not checked",
                {"instance", instance.id});
        // "Kur ve oyna" still holds: the player chose the launcher's Java for this instance.
        switch_to_launcher_java = choice == JavaChoice::Install;
    } else {
        const std::filesystem::path path(custom->path);
        auto status = co_await zr_mc::java::prelaunch::check_custom_java(path, service->check_cache());
        auto decision = question::decide(instance.id, instance.name, path, status, *requirement, std::nullopt, choice,
                                         service->answered_mutex, service->answered);
        if (decision.kind == question::Decision::Kind::Ask && decision.question) co_return decision.question;
        switch_to_launcher_java = decision.kind == question::Decision::Kind::Install;
    }
    if (switch_to_launcher_java) {
        instance.java = {zr_mc::instance::JavaSetting::Auto{}};
        auto saved = co_await zr_mc::instance::store::update_instance(data_dir / "instances", instance);
        if (!saved) co_return std::unexpected(error::CmdError::from_mc_error(saved.error()));
        ZR_INFO("zorvanta_launcher_lib::commands::java", "switched to automatic Java", {"instance", instance.id});
    }
    co_return Answer{};
}

}  // namespace zorvanta_launcher_lib::commands::java
