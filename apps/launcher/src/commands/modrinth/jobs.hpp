// The job table of every command that changes an instance's content or set-up.
#pragma once

#include "commands/jobs.hpp"

namespace zorvanta_launcher_lib::commands::modrinth {

class ContentJobs final : public JobTable {
public:
    using JobTable::JobTable;
};

}  // namespace zorvanta_launcher_lib::commands::modrinth
