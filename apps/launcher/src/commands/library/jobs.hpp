// The job table of the library commands (worlds, backups, screenshots, trash) and hosting.
#pragma once

#include "commands/jobs.hpp"

namespace zorvanta_launcher_lib::commands::library {

class LibraryJobs final : public JobTable {
public:
    using JobTable::JobTable;
};

}  // namespace zorvanta_launcher_lib::commands::library
